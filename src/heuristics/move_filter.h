#pragma once
// The move filter of White's moves under the special heuristics.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// Filters and orders White's moves in place and returns the new count. *pMateFlag set: a
// mate is established at the node. *pSchedulerHint: the scheduler's budget hint.
// bShallow: the node lies in the shallow range. *pDLFURerun: the node should search its
// list again without SH_DONTLETFIGUREUNBLOCK.
uint8_t FilterMovesBySpecialHeuristics(TChessboard& position, uint8_t count, TMove* moves, uint8_t* pMateFlag,
                                       uint8_t* pSchedulerHint, uint8_t bShallow, uint8_t* pDLFURerun);
