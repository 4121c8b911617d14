// Repetition walks along the parent chain, and the register rules of the storing searches:
// what may be probed and stored, and that a stored answer is used.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/make_move.h"
#include "problems/settings.h"
#include "registers/register_table.h"
#include "search/repetition_tests.h"
#include "search/short_solvers.h"
#include "search_test_util.h"

namespace {

// A line of moves played from the fixture's root in the context's ply slots.
class CLine {
public:
    explicit CLine(TChessboard* root) : m_pLast(root) {}
    TChessboard& Play(const char* text) {
        TChessboard* next = CopyToNextPlySlot(*m_pLast);
        TMove m{Sq(std::string(text, 2).c_str()), Sq(std::string(text + 2, 2).c_str()), 0, 0};
        const uint8_t r = next->IsWhiteToMove() ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m);
        EXPECT_EQ(r, MOVE_MADE) << text;
        m_pLast = next;
        return *next;
    }
    TChessboard& Last() { return *m_pLast; }

private:
    TChessboard* m_pLast;
};

TEST(RepetitionTests, KnightShuffleRepeatsTheFourthAncestor) {
    TPositionWithContext f("k7/p7/8/8/8/8/8/K5N1 w - - 0 1", TProblemRoot{6, SOLVE_MODE_ALL_SOLUTIONS});
    CLine line(f.root);
    line.Play("g1f3");
    line.Play("a8b8");
    line.Play("f3g1");
    TChessboard& n = line.Play("b8a8");
    EXPECT_TRUE(IsRepetitionOfAncestor(n));  // the root itself is repeated
    EXPECT_EQ(FindRepeatedAncestor(n), f.root);
    line.Play("g1h3");
    line.Play("a8b8");
    line.Play("h3g1");
    TChessboard& back = line.Play("b8a8");
    EXPECT_TRUE(IsRepetitionOfAncestor(back));
    EXPECT_EQ(FindRepeatedAncestor(back), &n);
    // A pawn move before the cycle does not matter; the walk never passes it.
    CLine pawn(f.root);
    pawn.Play("g1f3");
    pawn.Play("a7a6");
    pawn.Play("f3g1");
    pawn.Play("a8a7");
    pawn.Play("g1f3");
    pawn.Play("a7a8");
    TChessboard& p = pawn.Play("f3g1");
    EXPECT_TRUE(IsRepetitionOfAncestor(p));
    TChessboard& q = pawn.Play("a8a7");
    pawn.Play("g1f3");
    pawn.Play("a7a8");
    pawn.Play("f3g1");
    EXPECT_EQ(FindRepeatedAncestor(pawn.Last()), &p);
    EXPECT_NE(&q, &p);
}

TEST(RepetitionTests, BlackCastlingStateTellsEqualPlacementsApart) {
    TPositionWithContext f("4k2r/8/8/8/8/8/8/K5N1 w - - 0 1", TProblemRoot{6, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_EQ(BlackCastlingCode(*f.root), 1);
    CLine line(f.root);
    line.Play("g1f3");
    line.Play("e8f8");
    line.Play("f3g1");
    TChessboard& home = line.Play("f8e8");
    EXPECT_EQ(BlackCastlingCode(home), 0);  // the king came back: no right
    EXPECT_EQ(FindRepeatedAncestor(home), nullptr);  // the root had the right
}

TEST(RepetitionTests, OddRecurrence) {
    TPositionWithContext f("k7/8/8/8/8/8/8/K5N1 w - - 0 1", TProblemRoot{8, SOLVE_MODE_ALL_SOLUTIONS});
    CLine line(f.root);
    const char* moves[] = {"g1f3", "a8b8", "f3d4", "b8c8", "d4f5", "c8d8", "f5h6", "d8e8", "h6g8", "e8f8", "g8e7"};
    for (const char* m : moves) line.Play(m);
    EXPECT_EQ(FindOddRecurrence(line.Last()), 1);
    CLine shorter(f.root);
    shorter.Play("g1f3");
    EXPECT_EQ(FindOddRecurrence(shorter.Last()), 0);
}

TEST(RegisterRules, PlacementCompleteness) {
    // The king left e1 and came back: the rook's castling right is gone, the placement says
    // otherwise.
    TPositionWithContext f("k7/8/8/8/8/8/8/4K2R w - - 0 1", TProblemRoot{6, SOLVE_MODE_ALL_SOLUTIONS});
    EXPECT_TRUE(IsPlacementComplete(*f.root));
    CLine line(f.root);
    line.Play("e1f1");
    line.Play("a8b8");
    TChessboard& back = line.Play("f1e1");
    EXPECT_FALSE(IsPlacementComplete(back));
    // A black double step beside a white pawn: en passant is available.
    TPositionWithContext ep("k7/3p4/8/4P3/8/8/8/K7 w - - 0 1", TProblemRoot{6, SOLVE_MODE_ALL_SOLUTIONS});
    CLine epLine(ep.root);
    epLine.Play("a1b1");
    TChessboard& step = epLine.Play("d7d5");
    EXPECT_FALSE(IsPlacementComplete(step));
}

TEST(RegisterRules, MateInTwoStoresOnlyInDeepRunsAndUsesTheAnswer) {
    const uint32_t saved = g_Settings.TempRegLimitMB;
    g_Settings.TempRegLimitMB = 64;
    {
        TPositionWithContext shallow("k7/8/1K6/8/8/8/8/6R1 w - - 0 1", TProblemRoot{5, SOLVE_MODE_ALL_SOLUTIONS});
        shallow.Problem().m_TempRegister.ComputeMemoryLimits();
        shallow.Problem().m_TempRegister.Resize(16384, false);
        EXPECT_TRUE(IsMateInTwo(*shallow.root));
        EXPECT_EQ(shallow.Problem().m_TempRegister.GetItemCount(), 0u);  // 9 plies at the root

        TPositionWithContext deep("k7/8/1K6/8/8/8/8/6R1 w - - 0 1", TProblemRoot{6, SOLVE_MODE_ALL_SOLUTIONS});
        deep.Problem().m_TempRegister.ComputeMemoryLimits();
        deep.Problem().m_TempRegister.Resize(16384, false);
        EXPECT_TRUE(IsMateInTwo(*deep.root));
        EXPECT_EQ(ProbeTemporaryRegister(*deep.root, 3), REGISTER_MATE);
        // A stored no-mate answer is taken without a search.
        TPositionWithContext bare("k7/8/8/8/8/8/8/K7 w - - 0 1", TProblemRoot{6, SOLVE_MODE_ALL_SOLUTIONS});
        bare.Problem().m_TempRegister.ComputeMemoryLimits();
        bare.Problem().m_TempRegister.Resize(16384, false);
        StoreInTemporaryRegister(*bare.root, 3, true);
        EXPECT_TRUE(IsMateInTwo(*bare.root));  // the register says so, no search disagrees
    }
    g_Settings.TempRegLimitMB = saved;
}

}  // namespace
