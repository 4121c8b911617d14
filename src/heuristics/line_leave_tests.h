#pragma once
// Tests of the heuristic set-up and move filter that the check-giving predicates build on:
// whether a piece can leave a line, and whether an en passant capture is barred by a pin.
#include <cstdint>

#include "core/chessboard.h"

// The black (white) piece on (file, rank) has a legal move whose to-square is off the line
// through (file, rank) in direction (df, dr): pins honoured, a king step only onto a
// square the other side does not attack with the king lifted (castling is never off such
// a line and is not looked at).
bool CanBlackPieceLeaveLine(TChessboard& position, int8_t file, int8_t rank, int8_t df, int8_t dr);
bool CanWhitePieceLeaveLine(TChessboard& position, int8_t file, int8_t rank, int8_t df, int8_t dr);

// With the captured pawn lifted, the black (white) pawn's en passant capture from
// (fromFile, fromRank) to (toFile, toRank) leaves the line on which it is pinned to its
// king: 1; else 0. The position is restored.
uint8_t IsBlackEnPassantCapturePinned(TChessboard& position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                      int8_t toRank, uint8_t capturedSquare);
uint8_t IsWhiteEnPassantCapturePinned(TChessboard& position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                      int8_t toRank, uint8_t capturedSquare);
