// Refusals and prunes of the make-moves, policy by policy, and the state they keep.
#include <gtest/gtest.h>

#include "core/make_move_routines.h"
#include "core/mate_in_one.h"
#include "heuristics/heuristic_bits.h"

namespace {

constexpr uint8_t R = MOVE_REFUSED, M = MOVE_MADE, P = MOVE_PRUNED;

struct TWhiteCase {
    const char* what;
    const char* fen;
    uint16_t plies;
    std::initializer_list<const char*> line;
    const char* move;
    uint8_t search, play, mateTest, lean;
};

TEST(MakeWhiteMove, RefusalsByPolicy) {
    const TWhiteCase cases[] = {
        {"castling", "4k3/8/8/8/8/8/8/4K2R w", 9, {}, "e1g1", M, M, M, M},
        {"castling after the rook left and came back", "4k3/p7/8/8/8/8/8/4K2R w", 9, {"h1h2", "a7a6", "h2h1", "a6a5"},
         "e1g1", R, R, R, R},
        {"castling over a piece", "4k3/8/8/8/8/8/8/4KB1R w", 9, {}, "e1g1", R, R, R, R},
        {"long castling over a knight on b1", "4k3/8/8/8/8/8/8/RN2K3 w", 9, {}, "e1c1", R, R, R, R},
        {"castling through an attacked square", "4kr2/8/8/8/8/8/8/4K2R w", 9, {}, "e1g1", R, R, R, R},
        {"castling out of check", "4r1k1/8/8/8/8/8/8/4K2R w", 9, {}, "e1g1", R, R, R, R},
        {"king onto an attacked square", "4k3/8/8/8/8/8/5r2/4K3 w", 9, {}, "e1f1", R, R, R, R},
        {"pinned bishop leaves the pin line", "4k3/4r3/8/8/8/8/4B3/4K3 w", 9, {}, "e2d3", R, R, R, R},
        {"en passant uncovering the king along the rank", "8/3p4/8/K3P2r/8/8/8/7k b", 10, {"d7d5"}, "e5d6", R, R, R, R},
        {"en passant", "8/3p4/8/4P3/8/8/8/K6k b", 10, {"d7d5"}, "e5d6", M, M, M, M},
        {"last capture leaves king and bishop", "4k3/8/8/8/8/8/2n5/B3K3 w", 9, {}, "e1d2", M, M, M, M},
        {"bishop takes the last black piece, bare king", "4k3/8/8/8/8/8/1n6/B3K3 w", 9, {}, "a1b2", R, M, R, M},
        {"bishops of one colour take the last piece", "4k3/8/8/8/8/8/1n6/B1B1K3 w", 9, {}, "a1b2", R, M, R, M},
        {"bishops of both colours take the last piece", "4k3/8/8/8/8/8/1n6/B2BK3 w", 9, {}, "a1b2", M, M, M, M},
        {"two knights take the last piece without mate", "7k/8/8/8/8/8/1n6/3NK1N1 w", 9, {}, "d1b2", R, M, M, M},
        {"two knights take the last piece with mate", "7k/5K2/5Nn1/4N3/8/8/8/8 w", 9, {}, "e5g6", M, M, M, M},
        // Against a queen the knights' capture stands in a pass without heuristics.
        {"two knights take a rook, the queen stays", "q6k/8/8/8/8/8/1r6/3NK1N1 w", 9, {}, "d1b2", M, M, M, M},
        {"pawn to the last rank without promotion", "4k3/P7/8/8/8/8/8/4K3 w", 9, {}, "a7a8", R, R, R, R},
    };
    for (const TWhiteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint8_t expected[4] = {c.search, c.play, c.mateTest, c.lean};
        uint8_t (*routines[4])(TChessboard&, TMove&) = {SearchWhite, PlayWhite, MateTestWhite, LeanWhite};
        for (int i = 0; i < 4; ++i) {
            TPositionWithContext line(c.fen, c.plies);
            ASSERT_TRUE(line.Play(c.line));
            EXPECT_EQ(line.Try(c.move, routines[i]), expected[i]) << "routine " << i;
        }
    }
}

TEST(MakeWhiteMove, BareKingCaptureSetsTheFlagOutsideTheSearch) {
    TPositionWithContext line("4k3/8/8/8/8/8/1n6/B3K3 w", 9);
    TChessboard* child;
    ASSERT_EQ(line.Try("a1b2", PlayWhite, &child), M);
    EXPECT_TRUE(child->selectionFlags & 0x400);
    ASSERT_EQ(line.Try("a1b2", LeanWhite, &child), M);
    EXPECT_TRUE(child->selectionFlags & 0x400);
}

TEST(MakeWhiteMove, OneColourPlayFiltersSquares) {
    TPositionWithContext line("4k3/8/8/8/8/8/PP6/4K3 w", 9);
    line.root->playFlags = 1;  // only squares with odd file + rank
    EXPECT_EQ(line.Try("b2b3", SearchWhite), M);
    EXPECT_EQ(line.Try("a2a3", SearchWhite), R);
    EXPECT_EQ(line.Try("a2a4", SearchWhite), R);
    EXPECT_FALSE(line.root->IsLegalMove(ParseLongMove("a2a3")));
    EXPECT_TRUE(line.root->IsLegalMove(ParseLongMove("b2b3")));
}

TEST(MakeWhiteMove, ZeroPliesLeftNeitherWrapsNorUpdatesTheChecker) {
    TPositionWithContext line("4k3/8/8/8/8/8/8/R3K3 w", 1);
    line.root->pliesLeft = 0;
    line.root->blackKingChecker = 17;  // whatever the copy holds stays
    TChessboard* child;
    ASSERT_EQ(line.Try("a1a8", SearchWhite, &child), M);
    EXPECT_EQ(child->pliesLeft, 0);
    EXPECT_EQ(child->blackKingChecker, 17);
    ASSERT_EQ(line.Try("a1a8", MateTestWhite, &child), M);
    EXPECT_EQ(child->pliesLeft, 0);
}

TEST(MakeWhiteMove, CheckersAndCaptureRecords) {
    // Double check by a discovered rook and the moving knight.
    TPositionWithContext line("4k3/8/8/8/4N3/8/8/4R1K1 w", 9);
    TChessboard* child;
    ASSERT_EQ(line.Try("e4d6", SearchWhite, &child), M);
    EXPECT_EQ(child->blackKingChecker, MANY_CHECKERS);
    EXPECT_EQ(child->whiteKingChecker, NO_SQUARE);
    EXPECT_EQ(child->pliesLeft, 8);
    // En passant discovering a check along the fifth rank through both pawns' squares.
    TPositionWithContext ep("8/3p4/8/R3P2k/8/8/8/K7 b", 10);
    ASSERT_TRUE(ep.Play({"d7d5"}));
    TMove m = ParseLongMove("e5d6");
    TChessboard* next = ep.Next();
    ASSERT_EQ(MakeWhiteMove(*next, m), M);
    EXPECT_EQ(m.score, 1);
    EXPECT_EQ(next->blackKingChecker, Sq("a5"));
    EXPECT_EQ(next->blackPawns, 0);
    EXPECT_EQ(ep.root->context->m_CaptureSquares[1][0], Sq("d5"));
    EXPECT_EQ(ep.root->context->m_CapturedPieces[1][0], BLACK_PAWN);

    // A fourth capture by White lowers the counter but records nothing.
    TPositionWithContext four("k7/8/8/8/8/8/pppp4/RRRR3K w", 9);
    ASSERT_TRUE(four.Play({"a1a2", "a8b8", "b1b2", "b8c8", "c1c2", "c8d8"}));
    ASSERT_EQ(four.Try("d1d2", SearchWhite, &child), M);
    EXPECT_EQ(child->blackPawns, 0);
    EXPECT_EQ((child->playFlags >> 4) & 3, 3);
    EXPECT_EQ(four.root->context->m_CaptureSquares[1][2], Sq("c2"));
}

TEST(MakeWhiteMove, PlyMarksByPolicy) {
    TPositionWithContext line("4k3/p7/8/8/8/8/8/4K3 w", 9);
    uint16_t* marks = line.root->context->m_SearchData.m_aRepetitionMark;
    marks[8] = 5;
    ASSERT_EQ(line.Try("e1e2", PlayWhite), M);
    EXPECT_EQ(marks[8], 0);
    marks[8] = 5;
    ASSERT_EQ(line.Try("e1e2", MateTestWhite), M);
    EXPECT_EQ(marks[8], 5);
    ASSERT_TRUE(line.Play({"e1e2"}));
    marks[7] = 5;
    ASSERT_EQ(line.Try("a7a6", PlayBlack), M);
    EXPECT_EQ(marks[7], 5);
    ASSERT_EQ(line.Try("a7a6", SearchBlack), M);
    EXPECT_EQ(marks[7], 0);
}

struct TBlackCase {
    const char* what;
    const char* fen;
    uint16_t plies;
    uint32_t heur;
    uint16_t state;  // stateFlags bits set on the root
    const char* move;
    uint8_t search, play;
};

TEST(MakeBlackMove, RefusalsAndPrunesByPolicy) {
    const TBlackCase cases[] = {
        {"quiet move", "4k3/p7/8/8/8/8/8/4K3 b", 10, 0, 0, "a7a6", M, M},
        {"king into check", "4k3/8/8/8/8/8/8/3RK3 b", 10, 0, 0, "e8d8", R, R},
        {"capture leaving White a bare king", "4k3/8/8/8/8/8/8/r2BK3 b", 10, 0, 0, "a1d1", P, M},
        {"capture leaving White a bare king, two plies left", "4k3/8/8/8/8/8/8/r2BK3 b", 2, 0, 0, "a1d1", M, M},
        // The lone knight does not prove a draw: Nf7 mates after Rxg8.
        {"knight against rook after Rxg8, no heuristics", "r5Bk/8/7K/6N1/8/8/8/8 b", 4, 0, 0, "a8g8", M, M},
        {"knight against rook after Rxg8, under heuristics", "r5Bk/8/7K/6N1/8/8/8/8 b", 4, SH_KEEPKINGONTHEEDGE, 0,
         "a8g8", P, M},
        // Two knights against the bare king: a move into a mate in one stands, any other
        // king move is cut.
        {"two knights, king steps into the mate", "8/5K1k/5N2/4N3/8/8/8/8 b", 6, 0, STATE_MATERIAL_PROBED, "h7h8", M, M},
        {"two knights, king escapes", "8/5K1k/5N2/4N3/8/8/8/8 b", 6, 0, STATE_MATERIAL_PROBED, "h7h6", P, M},
        {"two knights, king off the edge", "8/8/5K2/3k4/8/2N5/5N2/8 b", 6, 0, STATE_MATERIAL_PROBED, "d5d4", P, M},
        // The wrong rook pawn's fortress cuts only under heuristics.
        {"wrong rook pawn, the king reaches the corner", "6k1/8/7P/8/8/8/8/3BK3 b", 10, 0, STATE_WRONG_ROOK_PAWN,
         "g8h8", M, M},
        {"wrong rook pawn under heuristics", "6k1/8/7P/8/8/8/8/3BK3 b", 10, SH_KEEPKINGONTHEEDGE,
         STATE_WRONG_ROOK_PAWN, "g8h8", P, M},
    };
    for (const TBlackCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPositionWithContext search(c.fen, c.plies);
        search.root->Heur = c.heur;
        search.root->stateFlags |= c.state;
        EXPECT_EQ(search.Try(c.move, SearchBlack), c.search);
        TPositionWithContext play(c.fen, c.plies);
        play.root->Heur = c.heur;
        play.root->stateFlags |= c.state;
        EXPECT_EQ(play.Try(c.move, PlayBlack), c.play);
    }
}

TEST(MakeBlackMove, KingAndPawnDrawCutsOnlyUnderHeuristics) {
    for (uint32_t heur : {0u, uint32_t(SH_KEEPKINGONTHEEDGE)}) {
        TPositionWithContext line("8/8/4k3/8/4P3/8/8/4K3 b", 10);
        line.root->selectionFlags |= 0x400;  // Black has the bare king
        line.root->Heur = heur;
        EXPECT_EQ(line.Try("e6e5", SearchBlack), heur ? P : M);
        EXPECT_EQ(line.Try("e6e5", PlayBlack), M);
    }
}

TEST(MakeBlackMove, KnightMateAfterRookTakesBishop) {
    TPositionWithContext line("r5Bk/8/7K/6N1/8/8/8/8 b", 4);
    TChessboard* child;
    ASSERT_EQ(line.Try("a8g8", SearchBlack, &child), M);
    EXPECT_TRUE(WhiteHasMateInOne(*child));
}

TEST(MakeBlackMove, NullMoveAndMarkedPawns) {
    TPositionWithContext line("4k3/2p5/3P4/8/8/8/8/R3K3 b", 10);
    line.root->squares[Sq("c7")] = MARKED_BLACK_PAWN;
    TChessboard* child;
    ASSERT_EQ(line.Try("e8e8", SearchBlack, &child), M);
    EXPECT_EQ(child->pliesLeft, 9);
    EXPECT_EQ(child->squares[Sq("e8")], BLACK_KING);
    EXPECT_EQ(line.Try("c7c6", SearchBlack), R);
    EXPECT_EQ(line.Try("c7c5", PlayBlack), R);
    EXPECT_EQ(line.Try("c7d6", SearchBlack), M);
}

TEST(MakeBlackMove, KnownLegalSkipsSafetyOnlyInTheSearch) {
    TPositionWithContext line("4k3/8/8/8/8/8/8/3RK3 b", 10);
    EXPECT_EQ(line.Try("e8d8", SearchBlackKnownLegal), M);
    EXPECT_EQ(line.Try("e8d8", PlayBlackKnownLegal), R);
}

TEST(IsLegalMove, PromotionKindsScoreAndSide) {
    TPositionWithContext line("4k3/P7/8/8/8/8/8/4K3 w", 9);
    TChessboard& b = *line.root;
    EXPECT_FALSE(b.IsLegalMove(ParseLongMove("a7a8")));
    for (const char* text : {"a7a8q", "a7a8r", "a7a8b", "a7a8n"}) EXPECT_TRUE(b.IsLegalMove(ParseLongMove(text)));
    TMove scored = ParseLongMove("e1d2");
    scored.score = 0xAB;
    EXPECT_TRUE(b.IsLegalMove(scored));
    EXPECT_FALSE(b.IsLegalMove(ParseLongMove("e1e3")));  // the king cannot go there
    EXPECT_FALSE(b.IsLegalMove(ParseLongMove("e8d8")));  // not Black's turn
    EXPECT_FALSE(b.IsLegalMove(ParseLongMove("c3c4")));  // empty square
    // After a true answer the next slot holds the position after the move.
    ASSERT_TRUE(b.IsLegalMove(ParseLongMove("a7a8n")));
    const TChessboard* slot = b.context->GetChildSlot(b.pliesLeft);
    EXPECT_EQ(slot->squares[Sq("a8")], WHITE_KNIGHT);
    EXPECT_EQ(slot->parent, &b);
}

}  // namespace

