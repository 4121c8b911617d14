#include <gtest/gtest.h>

#include <functional>

#include "core/board_builder.h"
#include "heuristics/heur_params.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"

namespace {

struct THeurCase {
    const char* name;
    uint32_t heur;
    std::function<void(TChessboard&, TSearchData&)> set;
    uint32_t expected;
};

}  // namespace

TEST(HeurParams, TableOfCases) {
    const THeurCase cases[] = {
        {"no heuristic, whatever else is set", 0,
         [](TChessboard& b, TSearchData& s) {
             b.playFlags = 3;
             s.m_bHeurParamsPacked = 1;
             s.m_chFFMKind = 7;
         },
         0},
        {"one-colour play, mode 2, packed", SH_ONECOLORPLAYPOSSIBLE,
         [](TChessboard& b, TSearchData& s) {
             b.playFlags = 2;
             s.m_bHeurParamsPacked = 1;
         },
         6},
        {"skip worst white moves alone", SH_SKIPWORSTWHITEMOVES,
         [](TChessboard&, TSearchData& s) { s.m_bHeurParamsPacked = 0; }, 1},
        {"forced mate kind 3", SH_FINDFORCEDMATE,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_chFFMKind = 3;
             s.m_chVerifyHeuristics = 0;
             s.m_bFFMCustom = 0;
             s.m_bFFMPreliminary = 0;
         },
         20},
        {"forced mate kind 3, custom, preliminary", SH_FINDFORCEDMATE,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_chFFMKind = 3;
             s.m_bFFMCustom = 1;
             s.m_bFFMPreliminary = 1;
         },
         (3 * 8) * 2 - 18 + 1},
        {"forced mate, verify -1 wraps below zero", SH_FINDFORCEDMATE,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_chFFMKind = 0;
             s.m_chVerifyHeuristics = -1;
             s.m_bFFMCustom = 0;
         },
         uint32_t(-30)},
        {"near corner -1", SH_KEEPKINGNEARCORNER,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_chNearCornerLimit = -1;
         },
         1},
        {"near corner 0", SH_KEEPKINGNEARCORNER,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_chNearCornerLimit = 0;
         },
         1},
        {"near corner -2", SH_KEEPKINGNEARCORNER,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 1;
             s.m_chNearCornerLimit = -2;
         },
         8},
        {"near corner -3 is sign-extended", SH_KEEPKINGNEARCORNER,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_chNearCornerLimit = -3;
         },
         uint32_t(-1)},
        {"keep king on the edge: strict only while bit 15 is clear", SH_KEEPKINGONTHEEDGE,
         [](TChessboard& b, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_bDontLetKingMove = 1;
             s.m_bDontLetKingMoveAllowExc = 1;
             s.m_bEdgeInclInnerCorners = 1;
             b.stateFlags = STATE_EDGE_EVENT | STATE_CANDIDATE_MARK;
         },
         4 + 2 + 1},
        {"keep king on the edge, strict", SH_KEEPKINGONTHEEDGE,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_bDontLetKingMove = 1;
         },
         8},
        {"ext. edge and save queen/rook in bit order", SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK,
         [](TChessboard& b, TSearchData& s) {
             s.m_bHeurParamsPacked = 1;
             s.m_nRelaxEdgeFiguresCaptured = 2;
             s.m_bExtEdgeStrict = 1;
             s.m_bSaveQueenRookLenient = 1;
             b.stateFlags = STATE_SAVE_QUEEN_EVENT;
         },
         (1 * 16 + 8 + 2) * 4 + 2 + 1},
        {"zugzwang triangles take two signed bytes", SH_ZUGZWANGTRIANGLES,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_aZugzwangTriangleParams[0] = 5;
             s.m_aZugzwangTriangleParams[1] = -1;
         },
         5 * 64 - 1},
        {"key white figure square", SH_KEYWHITEFIGURE,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 1;
             s.m_nKeyWhiteFigureSquare = 12;
         },
         64 + 12},
        {"figures, surround, knight, single queen mate", SH_DONTLOSEANYFIGURES | SH_ASSERTBLACKKINGSURROUNDED |
                                                            SH_CAPTUREKNIGHT | SH_SINGLEQUEENMATE,
         [](TChessboard&, TSearchData& s) {
             s.m_bHeurParamsPacked = 0;
             s.m_chLoseFiguresPawnMode = 2;
             s.m_bAssertBKSStrict = 1;
             s.m_bCaptureKnightTracked = 0;
             s.m_chSingleQueenMateVariant = 3;
         },
         ((2 * 2 + 1) * 2 + 0) * 4 + 3},
    };
    for (const auto& c : cases) {
        TChessboard board(true);
        TSearchData& data = board.context->m_SearchData;
        board.Heur = c.heur;
        c.set(board, data);
        EXPECT_EQ(ComputeHeurParams(board), c.expected) << c.name;
        FreeSearchContext(&board);
    }
}

