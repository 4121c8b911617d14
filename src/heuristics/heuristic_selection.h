#pragma once
// Heuristic selection, relaxation and the preparation of the root moves.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// Prepares the root moves (White to move): selects the special heuristics, orders and
// filters the list in place and returns the new count; moves for which a mate is already
// established are written to pEstablished (*pEstablishedCount of them).
uint8_t PrepareRootMoves(TChessboard& root, uint8_t count, TMove* moves, TMove* pEstablished,
                         uint8_t* pEstablishedCount);
// The number of relaxation steps the heuristics in force allow.
uint8_t CountSpecialHeuristicsRelaxations(TChessboard& root);
// Relaxes the heuristics of the root one step; false when none is left.
bool TryRelaxSpecialHeuristics(TChessboard& root);
