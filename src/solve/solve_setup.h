#pragma once
// Set-up of a run from its root position.
#include <cstdint>

struct TChessboard;

// The scheduler levels a run from the root position may use: the requested number, at
// most (rootPlies - t) / 2 where t is 17 with the root's selection bit 2 and 15 without
// (none at or below t plies).
int16_t LimitSchedulerLevels(const TChessboard& root, int16_t requested);
