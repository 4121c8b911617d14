#pragma once
// The shared record from which the workers of the multithreaded root search take root
// moves. Every member below is read and changed under m_cs only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/move.h"
#include "platform/sync.h"

// The least ended-run count over per-move lists (state, start count, running count) of
// nMoves root moves: over the open moves (state negative) in list order, from 255, each
// move whose start count is below the running value sets it to its start count less its
// running count (0 at least). A list shorter than nMoves counts as 0 beyond its end.
// The caller holds the lock that guards the lists.
uint8_t FindLeastEndedRunCount(size_t nMoves, const std::vector<int8_t>& vState,
                               const std::vector<uint8_t>& vStartCount, const std::vector<uint8_t>& vRunningCount);

struct TRootMoveDistribution {
    std::vector<TMove> m_vMoves;           // the root moves to hand out
    std::vector<int8_t> m_vState;          // negative: open; else the outcome stored for the move
    std::vector<uint8_t> m_vStartCount;    // +1 when a worker takes the move, -1 when it gives it back
    std::vector<uint8_t> m_vRunningCount;  // +1 on taking, -1 when a run on it ends or it is given back
    platform::CriticalSection m_cs;

    // The least number of ended runs (start count - running count) over the open moves,
    // taken at the first open move with the smallest start count; 255 when no move is open.
    uint8_t GetLeastEndedRunCount();
};
