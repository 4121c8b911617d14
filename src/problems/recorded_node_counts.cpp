#include <cstring>
#include <new>

#include "problems/chess_problem.h"

std::atomic<uint64_t> AllocationFailureCount{0};

bool TChessProblem::AddRecordedPositionNodeCount(const TChessboard& position, uint32_t heur, uint32_t heurParams) {
    try {
        auto inner = m_mapNodeStats.find({int32_t(heur), heurParams});
        if (inner == m_mapNodeStats.end()) return false;
        std::array<uint8_t, 64> key;
        std::memcpy(key.data(), position.squares, 64);
        auto found = inner->second.find(key);
        if (found == inner->second.end()) return false;
        m_nCreditedNodes.fetch_add(uint64_t(found->second));
        return true;
    } catch (const std::bad_alloc&) {
        AllocationFailureCount.fetch_add(1);
        return false;
    } catch (...) {
        return false;
    }
}
