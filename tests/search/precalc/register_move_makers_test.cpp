// Move makers of the precalculated data: legality and refusals on a table of positions,
// the endgame tails, and the successor evaluation of small positions against a
// brute-force mate search.
#include "registers/global/precalc_test_support.h"

#include "../../core/legal_move_oracle.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "search/precalc/register_move_makers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

namespace {

std::uint8_t Sq(const char* s) { return MakeSquare(s[0] - 'a', s[1] - '1'); }

TMove MoveOf(const char* sz)
{
    TMove m{Sq(sz), Sq(sz + 2), 0, 0};
    if (sz[4] != 0) {
        m.kind = sz[4] == 'q' ? KIND_QUEEN : sz[4] == 'r' ? KIND_ROOK : sz[4] == 'b' ? KIND_BISHOP : KIND_KNIGHT;
    }
    return m;
}

// A root position with its own search context; moves are made on copies in its ply slots.
struct TRoot {
    explicit TRoot(const std::string& sFEN, std::uint32_t nHeur = 0, std::uint16_t nStateFlags = 0)
    {
        bool b1 = false, b2 = false;
        EXPECT_TRUE(board.SetFromFEN(sFEN, &b1, &b2)) << sFEN;
        const bool bWhite = sFEN.find(" w ") != std::string::npos;
        board.pliesLeft = board.rootPlies = bWhite ? 21 : 20;
        board.Heur = nHeur;
        board.stateFlags |= nStateFlags;
        context = std::make_unique<TSearchContext>(&board);
        board.context = context.get();
    }
    // Makes the move on a copy; the result of the move maker, the copy in *ppChild.
    std::uint8_t Make(const char* szMove, TChessboard** ppChild = nullptr)
    {
        TChessboard* pChild = CopyToNextPlySlot(board);
        TMove m = MoveOf(szMove);
        const std::uint8_t r = board.IsWhiteToMove() ? MakeWhiteMoveForGlobalRegister(*pChild, m)
                                                     : MakeBlackMoveForGlobalRegister(*pChild, m);
        if (ppChild != nullptr) {
            *ppChild = pChild;
        }
        return r;
    }
    TChessboard board;
    std::unique_ptr<TSearchContext> context;
};

struct TMoveCase {
    const char* szFEN;
    const char* szMove;
    std::uint8_t nExpected;
    std::uint32_t nHeur;
    std::uint16_t nState;
    const char* szWhy;
};

}  // namespace

