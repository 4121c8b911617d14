#include <gtest/gtest.h>

#include "board_builder.h"
#include "core/endgame_probes.h"

namespace {

TChessboard Position(std::initializer_list<std::pair<const char*, uint8_t>> pieces) {
    TChessboard b = BoardWith(pieces);
    b.InitFromSquares(true);
    return b;
}

}  // namespace

TEST(EndgameProbes, KingAndPawnAgainstKing) {
    struct {
        const char *white, *pawn, *black;
        bool drawn;
    } cases[] = {
        {"e1", "e4", "e5", true},   // the black king right in front of the pawn
        {"f6", "e4", "d6", false},  // the white king in front of its pawn
        {"h1", "a3", "b5", true},   // rook pawn, black king in front on the next file
        {"h1", "a3", "c5", false},  // not recognised
        {"e1", "e2", "e4", false},  // pawn still on its second rank
        {"e1", "e6", "e7", true},   // blocked directly
        {"e1", "e6", "d8", false},  // pawn too far advanced for the opposition rules
    };
    for (const auto& c : cases) {
        TChessboard b = Position({{c.white, WHITE_KING}, {c.pawn, WHITE_PAWN}, {c.black, BLACK_KING}});
        EXPECT_EQ(IsKPvKDrawn(b), c.drawn) << c.white << ' ' << c.pawn << ' ' << c.black;
    }
}

TEST(EndgameProbes, WrongRookPawnWithBishop) {
    TChessboard light = Position({{"e1", WHITE_KING}, {"h5", WHITE_PAWN}, {"d1", WHITE_BISHOP}, {"g8", BLACK_KING}});
    EXPECT_TRUE(IsKBPvKDrawn(light));
    TChessboard dark = Position({{"e1", WHITE_KING}, {"h5", WHITE_PAWN}, {"c1", WHITE_BISHOP}, {"g8", BLACK_KING}});
    EXPECT_FALSE(IsKBPvKDrawn(dark));
    // The black king far from the corner: drawn only when it is clearly nearer to g7.
    TChessboard race = Position({{"a1", WHITE_KING}, {"h3", WHITE_PAWN}, {"d1", WHITE_BISHOP}, {"g5", BLACK_KING}});
    EXPECT_TRUE(IsKBPvKDrawn(race));
    TChessboard lost = Position({{"g6", WHITE_KING}, {"h3", WHITE_PAWN}, {"d1", WHITE_BISHOP}, {"g4", BLACK_KING}});
    EXPECT_FALSE(IsKBPvKDrawn(lost));
}

TEST(EndgameProbes, WhitePawnCaptures) {
    TChessboard b = Position({{"e1", WHITE_KING}, {"e5", WHITE_PAWN}, {"d5", BLACK_PAWN}, {"h8", BLACK_KING}});
    b.lastMove = {Sq("d7"), Sq("d5"), 0, 0};
    EXPECT_TRUE(CanWhitePawnCapture(b));
    b.lastMove = {Sq("d6"), Sq("d5"), 0, 0};
    EXPECT_FALSE(CanWhitePawnCapture(b));
    b.squares[Sq("f6")] = BLACK_KNIGHT;
    EXPECT_TRUE(CanWhitePawnCapture(b));
    // A pawn on the a-file looks only to the b-file.
    TChessboard edge = Position({{"e1", WHITE_KING}, {"a4", WHITE_PAWN}, {"h5", BLACK_PAWN}, {"h8", BLACK_KING}});
    EXPECT_FALSE(CanWhitePawnCapture(edge));
}

TEST(EndgameProbes, BlackPawnsReachingTheFileBesideTheRookPawn) {
    // White: a-pawn on a3 and nothing to spare; black pawns on b5 and b6 are on the b-file.
    TChessboard b = Position({{"e1", WHITE_KING}, {"a3", WHITE_PAWN}, {"b5", BLACK_PAWN}, {"b6", BLACK_PAWN},
                              {"h8", BLACK_KING}});
    EXPECT_TRUE(CanBlackPawnsReachFileBesideRookPawn(b, Sq("a3")));
    // Pawns on d6 and c7 need captures that White's material does not allow.
    TChessboard far = Position({{"e1", WHITE_KING}, {"a3", WHITE_PAWN}, {"d6", BLACK_PAWN}, {"c7", BLACK_PAWN},
                                {"h8", BLACK_KING}});
    EXPECT_FALSE(CanBlackPawnsReachFileBesideRookPawn(far, Sq("a3")));
    // With white men to spare for the captures, they can.
    TChessboard spare = Position({{"e1", WHITE_KING}, {"a3", WHITE_PAWN}, {"d6", BLACK_PAWN}, {"c7", BLACK_PAWN},
                                  {"h8", BLACK_KING}, {"g2", WHITE_PAWN}, {"h2", WHITE_PAWN}, {"f2", WHITE_KNIGHT},
                                  {"f1", WHITE_BISHOP}});
    EXPECT_TRUE(CanBlackPawnsReachFileBesideRookPawn(spare, Sq("a3")));
}
