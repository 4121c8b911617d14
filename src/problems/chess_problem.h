#pragma once
// The record of one chess problem and the live state of its analysis. One record is
// shared by the GUI thread, the solve thread and every search thread of a run.
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "core/chessboard.h"
#include "core/move.h"

// Allocation failures met by lookups that must not fail the search; never reset.
extern std::atomic<uint64_t> AllocationFailureCount;

class TChessProblem {
public:
    // Node counts recorded per position: keyed by (Heur, HeurParams), then by the 64 squares.
    using TPositionNodeCounts = std::map<std::array<uint8_t, 64>, int64_t>;
    using TNodeStatsMap = std::map<std::pair<int32_t, uint32_t>, TPositionNodeCounts>;

    uint8_t m_chType = 1;          // 1 "#", 2 "s#", 4 no stipulation
    uint32_t m_nId = 0;
    uint16_t m_nPlies = 3;         // #n: 2n-1, s#n: 2n+1
    TChessboard* m_pRootBoard = nullptr;
    TChessboard* m_pShownBoard = nullptr;

    // The key-move list of the run (a slot of LiveSolutionsPool), or null.
    TMoveList* m_pLiveSolutions = nullptr;

    std::atomic<uint64_t> m_nNodes{0};          // positions examined in the run
    std::atomic<uint64_t> m_nCreditedNodes{0};  // recorded counts credited for register answers
    TNodeStatsMap m_mapNodeStats;

    uint8_t m_bBlackDefenceRun = 0;  // a reached position, Black to move, is analysed
    uint8_t m_bWhiteSearchRun = 0;   // a reached position, White to move, is solved

    // Solving started from a position reached in the game line: the root keeps the moves
    // played before it as its parent chain.
    bool IsGameLineStart() const { return m_bWhiteSearchRun || m_bBlackDefenceRun; }

    // When the position was recorded under (heur, heurParams), adds its recorded count to
    // m_nCreditedNodes and returns true. Reads the map without a lock: it must not change
    // while searches run.
    bool AddRecordedPositionNodeCount(const TChessboard& position, uint32_t heur, uint32_t heurParams);
};
