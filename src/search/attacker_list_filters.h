#pragma once
// Filters of attacker lists (one-byte entries: square plus marks).
#include <cstdint>

#include "core/chessboard.h"

// Keeps only the entries whose square holds a white rook (a queen is dropped too), in
// their order; *pCount is updated.
void KeepOnlyWhiteRookSquares(const TChessboard& position, uint8_t* list, uint8_t* pCount);
