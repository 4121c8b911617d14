#pragma once
// The node test of the special heuristics at a position reached by a Black move.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// White to move after a Black move (pReply: the list entry of that move, or null):
// 0 search on, 1 mate doubtful, 2 mate impossible, -1 no verdict yet.
int8_t IsMateDoubtfulByHeuristics(TChessboard& position, TMove* pReply);
// The same, also writing the deciding reason to the search data.
int8_t IsMateDoubtfulByHeuristicsLog(TChessboard& position, TMove* pReply);
