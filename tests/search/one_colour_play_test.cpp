// One-colour play tests: the knight's covered squares against the knight's jumps, and the
// edge cases of the pawn, bishop and knight tests.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>

#include "core/board_builder.h"
#include "core/position_corpus.h"
#include "search/one_colour_play.h"
#include "search/predicate_test_util.h"

namespace {

using predicates_test::Fen;

TEST(OneColourPlay, KnightCoverEqualsItsJumpsNextToTheKing) {
    for (int k = 0; k < 64; ++k)
        for (int n = 0; n < 64; ++n) {
            if (n == k) continue;
            const int df = FileOf(uint8_t(n)) - FileOf(uint8_t(k)), dr = RankOf(uint8_t(n)) - RankOf(uint8_t(k));
            if (std::abs(df) > 3 || std::abs(dr) > 3 || std::abs(df) + std::abs(dr) > 5) continue;
            std::set<int> expected;
            for (int i = 0; i < 8; ++i) {
                const int f = FileOf(uint8_t(n)) + KnightStepFile[i], r = RankOf(uint8_t(n)) + KnightStepRank[i];
                if (!IsOnBoard(f, r)) continue;
                const int ef = f - FileOf(uint8_t(k)), er = r - RankOf(uint8_t(k));
                if ((ef || er) && std::abs(ef) <= 1 && std::abs(er) <= 1) expected.insert(MakeSquare(f, r));
            }
            const TKnightCover c = ListKingSquaresCoveredByKnight(uint8_t(n), uint8_t(k));
            std::set<int> got;
            for (int i = 0; i < c.m_nCount; ++i) got.insert(MakeSquare(c.m_aFile[i], c.m_aRank[i]));
            ASSERT_EQ(got, expected) << "knight " << n << " king " << k;
            ASSERT_EQ(int(got.size()), int(c.m_nCount));
        }
}

TEST(OneColourPlay, KnightCoverEdgeCases) {
    // Two files beside the king on its rank: above and below the king.
    TKnightCover c = ListKingSquaresCoveredByKnight(Sq("c4"), Sq("e4"));
    ASSERT_EQ(c.m_nCount, 2);
    EXPECT_EQ(MakeSquare(c.m_aFile[0], c.m_aRank[0]), Sq("e3"));
    EXPECT_EQ(MakeSquare(c.m_aFile[1], c.m_aRank[1]), Sq("e5"));
    // King on the 1st rank: only the square above, in the first place.
    c = ListKingSquaresCoveredByKnight(Sq("c1"), Sq("e1"));
    ASSERT_EQ(c.m_nCount, 1);
    EXPECT_EQ(MakeSquare(c.m_aFile[0], c.m_aRank[0]), Sq("e2"));
    EXPECT_EQ(ListKingSquaresCoveredByKnight(Sq("a1"), Sq("e5")).m_nCount, 0);
}

TEST(OneColourPlay, KnightsNeededAndSoleGuards) {
    // A knight far from the king is not needed.
    EXPECT_FALSE(AreWhiteKnightsNeededAroundBlackKing(Fen("7k/8/8/8/8/8/8/N3K3 w")));
    EXPECT_TRUE(AreWhiteKnightsNeededAroundBlackKing(Fen("7k/8/5N2/8/8/8/8/4K3 w")));
    // Both of the knight's squares (g8, h7) covered by rooks as well: not needed.
    EXPECT_FALSE(AreWhiteKnightsNeededAroundBlackKing(Fen("7k/R7/5N2/8/8/8/8/4K1R1 w")));
    EXPECT_TRUE(AreWhiteKnightsNeededAroundBlackKing(Fen("7k/8/5N2/8/8/8/8/4K1R1 w")));
    EXPECT_TRUE(AreWhiteKnightsNeededAroundBlackKing(Fen("7k/8/8/8/8/8/8/4K3 w")));  // no knight
    EXPECT_TRUE(AreWhiteKnightsSoleGuardsNearBlackKing(Fen("7k/8/5N2/8/8/8/8/4K3 w")));
    EXPECT_FALSE(AreWhiteKnightsSoleGuardsNearBlackKing(Fen("7k/8/8/8/8/8/8/N3K3 w")));
}

TEST(OneColourPlay, PawnsFitForOneColourPlay) {
    // A white pawn on the 2nd, 6th or 7th rank, not blocked by a black pawn: unfit.
    const int c = SquareColor(Sq("c2"));
    EXPECT_FALSE(AreBlackPawnsFitForOneColourPlay(Fen("7k/8/8/8/8/8/2P5/4K3 w"), c));
    EXPECT_TRUE(AreBlackPawnsFitForOneColourPlay(Fen("7k/8/8/8/8/2P5/8/4K3 w"), 1 - c));
    EXPECT_FALSE(AreBlackPawnsFitForOneColourPlay(Fen("7k/8/8/8/8/2P5/8/4K3 w"), c));
    EXPECT_TRUE(AreBlackPawnsFitForOneColourPlay(Fen("7k/8/8/8/8/8/8/4K3 w"), 0));
    // A black pawn blocked by a white piece that Black defends: unfit.
    EXPECT_TRUE(AreBlackPawnsFitForOneColourPlay(Fen("7k/8/8/3p4/3N4/8/8/4K3 w"), 1 - SquareColor(Sq("d5"))));
    EXPECT_FALSE(AreBlackPawnsFitForOneColourPlay(Fen("7k/8/8/3p4/r2N4/8/8/4K3 w"), 1 - SquareColor(Sq("d5"))));
}

TEST(OneColourPlay, BishopSeparatedFromKing) {
    // Two squares away: separated.
    EXPECT_TRUE(IsBlackBishopSeparatedFromKing(Fen("7k/8/5b2/8/8/8/8/4K3 w"), Sq("f6")));
    // Next to its king near the root: only White's attack and the colours decide.
    TChessboard near = Fen("7k/6b1/8/8/8/8/8/4K3 w");
    EXPECT_FALSE(IsBlackBishopSeparatedFromKing(near, Sq("g7")));
    TChessboard attacked = Fen("7k/6b1/8/8/8/8/8/B3K3 w");  // g7 and h8 share a colour
    EXPECT_FALSE(IsBlackBishopSeparatedFromKing(attacked, Sq("g7")));
    TChessboard other = Fen("6bk/8/8/8/8/8/8/4K1R1 w");  // g8 and h8 differ
    EXPECT_TRUE(IsBlackBishopSeparatedFromKing(other, Sq("g8")));
}

}  // namespace

