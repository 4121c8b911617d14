#pragma once
// Material that a side can win at once, and tests about the move that led to a position.
// None of them makes a move except GetLossOfBlackKingEdgeCapture (on the next ply slot);
// each leaves the position as it found it.
#include <cstdint>

#include "core/chessboard.h"

// The material the side to move wins at once: 9 for a safe promotion or a queen, 5 a rook,
// 3 a bishop or knight, 1 a pawn, else 0. The first class that succeeds decides.
uint8_t GetImmediateGainOfSideToMove(TChessboard& position);

// The piece that made the last move (not a capture) can be won by the side to move.
bool IsLastMovedPieceEnPrise(TChessboard& position);
// White, to move, wins the black piece that has just moved.
bool CanWhiteWinLastMovedPiece(const TChessboard& position);
// Black, to move, wins the white piece that has just moved (a capture does not count).
bool CanBlackWinLastMovedPiece(TChessboard& position);
// Black's last move pinned a white piece to its king: 0 no, 1 White can hold it, 2 in danger.
uint8_t DoesLastBlackMovePinWhitePiece(TChessboard& position);
// White is in check by the black queen for the third time running, the same queen each time.
bool IsBlackQueenCheckingRepeatedly(const TChessboard& position);
// Black king h7, white queen f7, pawn g7 with the white king near (or the a-file mirror).
bool IsQueenAndPawnMateNetOnSeventh(const TChessboard& position);

// Black, to move after White's move, can win this much (exchange values): on the moved
// piece or on a lone white queen or rook (whose square the search context then keeps in
// m_chThreatenedHeavySquare; 255 otherwise). `tie` turns an even exchange on a minor piece
// into a gain of one less than its value.
uint8_t GetBlackGainAgainstLastWhiteMove(TChessboard& position, uint8_t tie);
// Black wins White's only queen (9) or, without queens, only rook (5); 0 otherwise.
uint8_t GetWinnableWhiteQueenOrRookValue(TChessboard& position);
// The black king taking on the edge square leaves a black piece hanging: its value, else 0.
uint8_t GetLossOfBlackKingEdgeCapture(TChessboard& position, int8_t file, int8_t rank);
// After a black king move from inside onto the edge: the largest value of a black piece
// near its old square that is now attacked and undefended; 0 otherwise.
uint8_t GetValueLeftHangingByKingMove(const TChessboard& position);
