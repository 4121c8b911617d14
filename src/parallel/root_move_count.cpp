// The query by which root workers wait for other runs on the open root moves to end.
#include "parallel/root_move_distribution.h"

uint8_t TRootMoveDistribution::GetLeastEndedRunCount() {
    platform::CCriticalSectionScope scope(m_cs);
    return FindLeastEndedRunCount(m_vMoves.size(), m_vState, m_vStartCount, m_vRunningCount);
}
