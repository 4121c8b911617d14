// Mate proofs from the temporary register and the defence analyses.
#include <gtest/gtest.h>

#include "search/register_analyses.h"
#include "search/search_test_util.h"

namespace {

// The root of a fresh problem with its temporary register ready; plies give the side to
// move.
TPositionWithContext RegisterPosition(const std::string& fen, uint16_t plies, uint16_t rootPlies = 11) {
    TPositionWithContext f(fen, TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION});
    f->pliesLeft = plies;
    f->rootPlies = rootPlies;
    f.Problem().m_TempRegister.Resize(1024, false);
    f.Problem().m_TempRegister.m_nItemCapacity = 100000;
    return f;
}

// The position after the move, on a board of the test's own.
TChessboard After(const TPositionWithContext& f, TMove m) {
    TChessboard c = *f;
    c.parent = f.root;
    if (f->IsWhiteToMove())
        EXPECT_EQ(PlayWhiteMove(c, m), MOVE_MADE);
    else
        EXPECT_EQ(PlayBlackMove(c, m), MOVE_MADE);
    return c;
}

void Record(const TPositionWithContext& f, TChessboard& b, uint16_t plies, bool mate) {
    f.Problem().m_TempRegister.Insert(plies, &b, mate);
}

TMove Move(int from, int to) { return TMove{uint8_t(from), uint8_t(to), 0, 0}; }
bool IsZero(TMove m) { return m.from == 0 && m.to == 0 && (m.kind & MOVE_KIND_MASK) == 0; }

}  // namespace

