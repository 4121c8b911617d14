#include "parallel/root_move_distribution.h"

uint8_t FindLeastEndedRunCount(size_t nMoves, const std::vector<int8_t>& vState,
                               const std::vector<uint8_t>& vStartCount, const std::vector<uint8_t>& vRunningCount)
{
    int nLeast = 255;
    for (size_t i = 0; i < nMoves && i < vState.size(); ++i) {
        if (vState[i] >= 0)
            continue;
        const int nStarted = i < vStartCount.size() ? vStartCount[i] : 0;
        const int nRunning = i < vRunningCount.size() ? vRunningCount[i] : 0;
        // The comparison takes the start count alone, the stored value is the difference:
        // among moves with equal start counts only the first sets it.
        if (nStarted < nLeast)
            nLeast = nStarted > nRunning ? nStarted - nRunning : 0;
    }
    return uint8_t(nLeast);
}
