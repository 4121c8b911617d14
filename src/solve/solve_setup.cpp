#include <algorithm>

#include "core/chessboard.h"

int16_t TChessboard::LimitSchedulerLevels(int16_t requested) const {
    // Short problems gain nothing from scheduling moves between threads below the root.
    const int threshold = (selectionFlags & 2) ? 17 : 15;
    const int limit = rootPlies > threshold ? (rootPlies - threshold) / 2 : 0;
    return int16_t(std::min<int>(requested, limit));
}