TEST(RegisterAnalyses, BlackMatedByRegisters)
{
    // Mated and stalemated.
    TPositionWithContext mated = RegisterPosition("7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", 10);
    EXPECT_EQ(IsBlackMatedByRegisters(*mated.root), 1);
    TPositionWithContext stalemate = RegisterPosition("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 10);
    EXPECT_EQ(IsBlackMatedByRegisters(*stalemate.root), 0);

    // The only reply Kh8-g8 is answered by Ra1-a8 mate.
    TPositionWithContext one = RegisterPosition("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 10);
    EXPECT_EQ(IsBlackMatedByRegisters(*one.root), 1);
    // A recorded "no mate" for that reply decides at once.
    TChessboard g8 = After(one, Move(63, 62));
    Record(one, g8, 9, false);
    EXPECT_EQ(IsBlackMatedByRegisters(*one.root), 0);

    // Kh8-g8 and Kh8-h7 are not mated in one: undecided until both are recorded mates.
    TPositionWithContext two = RegisterPosition("7k/8/5K2/8/8/8/8/R7 b - - 0 1", 10);
    EXPECT_EQ(IsBlackMatedByRegisters(*two.root), REGISTER_PROOF_UNDECIDED);
    TChessboard h7 = After(two, Move(63, 55));
    TChessboard g8b = After(two, Move(63, 62));
    Record(two, h7, 9, true);
    EXPECT_EQ(IsBlackMatedByRegisters(*two.root), REGISTER_PROOF_UNDECIDED);
    Record(two, g8b, 9, true);
    EXPECT_EQ(IsBlackMatedByRegisters(*two.root), 1);
    EXPECT_TRUE(IsMateKnownInRegister(h7));
    TChessboard fresh = After(two, Move(63, 55));
    fresh.pliesLeft = 7;  // a mate in 9 plies is no mate known in 7
    EXPECT_FALSE(IsMateKnownInRegister(fresh));
}

TEST(RegisterAnalyses, WhiteMateMoveByRegisters)
{
    TPositionWithContext f = RegisterPosition("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 11);
    TMove out{1, 2, 0, 0};
    FindWhiteMateMoveByRegisters(*f.root, out);
    ASSERT_FALSE(IsZero(out));
    TChessboard after = After(f, out);
    EXPECT_TRUE(oracle::AllRepliesLose(after, 1)) << MoveText(out);

    // Too short a problem: the register is not asked.
    TPositionWithContext shortOne = RegisterPosition("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 9, 9);
    FindWhiteMateMoveByRegisters(*shortOne.root, out);
    EXPECT_TRUE(IsZero(out));
}

TEST(RegisterAnalyses, EnPassantPositionsAreNotLookedUp)
{
    // d7-d5 beside the e5 pawn, the white king not in check: en passant is possible.
    TPositionWithContext f = RegisterPosition("4k3/3p4/8/4P3/8/8/8/R3K3 b - - 0 1", 12);
    TChessboard* w = CopyToNextPlySlot(*f.root);
    TMove m = Move(51, 35);
    ASSERT_EQ(PlayBlackMove(*w, m), MOVE_MADE);
    EXPECT_FALSE(IsRegisterCompatible(*w));
    Record(f, *w, 11, true);
    TChessboard copy = *w;
    TMove out{1, 2, 0, 0};
    FindWhiteMateMoveByRegisters(copy, out);
    EXPECT_TRUE(IsZero(out));
    TMove list[8];
    uint8_t count = 9;
    FindWhiteMateMovesByRegisters(copy, out, list, &count);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(IsMateKnownInRegister(copy));
}

TEST(RegisterAnalyses, WhiteMateMovesOfARecordedMate)
{
    TPositionWithContext f = RegisterPosition("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 11);
    TMove out{1, 2, 0, 0};
    TMove list[64];
    uint8_t count = 9;
    // Not recorded (254): no move.
    FindWhiteMateMovesByRegisters(*f.root, out, list, &count);
    EXPECT_EQ(count, 0);
    FindWhiteMateMovesByRegisters(*f.root, out, nullptr, nullptr);
    EXPECT_TRUE(IsZero(out));

    Record(f, *f.root, 11, true);
    FindWhiteMateMovesByRegisters(*f.root, out, list, &count);
    ASSERT_GT(count, 0);
    EXPECT_EQ(out, list[0]);
    for (uint8_t i = 0; i < count; ++i) {
        TChessboard after = After(f, list[i]);
        EXPECT_TRUE(oracle::AllRepliesLose(after, 1)) << MoveText(list[i]);
    }
    TMove single{1, 2, 0, 0};
    FindWhiteMateMovesByRegisters(*f.root, single, nullptr, nullptr);
    EXPECT_EQ(single, list[0]);
}

TEST(RegisterAnalyses, OnlyBlackDefenceAgreesWithTheOracle)
{
    struct Case { const char* fen; uint16_t plies; };
    const Case cases[] = {
        {"7k/8/5K2/8/8/8/8/6R1 b - - 0 1", 2},
        {"7k/8/5K2/8/8/8/8/6R1 b - - 0 1", 4},
        {"7k/8/5K2/8/8/8/8/6R1 b - - 0 1", 6},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 4},
        {"k7/8/1K6/8/8/8/8/1b5R b - - 0 1", 2},
        {"k7/8/1K6/8/8/8/8/1b5R b - - 0 1", 4},
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 4},
        {"7k/8/5K2/8/8/8/8/R7 b - - 0 1", 6},
    };
    for (const Case& c : cases) {
        TPositionWithContext f = RegisterPosition(c.fen, c.plies);
        TMove moves[256];
        const uint8_t n = oracle::AllMoves(*f.root, false, moves);
        std::vector<TMove> holding;
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard q = *f.root;
            q.parent = f.root;
            q.context = nullptr;
            TMove m = moves[i];
            if (PlayBlackMove(q, m) == MOVE_REFUSED) continue;
            const int depth = std::min<int>(4, (q.pliesLeft == 1 ? 1 : q.pliesLeft <= 3 ? 1 : q.pliesLeft <= 5 ? 2 : q.pliesLeft <= 7 ? 3 : 4));
            if (!oracle::WhiteMates(q, depth)) holding.push_back(moves[i]);
        }
        TMove out{1, 2, 0, 0};
        const uint8_t result = FindOnlyBlackDefence(*f.root, out);
        EXPECT_EQ(result, holding.size() == 1 ? 1 : 0) << c.fen << " " << c.plies;
        if (holding.size() == 1) { EXPECT_EQ(out, holding[0]) << c.fen; }
    }
}

TEST(RegisterAnalyses, DualFreeVariations)
{
    // Kh8-g8, then only Ra1-a8 mates.
    TPositionWithContext unique = RegisterPosition("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 2);
    unique.Problem().m_vSolutions.Clear();
    const size_t before = unique.Problem().m_vSolutions.size();
    unique.root->context->m_SearchData.m_nRelaxations = 7;
    EXPECT_TRUE(HasDualFreeVariation(*unique.root));
    EXPECT_EQ(unique.root->context->m_SearchData.m_nRelaxations, 7);
    EXPECT_EQ(unique.Problem().m_vSolutions.size(), before);
    // Two rooks: Ra8 and Rb8 both mate.
    TPositionWithContext dual = RegisterPosition("7k/8/6K1/8/8/8/8/RR6 b - - 0 1", 2);
    EXPECT_FALSE(HasDualFreeVariation(*dual.root));

    // Kf6-g6 (the threat Ra8) leads to the unique line; with the second rook it does not.
    TPositionWithContext w = RegisterPosition("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 3);
    EXPECT_TRUE(IsDualFreeAfterWhiteMove(*w.root, Move(45, 46)));
    TPositionWithContext w2 = RegisterPosition("7k/8/5K2/8/8/8/8/RR6 w - - 0 1", 3);
    EXPECT_FALSE(IsDualFreeAfterWhiteMove(*w2.root, Move(45, 46)));
    EXPECT_FALSE(IsDualFreeAfterWhiteMove(*w.root, Move(45, 60)));  // no such move
}

TEST(RegisterAnalyses, BlackPawnsEscapingQuickMate)
{
    // Every move of f7, g7 and h7 gives the king a flight from Ra1-a8; b7's moves do not.
    TPositionWithContext f = RegisterPosition("6k1/1p3ppp/8/8/8/8/8/R5K1 b - - 0 1", 2);
    f.root->Heur = 0x12345;
    CSmallSquareSet set;
    ListBlackPawnsEscapingQuickMate(*f.root, set);
    ASSERT_EQ(set.m_nCount, 3);
    EXPECT_EQ(set.m_aSquares[0], MakeSquare(5, 6));
    EXPECT_EQ(set.m_aSquares[1], MakeSquare(6, 6));
    EXPECT_EQ(set.m_aSquares[2], MakeSquare(7, 6));
    EXPECT_EQ(f.root->Heur, 0u);  // two free squares around the king
    EXPECT_EQ(f.root->squares[MakeSquare(6, 7)], BLACK_KING);

    // A boxed king and two white officers: the surrounded-king heuristic is set.
    TPositionWithContext g = RegisterPosition("6k1/5ppp/8/8/8/B7/8/R5K1 b - - 0 1", 2);  // f8 covered: only h8 free
    ListBlackPawnsEscapingQuickMate(*g.root, set);
    EXPECT_EQ(g.root->Heur, 0x80000u);
}