namespace {

TEST(MakeWhiteMove, QueenPromotionCheckingAlongTheRankRelaxesEdgeHeuristicsInTheCopy) {
    TPositionWithContext line("7k/P7/8/8/8/8/8/K5R1 w", 9);
    line.root->Heur = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE;
    TChessboard* child;
    ASSERT_EQ(line.Try("a7a8q", SearchWhite, &child), M);
    EXPECT_EQ(child->blackKingChecker, Sq("a8"));
    EXPECT_EQ(child->Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE), 0u);
    EXPECT_EQ(line.root->Heur, SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
    // The lean make-move keeps the heuristics as they are.
    ASSERT_EQ(line.Try("a7a8q", MateTestWhite, &child), M);
    EXPECT_EQ(child->Heur, line.root->Heur);
}

TEST(MakeWhiteMove, LeanMovesKeepTheHeuristicState) {
    TPositionWithContext line("4k3/8/8/3n4/8/8/8/3RK3 w", 9);
    line.root->Heur = SH_DONTLETFIGUREUNBLOCK;
    line.root->dlfuSquares[0] = Sq("d5");
    TChessboard* child;
    ASSERT_EQ(line.Try("d1d5", SearchWhite, &child), M);
    EXPECT_EQ(child->dlfuSquares[0], NO_SQUARE);
    ASSERT_EQ(line.Try("d1d5", MateTestWhite, &child), M);
    EXPECT_EQ(child->dlfuSquares[0], Sq("d5"));
    ASSERT_EQ(line.Try("d1d5", LeanWhite, &child), M);
    EXPECT_EQ(child->dlfuSquares[0], Sq("d5"));
}

TEST(MakeWhiteMove, SeparatedBishopLeavesTheBoardOnlyInTheSearchAndTheMateTest) {
    const uint8_t expectedBishops[4] = {0, 1, 0, 1};
    uint8_t (*routines[4])(TChessboard&, TMove&) = {SearchWhite, PlayWhite, MateTestWhite, LeanWhite};
    for (int i = 0; i < 4; ++i) {
        TPositionWithContext line("4k3/8/8/2b5/8/8/8/4K3 w", 9);
        line.root->playFlags = 3;
        TChessboard* child;
        ASSERT_EQ(line.Try("e1d1", routines[i], &child), M) << i;
        EXPECT_EQ(child->blackBishops, expectedBishops[i]) << i;
        EXPECT_EQ(child->squares[Sq("c5")], expectedBishops[i] ? BLACK_BISHOP : 0) << i;
    }
}

TEST(PlayVariantBlackMove, CaptureKeepsThePrecalculatedMark) {
    TPositionWithContext line("4k3/8/8/3r4/8/8/3P4/3RK3 b", 10);
    line.root->selectionFlags |= 0x800;
    TChessboard* child;
    ASSERT_EQ(line.Try("d5d2", VariantBlack, &child), M);
    EXPECT_TRUE(child->selectionFlags & 0x800);
    ASSERT_EQ(line.Try("d5d2", PlayBlack, &child), M);
    EXPECT_FALSE(child->selectionFlags & 0x800);
}

}  // namespace
