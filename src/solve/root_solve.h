#pragma once
// The root solve of an engine run: the single-thread root solve (with the moves log when
// the setting asks for it) or, with more than one thread, the multithreaded one.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// Result: above 0 mate, 0 none, -N a proposal of N threads, 127 a required heuristic is
// missing.
int8_t SolveProblemRoot(TChessboard& root, uint16_t nPlies, CMoveVector& keys, bool bProposalAllowed);
