// Without heuristics a prune (255) of Black's move and a refusal of White's move are
// proofs: no mate is lost. Checked against brute-force mate searches on random endings
// made to reach the material rules (bare kings, knights, single minor pieces).
#include <gtest/gtest.h>

#include <random>

#include "core/legal_move_oracle.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "core/random_mate_positions.h"
#include "parallel/position_with_context.h"

namespace {

const std::vector<std::vector<uint8_t>> kMaterials = {
    {WHITE_KNIGHT, WHITE_KNIGHT, WHITE_BISHOP, BLACK_ROOK},
    {WHITE_KNIGHT, WHITE_KNIGHT, WHITE_PAWN, BLACK_QUEEN},
    {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_ROOK, BLACK_KNIGHT},
    {WHITE_KNIGHT, WHITE_BISHOP, BLACK_ROOK},
    {WHITE_BISHOP, WHITE_PAWN, BLACK_ROOK},
    {WHITE_KNIGHT, BLACK_ROOK, BLACK_PAWN},
    {WHITE_BISHOP, BLACK_QUEEN, BLACK_PAWN},
    {WHITE_PAWN, WHITE_BISHOP, BLACK_KNIGHT},
    {WHITE_KNIGHT, WHITE_KNIGHT},
    {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_KNIGHT},
};

TEST(MakeMoveExactness, BlackPrunesWithoutHeuristicsLoseNoMate) {
    TPositionWithContext bOwner;
    TChessboard& b = *bOwner;
    b.Heur = 0;
    std::mt19937 rng(31);
    int pruned = 0;
    for (int n = 0; n < 20000; ++n) {
        if (!DrawMaterialPosition(b, rng, kMaterials[n % kMaterials.size()], false, 4)) continue;
        b.stateFlags |= (n & 1) ? STATE_MATERIAL_PROBED : 0;
        TMove moves[256];
        for (int sq = 0; sq < 64; ++sq) {
            if (!(b.squares[sq] & COLOR_BLACK)) continue;
            uint8_t count = GenerateBlackPieceMoves(b, uint8_t(sq), moves);
            for (uint8_t i = 0; i < count; ++i) {
                TChessboard* child = CopyToNextPlySlot(b);
                TMove m = moves[i];
                if (MakeBlackMove(*child, m, false) != MOVE_PRUNED) continue;
                ++pruned;
                TChessboard* played = CopyToNextPlySlot(b);
                m = moves[i];
                ASSERT_EQ(PlayBlackMove(*played, m, false), MOVE_MADE);
                ASSERT_FALSE(OracleMates(*played, 2)) << b.GetFEN(false) << " " << int(m.from) << "-" << int(m.to);
            }
        }
    }
    EXPECT_GT(pruned, 50);
}

// White's captures that leave knights or bishops against the bare king.
const std::vector<std::vector<uint8_t>> kCaptureMaterials = {
    {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_ROOK},
    {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_KNIGHT},
    {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_PAWN},
    {WHITE_BISHOP, BLACK_KNIGHT},
    {WHITE_BISHOP, WHITE_BISHOP, BLACK_ROOK},
    {WHITE_KNIGHT, WHITE_KNIGHT, BLACK_QUEEN, BLACK_ROOK},
};

TEST(MakeMoveExactness, WhiteRefusalsWithoutHeuristicsLoseNoMate) {
    TPositionWithContext bOwner;
    TChessboard& b = *bOwner;
    std::mt19937 rng(37);
    int refused = 0;
    for (int n = 0; n < 20000; ++n) {
        if (!DrawMaterialPosition(b, rng, kCaptureMaterials[n % kCaptureMaterials.size()], true, 5)) continue;
        TMove moves[256];
        for (int sq = 0; sq < 64; ++sq) {
            if (!(b.squares[sq] & COLOR_WHITE)) continue;
            uint8_t count = GenerateWhitePieceMoves(b, uint8_t(sq), moves);
            for (uint8_t i = 0; i < count; ++i) {
                TChessboard* child = CopyToNextPlySlot(b);
                TMove m = moves[i];
                if (MakeWhiteMove(*child, m) != MOVE_REFUSED) continue;
                TChessboard* played = CopyToNextPlySlot(b);
                m = moves[i];
                if (PlayWhiteMove(*played, m) == MOVE_REFUSED) continue;  // illegal anyway
                ++refused;
                // After the refused move every Black reply must leave White without a mate
                // in one more move, or Black has a reply at all.
                bool reply = false, allMated = true;
                ForEachLegalMove(*played, [&](TChessboard& d, TMove) {
                    reply = true;
                    allMated = OracleMates(d, 1);
                    return !allMated;
                });
                ASSERT_FALSE(reply ? allMated : played->blackKingChecker != NO_SQUARE)
                    << b.GetFEN(false) << " " << int(moves[i].from) << "-" << int(moves[i].to);
            }
        }
    }
    EXPECT_GT(refused, 100);
}

}  // namespace
