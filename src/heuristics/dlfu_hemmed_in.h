#pragma once
// The blocked tests of the DLFU figures: whether a black queen, rook or bishop cannot leave
// its blockade.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Scratch record of the deeper blocked tests (callers pass it cleared).
struct TDLFUScratch {
    uint8_t m_aSquares[8];
    uint8_t m_nCount;
};

bool IsBlackQueenHemmedIn(TChessboard& position, int8_t file, int8_t rank, CSmallSquareSet& visited,
                          TDLFUScratch& scratch);
bool IsBlackRookHemmedIn(TChessboard& position, int8_t file, int8_t rank, CSmallSquareSet& visited,
                         TDLFUScratch& scratch);
bool IsBlackBishopHemmedInBeyondNeighbours(TChessboard& position, int8_t file, int8_t rank, CSmallSquareSet& visited,
                                           TDLFUScratch& scratch, uint8_t flag);
