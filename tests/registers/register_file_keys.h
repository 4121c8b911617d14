#pragma once
// Register keys for the file tests: a distinct legal-looking position per number.
#include <cstdint>

#include "core/chessboard.h"
#include "registers/register_table.h"

// Kings on e1 and e8, white pawns on the third to fifth ranks spelling the number's bits
// and, with bBlackPawn, a black pawn on the seventh rank moving with it.
inline TChessboardRegisterItem MakeNumberedKey(uint32_t n, bool bBlackPawn = true) {
    TChessboardRegisterItem key{};
    key.m_aSquares[4] = WHITE_KING;
    key.m_aSquares[60] = BLACK_KING;
    for (int b = 0; b < 24; ++b)
        if (n >> b & 1) key.m_aSquares[16 + b] = WHITE_PAWN;
    if (bBlackPawn) key.m_aSquares[48 + n % 8] = BLACK_PAWN;
    return key;
}