TEST(RegisterMoveMakers, LegalityAndRefusals)
{
    constexpr std::uint32_t H = SH_KEEPKINGONTHEEDGE;  // any special heuristic
    const TMoveCase cases[] = {
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1", 1, 0, 0, "castling, rook and king at home in the root"},
        {"4k3/8/8/8/8/8/5r2/R3K2R w - - 0 1", "e1g1", 0, 0, 0, "castling over an attacked square"},
        {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "e1e2", 1, 0, 0, "a king step"},
        {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "e1d1", 0, 0, 0, "the king into check"},
        {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", 0, 0, 0, "a pinned bishop leaves the line"},
        {"8/8/8/KPp4r/8/8/8/7k w - - 0 1", "b5c6", 0, 0, 0, "en passant uncovers the rook on the rank"},
        {"8/8/8/KPp5/8/8/8/7k w - - 0 1", "b5c6", 1, 0, 0, "en passant"},
        {"7k/1P6/8/8/8/8/8/K7 w - - 0 1", "b7b8n", 1, 0, 0, "a promotion"},
        {"8/8/8/8/8/8/8/K5nk b - - 0 1", "h1h2", 1, 0, 0, "a black king step"},
        {"8/8/8/8/8/8/6R1/K6k b - - 0 1", "h1g1", 0, 0, 0, "the black king into the rook's file"},
        {"8/8/8/8/8/8/6R1/K6k b - - 0 1", "h1g2", 255, 0, 0, "the black king takes the last white man"},
        {"r3k3/8/8/8/8/8/8/K7 b - - 0 1", "e8c8", 1, 0, 0, "black castling"},
        {"r3k3/8/8/8/8/8/8/K2R4 b - - 0 1", "e8c8", 0, 0, 0, "black castling into the rook's file"},
        // White's tail: captures into pawnless endings of knights.
        {"8/8/8/8/8/5n2/3N4/K6k w - - 0 1", "d2f3", 0, 0, 0, "a lone knight against a bare king never mates"},
        {"8/8/8/8/2N5/5n2/3N4/K6k w - - 0 1", "d2f3", 0, 0, 0, "two knights, no mate at once"},
        {"8/8/8/8/8/1r6/3N4/K6k w - - 0 1", "d2b3", 0, 0, 0, "knight takes rook: a bare king"},
        {"8/8/8/8/8/5n2/3N2q1/K6k w - - 0 1", "d2f3", 1, 0, 0, "knight against queen: no cut without heuristics"},
        // Black's tail.
        {"8/8/8/8/8/8/5P2/K5nk b - - 0 1", "g1f3", 1, 0, 0, "quiet move: accepted"},
        {"8/8/8/8/8/8/6P1/K6k b - - 0 1", "h1g1", 1, 0, 0, "no capture, no mark: accepted"},
        {"8/8/8/8/8/8/6P1/K5k1 b - - 0 1", "g1g2", 255, 0, 0, "black takes the last white man: hopeless"},
        {"1k6/p7/1B6/8/8/8/8/K6n b - - 0 1", "h1g3", 1, H, STATE_MATERIAL_PROBED, "lone bishop, b8, one man near"},
        {"8/8/8/8/8/pB6/8/1k5K b - - 0 1", "b1c1", 255, H, STATE_MATERIAL_PROBED, "lone bishop, nobody next to c1"},
        {"8/8/8/8/8/1B6/p7/1k5K b - - 0 1", "b1c1", 255, H, STATE_MATERIAL_PROBED, "lone bishop, c1, one man near"},
        {"8/8/8/8/8/1B6/p7/1k5K b - - 0 1", "b1c1", 1, 0, STATE_MATERIAL_PROBED, "lone bishop: no cut without heuristics"},
        {"8/8/8/8/8/8/5N2/K6k b - - 0 1", "h1g1", 255, H, STATE_MATERIAL_PROBED, "lone knight against a bare king"},
    };
    for (const TMoveCase& c : cases) {
        if (c.szMove[0] == 0) {
            continue;
        }
        TRoot root(c.szFEN, c.nHeur, c.nState);
        EXPECT_EQ(int(root.Make(c.szMove)), int(c.nExpected)) << c.szWhy << ": " << c.szFEN << " " << c.szMove;
    }
}

TEST(RegisterMoveMakers, FieldsOfMadeMoves)
{
    TRoot ep("8/8/8/KPp5/8/8/8/7k w - - 0 1");
    TChessboard* p = nullptr;
    ASSERT_EQ(ep.Make("b5c6", &p), 1);
    EXPECT_EQ(p->lastMove.score, 1);
    EXPECT_EQ(p->blackPawns, 0);
    EXPECT_EQ(p->squares[Sq("c5")], 0);
    EXPECT_EQ(p->pliesLeft, 20);

    TRoot promo("7k/1P6/8/8/8/8/8/K7 w - - 0 1");
    ASSERT_EQ(promo.Make("b7b8q", &p), 1);
    EXPECT_EQ(p->whitePawns, 0);
    EXPECT_EQ(p->whiteQueens, 1);
    EXPECT_EQ(p->blackKingChecker, Sq("b8"));

    TRoot castle("r3k3/8/8/8/8/8/8/K7 b - - 0 1");
    ASSERT_EQ(castle.Make("e8c8", &p), 1);
    EXPECT_EQ(p->squares[Sq("d8")], BLACK_ROOK);
    EXPECT_EQ(p->squares[Sq("a8")], 0);

    // A pass of Black: plies counted, the move stored, White's checker cleared.
    TRoot pass("7k/8/8/8/8/8/8/K6R b - - 0 1");
    ASSERT_EQ(pass.Make("h8h8", &p), 1);
    EXPECT_EQ(p->pliesLeft, 19);
    EXPECT_EQ(p->lastMove.from, p->lastMove.to);

    // A castling rook that moved away and back on the line is no castling rook.
    TRoot line("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
    TChessboard* w1 = nullptr;
    ASSERT_EQ(line.Make("h1h2", &w1), 1);
    TChessboard* b1 = CopyToNextPlySlot(*w1);
    TMove m = MoveOf("e8d8");
    ASSERT_EQ(MakeBlackMoveForGlobalRegister(*b1, m), 1);
    TChessboard* w2 = CopyToNextPlySlot(*b1);
    m = MoveOf("h2h1");
    ASSERT_EQ(MakeWhiteMoveForGlobalRegister(*w2, m), 1);
    TChessboard* b2 = CopyToNextPlySlot(*w2);
    m = MoveOf("d8e8");
    ASSERT_EQ(MakeBlackMoveForGlobalRegister(*b2, m), 1);
    TChessboard* w3 = CopyToNextPlySlot(*b2);
    m = MoveOf("e1g1");
    EXPECT_EQ(MakeWhiteMoveForGlobalRegister(*w3, m), 0);
}

TEST(RegisterMoveMakers, TwoKnightsCaptureIntoABareKingIsAcceptedOnlyWhenItMates)
{
    // Nf7xh6 ... : the black king on h8, the knight takes on g6? Set up a capture that mates:
    // white Kf7? Black Kh8, black pawnless piece on g6 taken by a knight giving mate.
    // Black king h8, white king f7, knights e5 and h5; black bishop on g6 (no pawns).
    // Nh5xg... : Ne5xg6 is a check from g6 to h8; f7 covers g7, g8; h7 covered by g5? Use
    // the other knight on f6 covering h7 ... the check: Nxg6+ with Nf6 on f6 covering h7.
    TRoot mate("7k/5K2/5Nb1/4N3/8/8/8/8 w - - 0 1");
    EXPECT_EQ(mate.Make("e5g6"), 1);
    // The same capture with the black king off the edge cannot mate: refused.
    TRoot off("8/5K2/5Nb1/4N1k1/8/8/8/8 w - - 0 1");
    EXPECT_EQ(off.Make("e5g6"), 0);
}

TEST(RegisterMoveMakers, LoneKnightScoreDependsOnTheKingsDistance)
{
    constexpr std::uint32_t H = SH_KEEPKINGONTHEEDGE;
    // Black king a8 in the corner with two officers: corner 2 + edge 3 + men around.
    // Kings three squares apart need 5: one man next to the king gives 6 -> accepted;
    // with no man next to it 5 -> accepted; kings far: check a case reaching only 4.
    struct TCase {
        const char* szFEN;
        const char* szMove;
        std::uint8_t nExpected;
    } cases[] = {
        {"3k4/8/8/3K4/8/8/7b/N6r b - - 0 1", "h2g3", 255},  // edge 3, nobody near, kings 3 apart: needs 5
        {"3kr3/8/3K4/8/8/8/8/N6b b - - 0 1", "h1g2", 1},    // edge 3 + the rook 1, kings 2 apart: 4 is enough
        {"3kr3/8/8/2K5/8/8/8/N6b b - - 0 1", "h1g2", 255},  // the same 4 with the kings 3 apart
        {"k7/8/8/8/3K4/7b/8/N6r b - - 0 1", "h1h2", 1},     // corner: edge 3 + corner 2 = 5
    };
    for (const TCase& c : cases) {
        TRoot root(c.szFEN, H, STATE_MATERIAL_PROBED);
        EXPECT_EQ(int(root.Make(c.szMove)), int(c.nExpected)) << c.szFEN << " " << c.szMove;
    }
}

TEST(RegisterMoveMakers, TwoKnightsAgainstALoneRookRunTheMateInTwoTest)
{
    constexpr std::uint32_t H = SH_KEEPKINGONTHEEDGE;
    // Five plies left after the reply: the two-move test runs on a copy read as three plies.
    // Black king h8 after the reply; White mates in two: the knights and king hem it in.
    TRoot root("6k1/8/5K2/8/4N3/8/8/r5N1 b - - 0 1", H, STATE_MATERIAL_PROBED);
    root.board.pliesLeft = root.board.rootPlies = 6;
    TChessboard* p = nullptr;
    const std::uint8_t r = root.Make("a1a2", &p);
    ASSERT_NE(r, 0);
    EXPECT_EQ(p->pliesLeft, 5);
    // The answer is the mate-in-two test's own answer on the reply position.
    TChessboard copy = *p;
    EXPECT_EQ(r == 1, ProbeMateInTwo(copy));
    // Off the edge: hopeless at once.
    TRoot off("8/8/2k2K2/8/4N3/8/8/r5N1 b - - 0 1", H, STATE_MATERIAL_PROBED);
    EXPECT_EQ(off.Make("c6c7"), 255);
}

// ---------------------------------------------------------------------------------------
// Successor evaluation against the brute-force oracle.

namespace {

// Minimal moves to mate (1 .. nMax), 0 when none within nMax.
int OracleMateLength(TChessboard& b, int nMax)
{
    for (int n = 1; n <= nMax; ++n) {
        if (OracleMates(b, n)) {
            return n;
        }
    }
    return 0;
}

// Random White-to-move placements of the kings and the given men (pawnless), Black not in
// check, the black king on the edge and the white king near it (so that short mates are
// common), the white king off e1 (no castling in the tables).
bool DrawPosition(std::mt19937& rng, const std::vector<std::uint8_t>& men, TChessboard& board)
{
    std::uint8_t sq[64] = {};
    int bk;
    do {
        bk = int(rng() % 64);
    } while ((bk & 7) != 0 && (bk & 7) != 7 && bk >= 8 && bk < 56);
    sq[bk] = BLACK_KING;
    const int wf = (bk & 7) + int(rng() % 7) - 3, wr = (bk >> 3) + int(rng() % 7) - 3;
    if (!IsOnBoard(wf, wr) || sq[MakeSquare(wf, wr)] != 0 || MakeSquare(wf, wr) == 4) {
        return false;
    }
    sq[MakeSquare(wf, wr)] = WHITE_KING;
    for (const std::uint8_t code : men) {
        int s;
        do {
            s = int(rng() % 64);
        } while (sq[s] != 0);
        sq[s] = code;
    }
    std::copy(sq, sq + 64, board.squares);
    if (!board.InitFromSquaresNoThrow(true) || board.blackKingChecker != NO_SQUARE) {
        return false;
    }
    board.pliesLeft = board.rootPlies = 41;
    return true;
}

class SuccessorEvaluation : public precalc_test::CPrecalcTest {};

}  // namespace

TEST_F(SuccessorEvaluation, EqualsBruteForceOnSmallEndings)
{
    // Depth in moves of the brute force per type (the tables of the replies hold the true
    // values up to one move less, so the derived value is exact up to that depth).
    struct TType {
        std::vector<std::uint8_t> men;
        int nPositions;
        int nDepth;
        bool bBalanced = true;  // as many mates as positions without
    } types[] = {
        {{WHITE_ROOK}, 6, 3},
        {{WHITE_QUEEN}, 6, 2},
        {{WHITE_KNIGHT, WHITE_KNIGHT}, 6, 3},
        {{WHITE_ROOK, BLACK_BISHOP}, 6, 2},
        {{WHITE_KNIGHT, BLACK_KNIGHT}, 4, 2, false},
    };
    std::mt19937 rng(20261217);
    struct TProbe {
        TChessboard board;
        int nExpected;
    };
    std::vector<TProbe> probes;
    // Type name -> element values (moves) of the reply positions met.
    std::map<std::string, std::vector<std::uint8_t>> data;
    std::map<std::string, std::unique_ptr<TGlobalRegister>> shapes;
    TChessboard scratch;
    TSearchContext context(&scratch);
    int nMates = 0;
    for (const TType& type : types) {
        int nFound = 0;
        for (int attempt = 0; nFound < type.nPositions && attempt < 20000; ++attempt) {
            TChessboard board;
            if (!DrawPosition(rng, type.men, board)) {
                continue;
            }
            board.context = &context;
            const int nExpected = OracleMateLength(board, type.nDepth);
            // Keep mates and non-mates half and half.
            if (type.bBalanced && (nExpected != 0) != (nFound % 2 == 0)) {
                continue;
            }
            ++nFound;
            nMates += nExpected != 0;
            // Every reply position: its true value within kDepth - 1 moves in its type's table.
            ForEachLegalMove(board, [&](TChessboard& w, TMove) {
                ForEachLegalMove(w, [&](TChessboard& r, TMove) {
                    const std::uint64_t nCode = GetPositionTypeCode(r);
                    if (nCode == 0 || r.whiteQueens + r.whiteRooks + r.whiteBishops + r.whiteKnights == 0) {
                        return false;
                    }
                    const std::string sName = GetTypeNameFromCode(nCode);
                    auto& pShape = shapes[sName];
                    if (!pShape) {
                        pShape = std::make_unique<TGlobalRegister>(nCode);
                        data[sName].assign(pShape->GetPositionCount(), 0);
                    }
                    const std::uint64_t nIndex = pShape->GetPieceTypeIndex(r);
                    if (nIndex < data[sName].size()) {
                        data[sName][nIndex] = std::uint8_t(OracleMateLength(r, type.nDepth - 1));
                    }
                    return false;
                });
                return false;
            });
            probes.push_back({board, nExpected});
        }
        ASSERT_EQ(nFound, type.nPositions);
    }
    EXPECT_GE(nMates, 10);
    for (auto& entry : data) {
        entry.second[0] = 0;  // the header element
        precalc_test::WriteFileBytes(PrecalcFile(entry.first), entry.second);
    }
    // The brute force's own make-moves asked the cache before the files existed.
    m_pCache->UnloadRegisters(false);
    for (TProbe& probe : probes) {
        probe.board.context = &context;
        CGlobalRegisterHandle reg(GetGlobalRegisterForPlainType(nullptr, probe.board));
        ASSERT_NE(reg.Get(), nullptr) << probe.board.GetFEN(true);
        const std::uint16_t nDerived = DeriveMateByGlobalRegister(probe.board, reg.Get());
        const std::uint16_t nWanted = probe.nExpected == 0 ? 0 : std::uint16_t(2 * probe.nExpected - 1);
        EXPECT_EQ(nDerived, nWanted) << probe.board.GetFEN(true);
    }
}
