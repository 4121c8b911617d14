// White king target squares: where a black slider is safe, from where the white king lets a
// capture mate, and where it attacks a cramping piece.
#include <gtest/gtest.h>

#include "core/legal_move_oracle.h"
#include "search/black_reply_sweeps.h"
#include "search/predicates3_test_util.h"
#include "search/white_king_targets.h"

using namespace predicates_test;

TEST(WhiteKingTargets, SafeSquareForBlackSlider) {
    struct TCase {
        const char* fen;
        const char* square;
        std::vector<uint8_t> excluded;
        const char* expected;
    };
    const TCase cases[] = {
        // The left ray ends at once on the own pawn; the down ray gives e4.
        {"4k3/8/8/3pr3/8/8/8/K7 w", "e5", {}, "e4"},
        // A square attacked only by the white king is safe.
        {"4k3/8/8/8/8/1r6/K7/8 w", "b3", {}, "a3"},
        {"4k3/8/8/8/8/1r6/K7/8 w", "b3", {Sq("a3")}, "b2"},
        // Squares a white pawn attacks are passed over; a white man ends the ray after it.
        {"4k3/8/8/8/8/1r6/1P6/K7 w", "b3", {}, "b2"},
        // A bishop walks only its diagonals.
        {"4k3/8/8/8/8/8/1b6/K1R5 w", "b2", {}, "a3"},
        // Taking an unguarded white rook is safe; a covered square that only the slider
        // itself defends is not.
        {"7k/8/8/8/8/R7/7K/r7 w", "a1", {}, "a3"},
        // Every square excluded: none.
        {"7k/8/8/8/8/R7/7K/r7 w", "a1", {Sq("a2"), Sq("a3"), Sq("b1"), Sq("c1"), Sq("d1"), Sq("e1"), Sq("f1"), Sq("g1"), Sq("h1")}, "-"},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        uint8_t excluded[24] = {};
        for (uint8_t s : c.excluded) excluded[excluded[23]++] = s;
        const uint8_t got = FindSafeSquareForBlackSlider(b, Sq(c.square), nullptr, excluded);
        EXPECT_EQ(got == NO_SQUARE ? std::string("-") : SquareText(got), c.expected) << c.fen;
        EXPECT_TRUE(SameRecord(b, before)) << c.fen;
    }
    // An ignored attacker does not count: with the rook on a3 ignored, a2 is safe.
    TChessboard b = Fen("7k/8/8/8/8/R7/7K/r7 w");
    uint8_t ignored[24] = {};
    ignored[0] = Sq("a3"), ignored[23] = 1;
    uint8_t none[24] = {};
    EXPECT_EQ(FindSafeSquareForBlackSlider(b, Sq("a1"), ignored, none), Sq("a2"));
}

TEST(WhiteKingTargets, MatingCaptureSquares) {
    // Rxe8 mates wherever the white king stands out of the e-file's way: the nearest square to
    // h1 in scan order is g1.
    TPositionWithContext b(Fen("4r2k/6pp/8/8/8/8/8/4R2K w"));
    TChessboard before = *b;
    const uint8_t record[3] = {Sq("e8"), Sq("a8"), 0};
    EXPECT_EQ(FindWhiteKingSquareForMatingCapture(*b, record), Sq("g1"));
    EXPECT_TRUE(SameRecord(*b, before));

    uint8_t list[65];
    ListWhiteKingSquaresForMatingMove(*b, list, TMove{Sq("e1"), Sq("e8"), 0, 0}.AsUint32());
    ASSERT_GT(list[64], 0);
    for (int i = 0; i < list[64]; ++i) {
        // The listed squares: empty, off the e-file's path, and Rxe8 mates from there.
        const uint8_t s = list[i];
        EXPECT_EQ(before.squares[s], 0);
        EXPECT_FALSE(FileOf(s) == 4 && RankOf(s) > 0 && RankOf(s) < 7) << SquareText(s);
    }
    // The piece stands on B: it is moved to A and back for the trial.
    const uint8_t swapped[3] = {Sq("d8"), Sq("e8"), 0};
    EXPECT_NE(FindWhiteKingSquareForMatingCapture(*b, swapped), NO_SQUARE);
    EXPECT_TRUE(SameRecord(*b, before));

    // White can take on neither square: 255.
    TPositionWithContext c(Fen("4r2k/6pp/8/8/8/8/8/3R3K w"));
    const uint8_t far[3] = {Sq("e8"), Sq("a8"), 0};
    EXPECT_EQ(FindWhiteKingSquareForMatingCapture(*c, far), NO_SQUARE);

    // Black to move and in check: the list stays empty.
    TPositionWithContext checked(Fen("4R2k/6pp/8/8/8/8/8/7K b"));
    list[64] = 9;
    ListWhiteKingSquaresForMatingMove(*checked, list, TMove{Sq("e8"), Sq("e7"), 0, 0}.AsUint32());
    EXPECT_EQ(list[64], 0);
}

TEST(WhiteKingTargets, CrampingPiece) {
    struct TCase {
        const char* fen;
        const char* expected;
    };
    const TCase cases[] = {
        // The knight on g8 walls its king in, undefended, attacked by the bishop alone.
        {"6nk/6pp/4B3/8/8/8/8/K7 w", "f7"},
        // The king has a free square.
        {"6nk/7p/4B3/8/8/8/8/K7 w", "-"},
        // Attacked by two white pieces: no target.
        {"6nk/6pp/4B2N/8/8/8/8/K7 w", "-"},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        const uint8_t got = FindWhiteKingSquareToAttackCrampingPiece(b);
        EXPECT_EQ(got == NO_SQUARE ? std::string("-") : SquareText(got), c.expected) << c.fen;
        EXPECT_TRUE(SameRecord(b, before)) << c.fen;
    }
}

// Every Black reply mated within three plies, against the brute-force mate oracle.
TEST(WhiteKingTargets, EveryReplyMatedInTwoAgreesWithOracle) {
    TPositionWithContext holder;
    std::mt19937 rng(11);
    int mates = 0, tried = 0;
    for (int i = 0; i < 400 && tried < 150; ++i) {
        TChessboard b;
        uint8_t bk = uint8_t(rng() % 64), wk, q, r;
        do wk = uint8_t(rng() % 64); while (AbsOf(FileOf(wk) - FileOf(bk)) <= 1 && AbsOf(RankOf(wk) - RankOf(bk)) <= 1);
        do q = uint8_t(rng() % 64); while (q == bk || q == wk);
        do r = uint8_t(rng() % 64); while (r == bk || r == wk || r == q);
        b.squares[bk] = BLACK_KING, b.squares[wk] = WHITE_KING, b.squares[q] = WHITE_QUEEN, b.squares[r] = WHITE_ROOK;
        if (!b.InitFromSquaresNoThrow(true) || b.whiteKingChecker != NO_SQUARE) continue;
        b.pliesLeft = 4;
        b.rootPlies = 4;
        TChessboard& c = holder.Load(b);
        ++tried;
        bool every = true, any = false;
        for (TMove m : corpus::LegalMoves(c, false)) {
            any = true;
            TChessboard child;
            corpus::PlayMoveOnCopy(c, m, child);
            TChessboard* parentless = &child;
            every &= OracleMates(*parentless, 2);
        }
        const bool want = any ? every : c.blackKingChecker != NO_SQUARE;
        EXPECT_EQ(IsEveryBlackReplyMatedInTwo(c), want) << corpus::PeerFen(c);
        mates += want;
    }
    EXPECT_GT(mates, 0);
}