namespace {

// The register key is the 64 squares while the marker stands.
std::array<uint8_t, 64> KeyOf(TChessboard& b) {
    COneColourMarker marker(b);
    std::array<uint8_t, 64> key;
    std::memcpy(key.data(), b.squares, 64);
    return key;
}

TEST(OneColourMarker, KeysOfMarkedAndOrdinaryPositionsDiffer) {
    // The marked position (mode 1) and an ordinary one with a real black bishop on the
    // marker's square (b1) must not share a key.
    TChessboard marked = Fen("7k/8/8/8/4b3/8/8/K7 w");
    marked.playFlags = 1;
    TChessboard ordinary = Fen("7k/8/8/8/4b3/8/8/Kb6 w");
    const TChessboard before = marked;
    const auto markedKey = KeyOf(marked);
    EXPECT_TRUE(predicates_test::SameRecord(marked, before));  // the marker is gone again
    EXPECT_EQ(markedKey[Sq("b1")], ONE_COLOUR_MARKER);
    EXPECT_NE(markedKey, KeyOf(ordinary));
    // Modes 1 and 2 mark different squares; mode 0 and mode 3 put no marker.
    TChessboard mode2 = marked;
    mode2.playFlags = 2;
    EXPECT_NE(KeyOf(mode2), markedKey);
    EXPECT_EQ(KeyOf(mode2)[Sq("c1")], ONE_COLOUR_MARKER);
    TChessboard plain = marked;
    plain.playFlags = 0;
    EXPECT_EQ(KeyOf(plain)[Sq("b1")], 0);
}

}  // namespace
