#pragma once
// Whole move lists of one side for the searches and the position analyses: every piece of
// the side in square order, or the check evasions when the side is in check.
#include <cstdint>

#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"

// Room for any move list of one side (counts are bytes).
inline constexpr int ANALYSIS_MOVES = 256;

inline uint8_t GenerateWhiteMovesForAnalysis(const TChessboard& b, TMove* moves) {
    if (b.whiteKingChecker != NO_SQUARE) return GenerateWhiteCheckEvasions(b, moves);
    uint8_t n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.squares[sq] & COLOR_WHITE) n = uint8_t(n + GenerateWhitePieceMoves(b, uint8_t(sq), moves + n));
    return n;
}

// With bPass, the black king's pass (its square to itself) follows the piece moves in
// one-colour play.
inline uint8_t GenerateBlackMovesForAnalysis(const TChessboard& b, TMove* moves, bool bPass = true) {
    if (b.blackKingChecker != NO_SQUARE) return GenerateBlackCheckEvasions(b, moves);
    uint8_t n = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (b.squares[sq] & COLOR_BLACK) n = uint8_t(n + GenerateBlackPieceMoves(b, uint8_t(sq), moves + n));
    if (bPass && (b.playFlags & PLAY_ONE_COLOR_MASK)) {
        const uint8_t k = b.GetBlackKingSquare();
        moves[n++] = TMove{k, k, 0, 0};
    }
    return n;
}

// Black's move in the search on a copy; the pass goes through the null move.
inline uint8_t MakeBlackMoveForAnalysis(TChessboard& copy, TMove& move, bool bKnownLegal) {
    if (move.from == move.to) return copy.MakeBlackNullMove() ? MOVE_MADE : MOVE_REFUSED;
    return MakeBlackMove(copy, move, bKnownLegal);
}
