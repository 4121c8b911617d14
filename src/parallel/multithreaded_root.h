#pragma once
// The root solve with several worker threads.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// Solves the root (White to move) with the problem's thread count; the result as the
// single-thread root solve's, including a proposal -N of another thread count.
int8_t SolveRootMultithreaded(TChessboard& root, uint16_t nPlies, CMoveVector* pResults, bool bProposalAllowed);
// The same writing the moves log.
int8_t SolveRootMultithreadedWithLog(TChessboard& root, uint16_t nPlies, CMoveVector* pResults,
                                     bool bProposalAllowed);
