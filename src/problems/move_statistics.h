#pragma once
// Per-move search statistics: a recorder created after a move is made appends the growth
// of the problem's node counter and the elapsed ticks when it is deleted.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/move.h"

class TChessProblem;

// Search statistics of one examined move.
struct TMoveStatistics {
    TMove move;
    uint64_t nodes;         // growth of the problem's node counter
    uint32_t milliseconds;  // elapsed ticks
    uint8_t mark;
};

struct CMoveStatisticsVector {
    std::vector<TMoveStatistics> m_vEntries;
    bool m_bUnique = false;  // an equal move is recorded once
};

// Created after a move is made; its deleter records the move's statistics (unless
// discard is set) and frees it.
class CMoveStatisticsRecorder {
public:
    CMoveStatisticsRecorder(TMove move, TChessProblem* pProblem, CMoveStatisticsVector* pTarget);

    TMove m_Move;
    TChessProblem* m_pProblem;
    CMoveStatisticsVector* m_pTarget;
    uint64_t m_nNodesAtStart;
    uint32_t m_nTicksAtStart;
    uint8_t mark = 0;       // the owner may set it to 1
    bool discard = false;   // set when the move was pruned or its result is not definite
};

struct CMoveStatisticsRecorderDeleter {
    void operator()(CMoveStatisticsRecorder* pRecorder) const;
};
using CMoveStatisticsRecorderPtr = std::unique_ptr<CMoveStatisticsRecorder, CMoveStatisticsRecorderDeleter>;
