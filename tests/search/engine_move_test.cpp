// The engine's move by capture evaluation.
#include <gtest/gtest.h>

#include "core/attackers.h"
#include "search/engine_move.h"
#include "core/movegen.h"
#include "parallel/position_with_context.h"

namespace {

// The root of a fresh problem with the given plies, in the first pass.
TPositionWithContext EnginePosition(const std::string& fen, uint16_t plies) {
    TPositionWithContext f(fen, TProblemRoot{4, SOLVE_MODE_FIRST_SOLUTION});
    f.SetPlies(plies);
    f->pass = 1;
    return f;
}

bool NextSlotUntouched(const TPositionWithContext& f) {
    const TChessboard& slot = f->context->m_pPlySlots[f->pliesLeft];
    const TChessboard blank{};
    return std::memcmp(slot.squares, blank.squares, 64) == 0;
}

TMove Move(int from, int to, uint8_t kind = 0) { return TMove{uint8_t(from), uint8_t(to), kind, 0}; }

}  // namespace

TEST(EngineMove, EffectiveAttackerCount)
{
    struct Case { std::vector<uint8_t> list; int expected; };
    const Case cases[] = {
        {{}, 0},
        {{10, 20}, 2},
        {{10 | ATTACKER_PINNED}, 0},
        // Front piece, a pinned piece behind it, another behind that one: only the front.
        {{10, 20 | ATTACKER_PINNED | ATTACKER_BEHIND, 30 | ATTACKER_BEHIND}, 1},
        // A chain ends at an entry that is not behind.
        {{10, 20 | ATTACKER_PINNED | ATTACKER_BEHIND, 30 | ATTACKER_BEHIND, 40}, 1},
        // The entry right after a pinned piece behind another is not counted, whatever its marks.
        {{10, 20 | ATTACKER_PINNED | ATTACKER_BEHIND, 30, 40}, 2},
        // Pinned but not behind: only itself.
        {{10 | ATTACKER_PINNED, 20 | ATTACKER_BEHIND}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountEffectiveAttackers(c.list.data(), uint8_t(c.list.size())), c.expected) << c.list.size();
}

TEST(EngineMove, CaptureGainTable)
{
    struct Case { const char* fen; bool white; int gain; bool blackSafe; bool whiteSafe; };
    const Case cases[] = {
        // Nothing of Black hangs: no gain.
        {"4k3/3p4/4p3/8/8/8/8/4K2R w - - 0 1", true, 0, true, true},
        // A black queen attacked by a pawn hangs whatever defends it (a pawn takes back: 9 - 1).
        // (The e4 pawn, attacked by the queen and undefended, hangs as well.)
        {"4k3/8/2p1p3/3q4/4P3/8/8/4K3 w - - 0 1", true, 8, false, false},
        // A knight attacked by a rook and defended by a pawn does not hang.
        {"4k3/8/2p5/3n4/8/8/8/3RK3 w - - 0 1", true, 0, true, true},
        // An undefended rook: taken by the knight.
        {"4k3/8/8/3r4/8/4N3/8/4K3 w - - 0 1", true, 5, false, true},
        // Black to move takes the hanging white queen.
        {"4k3/8/4p3/3Q4/8/8/8/4K3 b - - 0 1", false, 9, false, false},
    };
    for (const Case& c : cases) {
        TPositionWithContext f = EnginePosition(c.fen, c.white ? 9 : 8);
        EXPECT_EQ(HasNoHangingPiece(*f.root, COLOR_BLACK), c.blackSafe) << c.fen;
        EXPECT_EQ(HasNoHangingPiece(*f.root, COLOR_WHITE), c.whiteSafe) << c.fen;
        const TChessboard before = *f.root;
        const int gain = c.white ? BestWhiteCaptureGain(*f.root) : BestBlackCaptureGain(*f.root);
        EXPECT_EQ(gain, c.gain) << c.fen;
        EXPECT_EQ(std::memcmp(&before, f.root, sizeof before), 0) << c.fen;
        if (c.white ? c.blackSafe : c.whiteSafe) { EXPECT_TRUE(NextSlotUntouched(f)) << c.fen; }
    }
}

TEST(EngineMove, CheaperCaptureOfADefendedPieceNeedsTwoAttackers)
{
    // The queen on a5 hangs to the pawn; the knight on d5, defended by c6, is attacked only
    // by the rook on h5, so Rh5xd5 is passed over: b4xa5 (9, then Ra8xa5 takes 1 back) is
    // the last capture made at the top.
    TPositionWithContext f = EnginePosition("r3k3/8/2p5/q2n3R/1P6/8/8/4K3 w - - 0 1", 9);
    EXPECT_EQ(BestWhiteCaptureGain(*f.root), 8);
    const TChessboard& slot = f.root->context->m_pPlySlots[f.root->pliesLeft];
    EXPECT_EQ(slot.lastMove.from, MakeSquare(1, 3));
    EXPECT_EQ(slot.lastMove.to, MakeSquare(0, 4));
    // With a second attacker behind the rook it takes.
    TPositionWithContext g = EnginePosition("r3k3/8/2p5/q2n2RR/1P6/8/8/4K3 w - - 0 1", 9);
    BestWhiteCaptureGain(*g.root);
    const TChessboard& slot2 = g.root->context->m_pPlySlots[g.root->pliesLeft];
    EXPECT_EQ(slot2.lastMove.to, MakeSquare(3, 4));
}

TEST(EngineMove, CaptureRecursionStaysWithinThePliesLeft)
{
    // d5 hangs (three attackers, one defender). With one ply left only White's capture is
    // looked at; with none, nothing is made.
    TPositionWithContext f = EnginePosition("7r/8/2k5/3p4/8/3R4/3R4/3QK3 w - - 0 1", 1);
    EXPECT_EQ(BestWhiteCaptureGain(*f.root), 1);
    TPositionWithContext g = EnginePosition("7r/8/2k5/3p4/8/3R4/3R4/3QK3 w - - 0 1", 0);
    EXPECT_EQ(BestWhiteCaptureGain(*g.root), 0);
    // Near the top of the slots the recursion never goes beyond them.
    TPositionWithContext h = EnginePosition("7r/8/2k5/3p4/8/3R4/3R4/3QK3 w - - 0 1", 599);
    EXPECT_EQ(BestWhiteCaptureGain(*h.root), 1);
}

TEST(EngineMove, CentreTermAndMaterial)
{
    struct Case { const char* fen; TMove move; uint16_t plies; int value; };
    const Case cases[] = {
        // In a problem (fewer than 236 plies) only material counts: Q + K vs K.
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Move(3, 43), 9, 900},
        // Qd1-d6 without a stipulation: base -60 (sixth rank); from d6 the queen attacks
        // d5, d4 and e5 (2 each), c5 and f4 (1 each).
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", Move(3, 43), 255, 900 - 60 + 5 * (2 + 2 + 2 + 1 + 1)},
        // Qc1-d1: base -10 (first rank); d4 and d5 on the file.
        {"4k3/8/8/8/8/8/8/2Q1K3 w - - 0 1", Move(2, 3), 255, 900 - 10 + 5 * (2 + 2)},
        // A knight move: no base; Ng1-f3 attacks e5 and d4 (2 each).
        {"4k3/8/8/8/8/8/8/4K1N1 w - - 0 1", Move(6, 21), 255, 300 + 5 * (2 + 2)},
        // Black: a black rook to the fifth rank (r = 4): base 10 x 4 - 80 = -40; from d5 it
        // attacks d4 and e5 (2 each), c5 and f5 (1 each).
        {"3rk3/8/8/8/8/8/8/4K3 b - - 0 1", Move(59, 35), 254, 500 - 40 + 5 * (2 + 2 + 1 + 1)},
    };
    for (const Case& c : cases) {
        TPositionWithContext f = EnginePosition(c.fen, c.plies);
        TChessboard* after = CopyToNextPlySlot(*f.root);
        TMove m = c.move;
        ASSERT_EQ(f.root->IsWhiteToMove() ? PlayWhiteMove(*after, m) : PlayBlackMove(*after, m, false), MOVE_MADE)
            << c.fen;
        EXPECT_EQ(EvaluateMove(*after, c.move), c.value) << c.fen << " " << c.plies;
    }
}

