#include "solve/solve_setup.h"

#include <algorithm>

#include "core/chessboard.h"

int16_t LimitSchedulerLevels(const TChessboard& root, int16_t requested) {
    // Short problems gain nothing from scheduling moves between threads below the root.
    const int threshold = (root.selectionFlags & 2) ? 17 : 15;
    const int limit = root.rootPlies > threshold ? (root.rootPlies - threshold) / 2 : 0;
    return int16_t(std::min<int>(requested, limit));
}
