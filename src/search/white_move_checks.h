#pragma once
// Tests of one White move, decided without making it on a ply slot: does it check, does it
// pin a black piece against a given Black move, and which king steps open a white line onto
// a square. The position is unchanged on return.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The White move checks the black king (directly or by discovery; castling by the rook).
uint8_t DoesWhiteMoveGiveCheck(TChessboard& position, TMove move);
// The white pawn's en passant capture checks the black king (from its new square, or by a
// line opened through its from-square or the captured pawn's square).
uint8_t DoesWhiteEnPassantGiveCheck(TChessboard& position, TMove move);
// After the move, the black piece on a is pinned to its king and its move from a to b
// leaves the pin line.
uint8_t DoesWhiteMovePinBlackPiece(TChessboard& position, TMove move, uint8_t a, uint8_t b);
// The white king steps (file offset outside, rank offset inside) off the line from the
// square S = (file, rank) through the king, when a white slider of that line stands beyond
// the king: each step onto a square holding no white piece and not attacked by Black (the
// king lifted). Written from list[0]; returns their number (ordering bytes 0).
uint8_t ListWhiteKingMovesDiscoveringAttack(TChessboard& position, int8_t file, int8_t rank, TMove* list);
