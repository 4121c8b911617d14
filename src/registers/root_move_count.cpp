// The query by which root workers wait for other runs on the open root moves to end.
#include "parallel/root_move_distribution.h"

uint8_t TRootMoveDistribution::GetLeastEndedRunCount() {
    platform::CCriticalSectionScope scope(m_cs);
    uint8_t v = 255;
    for (size_t i = 0; i < m_vMoves.size(); ++i) {
        if (m_vState[i] >= 0) continue;
        // The comparison takes the start count alone, the stored value is the difference:
        // among moves with equal start counts only the first sets it.
        if (m_vStartCount[i] < v) v = uint8_t(m_vStartCount[i] - m_vRunningCount[i]);
    }
    return v;
}
