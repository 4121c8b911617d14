// The black king's zone: the flight-square map against the legal king moves, the free-square
// counts and lists, the zone measures and Black's promotion gain.
#include <gtest/gtest.h>

#include <random>

#include "core/board_builder.h"
#include "core/king_flight_squares.h"
#include "core/position_corpus.h"
#include "search/black_king_zone.h"
#include "search/black_promotion_gain.h"
#include "search/predicate_test_util.h"

namespace {

using predicates_test::Fen;
using predicates_test::SameRecord;

struct TMapCase {
    const char* fen;
    int count;
    int pair;  // -1: not written
    int row;
};

TEST(FlightSquareMap, EdgeCases) {
    const TMapCase cases[] = {
        {"8/8/R7/4k3/8/8/8/7K w", 5, -1, -1},
        {"8/8/R1p5/4k3/8/8/8/7K w", 8, -1, -1},
        {"8/8/8/4k2N/8/8/8/K7 w", 6, -1, -1},
        {"8/8/8/4k3/8/4K3/8/8 w", 5, -1, -1},
        {"8/8/8/4k3/8/3P1P2/8/K7 w", 7, -1, -1},
        {"8/8/8/3pkp2/3ppp2/8/8/K7 w", 3, -1, 1},
        {"8/8/3ppp2/4k3/3ppp2/8/8/K7 w", 2, 0, -1},
        {"8/8/3pp3/3pkp2/4pp2/8/8/K7 w", 2, 1, -1},
        {"8/8/3pp3/3pkp2/3p4/8/8/K7 w", 3, -1, 0},
    };
    for (const TMapCase& c : cases) {
        TChessboard b = Fen(c.fen);
        uint8_t pair = 7, row = 7;
        EXPECT_EQ(MapBlackKingFlightSquares(b, &pair, &row), c.count) << c.fen;
        EXPECT_EQ(pair, c.pair < 0 ? 7 : c.pair) << c.fen;
        EXPECT_EQ(row, c.row < 0 ? 7 : c.row) << c.fen;
    }
}

// Random placements with the black king off the edge and not in check, White without a
// queen and with at most two rooks, bishops and knights: the map's count equals the number
// of legal black king moves.
TEST(FlightSquareMap, EqualsLegalKingMoves) {
    std::mt19937 rng(4711);
    int compared = 0;
    while (compared < 3000) {
        TChessboard b;
        auto place = [&](uint8_t code) {
            for (;;) {
                int s = int(rng() % 64);
                if (b.squares[s]) continue;
                if ((code & KIND_MASK) == KIND_PAWN && (s < 8 || s >= 56)) continue;
                b.squares[s] = code;
                return;
            }
        };
        int bk;
        do bk = int(rng() % 64);
        while (FileOf(uint8_t(bk)) == 0 || FileOf(uint8_t(bk)) == 7 || RankOf(uint8_t(bk)) == 0 ||
               RankOf(uint8_t(bk)) == 7);
        b.squares[bk] = BLACK_KING;
        place(WHITE_KING);
        static const uint8_t kWhite[] = {WHITE_ROOK, WHITE_ROOK, WHITE_BISHOP, WHITE_BISHOP, WHITE_KNIGHT,
                                         WHITE_KNIGHT, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN};
        static const uint8_t kBlack[] = {BLACK_PAWN, BLACK_PAWN, BLACK_KNIGHT, BLACK_ROOK, BLACK_QUEEN};
        for (uint8_t code : kWhite)
            if (rng() % 2) place(code);
        for (uint8_t code : kBlack)
            if (rng() % 3 == 0) place(code);
        b.pliesLeft = 9;
        b.rootPlies = 9;
        if (!b.InitFromSquaresNoThrow(false) || b.blackKingChecker != NO_SQUARE || b.whiteKingChecker != NO_SQUARE)
            continue;
        if (!b.pieceCacheValid) continue;
        const TChessboard before = b;
        uint8_t pair = 0, row = 0;
        const int count = MapBlackKingFlightSquares(b, &pair, &row);
        ASSERT_TRUE(SameRecord(b, before));
        TChessboard blackToMove = b;
        blackToMove.pliesLeft = 8;
        int legal = 0;
        for (TMove m : corpus::LegalMoves(blackToMove, false))
            if (m.from == uint8_t(bk)) ++legal;
        ASSERT_EQ(count, legal) << corpus::PeerFen(b);
        ++compared;
    }
}

TEST(FreeSquaresAroundBlackKing, CountsAndList) {
    // A corner king has at most three neighbours.
    TChessboard corner = Fen("7k/8/8/8/8/8/8/K7 w");
    EXPECT_EQ(CountFreeSquaresAroundBlackKing(corner), 3);
    // An undefended white piece next to the king counts as free; a black piece never does.
    TChessboard undefended = Fen("8/8/8/3Nk3/4p3/8/8/K7 w");
    EXPECT_EQ(CountFreeSquaresAroundBlackKing(undefended), 5);  // e4 own pawn, f4 f6 guarded; d5 free
    // Without lifting the king, the square behind it on a rook's line counts as free.
    TChessboard behind = Fen("8/8/8/R3k3/8/8/8/K7 b");
    EXPECT_EQ(CountFreeSquaresAroundBlackKing(behind), 7);  // d5 attacked, f5 free (shadow)
    EXPECT_EQ(CountFreeSquaresAroundSquareWithoutBlackKing(behind, 4, 4), 6);  // f5 now attacked
    // The list: file offset outside, rank offset inside.
    TPositionWithContext listed(Fen("8/8/8/8/8/8/1P6/k6K b"));
    EXPECT_EQ(ListFreeSquaresAroundBlackKing(*listed), 3);
    EXPECT_EQ((*listed).context->m_FreeSquaresAroundBlackKing[0], Sq("a2"));
    EXPECT_EQ((*listed).context->m_FreeSquaresAroundBlackKing[1], Sq("b1"));
    EXPECT_EQ((*listed).context->m_FreeSquaresAroundBlackKing[2], Sq("b2"));
}

TEST(FreeSquaresAroundBlackKing, AfterMoveAndWithPieceLifted) {
    TPositionWithContext w(Fen("8/8/8/3k4/8/8/8/K6R w"));
    const TChessboard before = *w;
    EXPECT_EQ(CountFreeSquaresAroundBlackKingAfterMove(*w, TMove{Sq("h1"), Sq("h5"), 0, 0}), 6);
    EXPECT_EQ(CountFreeSquaresAroundBlackKingAfterMove(*w, TMove{Sq("h1"), Sq("h4"), 0, 0}), 5);
    EXPECT_TRUE(SameRecord(*w, before));
    // A refused Black move (the king steps into check) sorts as the least restricting.
    TPositionWithContext bl(Fen("8/8/8/3k4/8/8/8/K3R3 b"));
    EXPECT_EQ(CountFreeSquaresAroundBlackKingAfterMove(*bl, TMove{Sq("d5"), Sq("e5"), 0, 0}), 8);
    // With the rook lifted, the king's square d5 has all eight neighbours free.
    TChessboard lifted = Fen("8/8/8/3k4/8/8/8/K3R3 b");
    const TChessboard liftedBefore = lifted;
    EXPECT_EQ(CountFreeSquaresAroundSquareWithPieceLifted(lifted, 3, 4, Sq("e1")), 8);
    EXPECT_EQ(CountFreeSquaresAroundSquareWithoutBlackKing(lifted, 3, 4), 5);
    EXPECT_TRUE(SameRecord(lifted, liftedBefore));
}

TEST(BlackKingZone, PawnNextToKingAndOverpoweredZone) {
    EXPECT_TRUE(IsWhitePawnNextToBlackKing(Fen("8/8/8/3k4/4P3/8/8/K7 b")));
    EXPECT_FALSE(IsWhitePawnNextToBlackKing(Fen("8/8/8/3k4/8/4P3/8/K7 b")));
    // Rook, bishop and knight bear on the zone; Black has only king and pawns.
    TPositionWithContext boxed(Fen("6k1/5p2/8/4N3/2B5/8/8/K6R b"));
    EXPECT_TRUE(IsBlackKingZoneOverpowered(*boxed));
    TPositionWithContext knight(Fen("n5k1/5p2/8/4N3/2B5/8/8/K6R b"));
    EXPECT_FALSE(IsBlackKingZoneOverpowered(*knight));
    TPositionWithContext twoOnly(Fen("6k1/5p2/8/8/2B5/8/8/K6R b"));
    EXPECT_FALSE(IsBlackKingZoneOverpowered(*twoOnly));
}

TEST(BlackKingZone, WhitePieceNearZone) {
    struct TCase {
        const char* fen;
        const char* square;
        bool expected;
    } cases[] = {
        {"8/8/R7/4k3/8/8/8/K7 w", "a6", true},
        {"8/8/RN6/4k3/8/8/8/K7 w", "a6", false},
        {"8/8/8/4k3/8/8/8/K6N w", "h1", false},   // 3 files, 4 ranks
        {"8/8/8/4k3/8/8/7N/K7 w", "h2", false},   // 3 and 3, sum 6 > 5: no
        {"8/8/8/4k3/8/4P3/8/K7 w", "e3", true},   // the king two ranks above the pawn
        {"8/8/8/4k3/4P3/8/8/K7 w", "e4", true},   // and one rank above it
        {"8/8/8/4k3/8/8/B7/K7 w", "a2", true},
        {"8/B7/8/2p1k3/8/8/8/K7 w", "a7", false},
        {"8/8/8/4k3/8/8/1B6/K7 w", "b2", true},
        {"8/8/8/4k3/8/8/1Q6/K7 w", "b2", true},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        const uint8_t s = Sq(c.square);
        EXPECT_EQ(IsWhitePieceNearBlackKingZone(b, int8_t(FileOf(s)), int8_t(RankOf(s))), c.expected) << c.fen;
    }
}

TEST(BlackPromotionGain, BestSafePromotion) {
    TChessboard takesQueen = Fen("8/8/8/8/8/8/1p6/Q3K2k b");
    EXPECT_EQ(GetBestSafeBlackPromotionGain(takesQueen), 17);
    TChessboard coveredPush = Fen("8/8/8/8/8/8/1p6/4K1Rk b");
    EXPECT_EQ(GetBestSafeBlackPromotionGain(coveredPush), 0);
    TChessboard none = Fen("8/8/8/8/8/1p6/8/4K2k b");
    EXPECT_EQ(GetBestSafeBlackPromotionGain(none), 0);
    TChessboard push = Fen("8/8/8/8/8/8/1p6/5K1k b");
    EXPECT_EQ(GetBestSafeBlackPromotionGain(push), 8);
}

}  // namespace

namespace {

// With the king lifted, the free squares around the king's own square are its legal steps.
TEST(FreeSquaresAroundBlackKing, WithoutKingEqualsLegalKingSteps) {
    static corpus::TPositionCorpus c(6, 30, 1500, 515);
    for (TChessboard* p : c.m_vPositions) {
        TChessboard& b = *p;
        if (corpus::IsWhiteToMove(b)) continue;
        const uint8_t k = b.GetBlackKingSquare();
        int steps = 0;
        for (TMove m : corpus::LegalMoves(b, true))
            if (m.from == k && std::abs(FileOf(m.to) - FileOf(k)) <= 1) ++steps;
        const TChessboard before = b;
        ASSERT_EQ(CountFreeSquaresAroundSquareWithoutBlackKing(b, b.blackKingFile, b.blackKingRank), steps)
            << corpus::PeerFen(b);
        ASSERT_TRUE(SameRecord(b, before));
    }
}

}  // namespace
