#pragma once
// What the search shows of itself: the progress callback and the console pass line, the
// main variant of a searched position, and the square-byte test of the board painting.
#include <cstdint>
#include <string>
#include <vector>

#include "core/move.h"

struct TChessboard;

// (position, no key): the search is at that position; (no position, key): the search
// identified by the key (its search context) has ended.
using TProgressCallback = void (*)(TChessboard* pPosition, void* pKey);
// The process-wide callback (null: none); the searches read it at their progress ticks.
TProgressCallback GetProgressCallback();
void SetProgressCallback(TProgressCallback pfnCallback);

// The pass line of the position: "Pass <pass>[SH:<heur>h][,TR:<items>(<own>)], <moves>
// <percent>% <positions>" followed by thirteen blanks and a carriage return. Writes at
// most nSize bytes including the terminating zero.
void FormatProgressLine(const TChessboard& position, char* buffer, size_t nSize);
// The console progress callback: the pass line of the position on the standard error
// stream (standard output carries results only; the console program installs the callback
// only when the error stream is a terminal). Without a position it prints nothing.
void PrintProgressLine(TChessboard* pPosition, void* pKey);

// One move of the main variant of a searched position.
struct TMainVariantRecord {
    TMove m_Move;
    std::string m_sText;
    uint16_t m_nMoveNumber;  // plies remaining before the move
    uint16_t m_nDepth;       // plies at the root - plies remaining after the move
    uint16_t m_nThreadIndex;
    uint8_t m_aSquares[64];  // the position after the move
    uint64_t m_aReserved[2] = {0, 0};
};
// The process-wide main variant that the window draws.
extern std::vector<TMainVariantRecord> MainVariant;
// Fills MainVariant with the line that leads to the position; returns 0, or the position's
// Heur when it is a root without parent (the list is then empty).
uint32_t CollectMainVariant(const TChessboard& position);

// A square byte the board painting understands: empty, a piece of one colour, or the
// marked black pawn 0xA2.
bool IsValidSquareContent(uint8_t chSquare);