TEST(EngineMove, ChoiceTakesTheBestAndTheFirstOfEquals)
{
    // Taking the queen beats everything else.
    TPositionWithContext f = EnginePosition("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", 9);
    CMoveVector v;
    const TChessboard before = *f.root;
    EXPECT_GT(ChooseEngineMove(*f.root, v), 0u);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], Move(3, 35));
    EXPECT_EQ(std::memcmp(&before, f.root, sizeof before), 0);  // pass byte included

    // Only material, all moves equal: the first generated (from a1 on: the king on e1).
    TPositionWithContext g = EnginePosition("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 9);
    CMoveVector w;
    ChooseEngineMove(*g.root, w);
    ASSERT_EQ(w.size(), 1u);
    TMove first[8];
    uint8_t n = GenerateWhitePieceMoves(*g.root, 4, first);
    ASSERT_GT(n, 0);
    EXPECT_EQ(w[0], first[0]);

    // Black to move takes the free rook on g2.
    TPositionWithContext h = EnginePosition("4k3/8/8/3q4/8/8/6R1/4K3 b - - 0 1", 8);
    CMoveVector b;
    ChooseEngineMove(*h.root, b);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0], Move(35, 14));
    // A rook that the king would take back is not taken: Qd5xd1 loses the queen.
    TPositionWithContext k = EnginePosition("4k3/8/8/3q4/8/8/8/3RK3 b - - 0 1", 8);
    CMoveVector c;
    ChooseEngineMove(*k.root, c);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_FALSE(c[0] == Move(35, 3));

    // No legal move: nothing is added; a unique vector keeps one copy.
    TPositionWithContext mate = EnginePosition("7k/6Q1/5K2/8/8/8/8/8 b - - 0 1", 8);
    CMoveVector none;
    EXPECT_EQ(ChooseEngineMove(*mate.root, none), 0u);
    EXPECT_TRUE(none.empty());
    CMoveVector unique;
    unique.m_bUnique = true;
    ChooseEngineMove(*f.root, unique);
    ChooseEngineMove(*f.root, unique);
    EXPECT_EQ(unique.size(), 1u);
}

TEST(EngineMove, WorksWithoutAContext)
{
    TChessboard b;
    ASSERT_TRUE(b.SetFromFEN("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1", nullptr, nullptr));
    b.pliesLeft = b.rootPlies = 255;
    CMoveVector v;
    ChooseEngineMove(b, v);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0], Move(3, 35));
}
