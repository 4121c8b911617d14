#pragma once
// The per-thread moves log of the logging searches.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// A move made on the position (the child); bLegal false for a reply the move maker pruned.
void WriteMoveToMovesLog(TChessboard& child, TMove move, bool bLegal);
// The result of the node.
void WriteResultToMovesLog(TChessboard& node, int8_t result);
// A line of text for the node.
void WriteTextToMovesLog(TChessboard& node, const char* szText);