TEST(HeurParams, FiguresThatMustNotUnblock) {
    // Root: black knight b8, black pawn c7, black rook h8.
    TChessboard root(true);
    root.squares[Sq("e1")] = WHITE_KING;
    root.squares[Sq("e8")] = BLACK_KING;
    root.squares[Sq("b8")] = BLACK_KNIGHT;
    root.squares[Sq("c7")] = BLACK_PAWN;
    root.squares[Sq("h8")] = BLACK_ROOK;
    root.InitFromSquares(true);
    TSearchData& s = root.context->m_SearchData;
    root.Heur = SH_DONTLETFIGUREUNBLOCK;
    s.m_bHeurParamsPacked = 0;
    s.m_bDLFUUseHomeSquares = 1;
    s.m_nDLFUCount = 1;
    // The first black non-pawn piece in board order (c7 pawn not counted): b8 comes after
    // c7 in index order but the pawn does not count, so b8 is piece 0 of (b8, e8, h8).
    s.m_aDLFUHomeSquares[0] = Sq("b8");
    // k = knights + rooks + 1 = 3: d = 1 << 3 | bit 0.
    EXPECT_EQ(ComputeHeurParams(root), ((1u << 3) | 1u) * 2);
    // Pawns among the figures: k = 4 and b8 is the second counted piece (after c7).
    s.m_bDLFUPawnListed = 1;
    EXPECT_EQ(ComputeHeurParams(root), ((1u << 4) | 2u) * 2);
    s.m_bDLFUPawnListed = 0;
    // EFF adds one.
    s.m_bDLFUEff = 1;
    EXPECT_EQ(ComputeHeurParams(root), ((1u << 3) | 1u) * 2 + 2);
    s.m_bDLFUEff = 0;
    // The root-square list: no first-list bit, one more shift, and the differing home
    // square appended in six bits.
    s.m_bDLFUUseHomeSquares = 0;
    s.m_aDLFURootSquares[0] = Sq("h8");
    s.m_aDLFUHomeSquares[0] = Sq("g8");
    uint32_t d = 1u << 2;  // h8 is counted piece 2 (b8, e8, h8)
    EXPECT_EQ(ComputeHeurParams(root), (d * (1u << 7) + Sq("g8")) * 2);
    s.m_aDLFUHomeSquares[0] = Sq("h8");
    EXPECT_EQ(ComputeHeurParams(root), (d * 2 + 1) * 2);
    // Many figures: shift counts past 31 are taken modulo 32, never undefined.
    s.m_nDLFUCount = 8;
    for (int i = 0; i < 8; ++i) s.m_aDLFURootSquares[i] = Sq("h8"), s.m_aDLFUHomeSquares[i] = uint8_t(i);
    (void)ComputeHeurParams(root);
    FreeSearchContext(&root);
}

TEST(HeurParams, WithoutAContextUsesTheDefaults) {
    TChessboard b;
    b.Heur = SH_SKIPWORSTWHITEMOVES;
    EXPECT_EQ(ComputeHeurParams(b), 3u);  // the default data counts as freshly reset
}
