#pragma once
// How boxed in the black king is: its free squares (next to it, on the board, no black
// piece on them, not attacked by White), the same counts after a move or with a piece
// lifted, and how strongly White bears on its zone.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The free squares around the black king (the king is not lifted: a white slider's line
// ends at it). 0-8.
uint8_t CountFreeSquaresAroundBlackKing(const TChessboard& position);
// The same squares, file offset -1..1 outside and rank offset -1..1 inside, written into
// the context's free-square list from its first entry; returns their number.
uint8_t ListFreeSquaresAroundBlackKing(TChessboard& position);
// The move made on the next ply slot (White's when White is to move), then the free squares
// around the lifted black king there. 8 when the move maker prunes or refuses a Black move
// or refuses a White one (such moves then sort as the least restricting). 8 as well for a
// position without a context.
uint8_t CountFreeSquaresAroundBlackKingAfterMove(TChessboard& position, TMove move);
// With the piece on `square` lifted: CountFreeSquaresAroundSquareWithoutBlackKing(file, rank).
uint8_t CountFreeSquaresAroundSquareWithPieceLifted(TChessboard& position, int8_t file, int8_t rank,
                                                    uint8_t square);
// A white pawn stands next to the black king.
bool IsWhitePawnNextToBlackKing(const TChessboard& position);
// At least three distinct unpinned white officers bear on the king's neighbours and no
// black officer can move.
bool IsBlackKingZoneOverpowered(TChessboard& position);

// With the black king's square byte emptied: the squares around (file, rank) on the board
// that hold no black piece and that White does not attack. 0-8.
uint8_t CountFreeSquaresAroundSquareWithoutBlackKing(TChessboard& position, int8_t file, int8_t rank);
// The white piece on (file, rank) bears on the 3 x 3 zone of the black king.
bool IsWhitePieceNearBlackKingZone(const TChessboard& position, int8_t file, int8_t rank);
