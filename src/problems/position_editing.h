#pragma once
// Whole-board operations of the problem editor and the tools: the initial position, the
// left-right mirror, the square mirror and the position-type code of a position with a
// pawn on its promotion square.
#include <cstdint>

#include "core/chessboard.h"

// Writes the initial array onto an empty record (ranks 3-6 are not touched; nothing is
// derived).
void SetInitialPosition(TChessboard& position);
// Swaps the files a-h, derives the record and mirrors the problem's square data; true
// when, before, neither side had king and rook in a castling setting.
bool MirrorFiles(TChessboard& position);

// The square with its file mirrored (a <-> h); 255 stays 255.
inline constexpr uint8_t MirrorSquareFile(uint8_t square) {
    return square == NO_SQUARE ? NO_SQUARE : uint8_t((square & 0xF8) + 7 - (square & 7));
}

// The position-type code (hexadecimal digits, doubled) of a position with exactly one pawn
// on its promotion square: 1-5 per white queen, rook, bishop, knight, pawn, B when that
// pawn is white, 6-10 per black piece, C when it is black. Recounts the position's piece
// counters. Throws ChessException "White pawn cannot be located on first line", "Black
// pawn cannot be located on 8th line", "Improper number of pawns on promotion square" or
// "Improper number of kings".
uint64_t GetPromotionSquarePositionTypeCode(TChessboard& position);
