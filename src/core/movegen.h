#pragma once
// Move generation, one piece at a time. Generators write from, to and kind of each move
// into the caller's array from its first entry (the ordering byte is left alone), return
// the count and allocate nothing. A promotion is four moves with kinds 12, 8, 4, 16
// (queen, rook, bishop, knight). Moves are pseudo-legal unless said otherwise: pins and
// king safety are settled by the legality filters or the make-move. The order of the
// moves is part of the behaviour: the search tries them in list order.
#include <cstdint>

#include "core/attacks.h"
#include "core/chessboard.h"
#include "core/move.h"

// Dispatch on the code on the square: king, pawn, bishop, rook, knight; a queen gives its
// straight moves, then its diagonal moves. Anything else (an empty square, the other
// side's piece) gives 0. A white pawn while White is in check gives its legal evasions.
uint8_t GenerateWhitePieceMoves(const TChessboard& board, uint8_t square, TMove* moves);
uint8_t GenerateBlackPieceMoves(const TChessboard& board, uint8_t square, TMove* moves);

// Pushes (promotions from the 7th rank, the double step from the 2nd), then the capture
// toward file - 1 with its en passant, then toward file + 1. En passant needs a parent
// position and the matching double step as the last move. While White is in check the
// white generator returns the pawn's check evasions instead.
uint8_t GenerateWhitePawnMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves);
uint8_t GenerateBlackPawnMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves);

// Rook directions up, down, right, left; bishop directions up-right, up-left, down-right,
// down-left; each walked from the nearest square to the first piece (taken when it is the
// other side's).
uint8_t GenerateWhiteStraightSliderMoves(const TChessboard& board, uint8_t square, TMove* moves);
uint8_t GenerateBlackStraightSliderMoves(const TChessboard& board, uint8_t square, TMove* moves);
uint8_t GenerateWhiteDiagonalSliderMoves(const TChessboard& board, uint8_t square, TMove* moves);
uint8_t GenerateBlackDiagonalSliderMoves(const TChessboard& board, uint8_t square, TMove* moves);

// Knight targets by index offset -17, +15, -10, +6, -15, +17, -6, +10.
uint8_t GenerateWhiteKnightMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves);
uint8_t GenerateBlackKnightMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves);

// The moves of a white pawn standing between a white slider and the black king that
// leave the line: no push on the king's file, no capture along the king's diagonal.
uint8_t GenerateWhitePawnMovesOffBlackKingLines(const TChessboard& board, int8_t file, int8_t rank, TMove* moves);

// ---------------------------------------------------------------------------------------
// Shared by the king generators of both sides.

namespace movegen_detail {

inline void WriteMove(TMove* moves, uint8_t& n, uint8_t from, uint8_t to, uint8_t kind) {
    TMove& m = moves[n++];
    m.from = from;
    m.to = to;
    m.kind = kind;
}

// The four promotions, queen first.
inline void WritePromotions(TMove* moves, uint8_t& n, uint8_t from, uint8_t to) {
    WriteMove(moves, n, from, to, KIND_QUEEN);
    WriteMove(moves, n, from, to, KIND_ROOK);
    WriteMove(moves, n, from, to, KIND_BISHOP);
    WriteMove(moves, n, from, to, KIND_KNIGHT);
}

// King steps in the order down, down-left, down-right, up, up-left, up-right, left, right.
inline constexpr int8_t KingStepFile[8] = {0, -1, 1, 0, -1, 1, -1, 1};
inline constexpr int8_t KingStepRank[8] = {-1, -1, -1, 1, 1, 1, 0, 0};

// The king's steps onto squares without a piece of its side, then from e1 (e8), when not
// in check, castling short and long: the rook on its square, the squares between empty,
// king and rook on these squares also in the root position and untouched by every move of
// the line, and the king's crossing and arrival squares not attacked.
template <bool White>
uint8_t GenerateKingMoves(const TChessboard& b, int8_t file, int8_t rank, TMove* moves);

}  // namespace movegen_detail
