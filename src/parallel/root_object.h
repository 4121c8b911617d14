#pragma once
// The root of a problem solved with several threads and the record of one root worker.
#include <cstdint>
#include <vector>

#include "core/chessboard.h"
#include "core/move.h"
#include "platform/sync.h"

struct TRootThreadParam;

// The root position with the shared tables through which the root workers divide the
// root moves. The position is the first member, so the object serves wherever the
// problem's root position is expected.
struct TMultithreadedRoot {
    TChessboard m_Root;
    int16_t m_nCoreCount = 0;
    int16_t m_nThreadCount = 0;
    CMoveVector m_vRootMoves;
    // Per root move: result (-2 not analysed, -1 doubtful, 0 no mate, 1 key), workers on it
    // now, times a worker took it (its heuristic level).
    std::vector<int8_t> m_vResults;
    std::vector<uint8_t> m_vActiveThreads;
    std::vector<uint8_t> m_vStartedPasses;
    std::vector<TRootThreadParam*> m_vThreads;
    std::vector<uint8_t> m_vSpare;
    uint64_t m_nCounter = 0;
    uint64_t m_nRootMoveCount = 0;
    // Guards the root move list and the three per-move lists while workers run.
    platform::CriticalSection m_Lock{64000};
    int16_t m_nPreviousThreadCount = 0;

    // A root with its own search context (owner and root: the root position) and the
    // physical core count.
    TMultithreadedRoot();
    ~TMultithreadedRoot();
    TMultithreadedRoot(const TMultithreadedRoot&) = delete;
    TMultithreadedRoot& operator=(const TMultithreadedRoot&) = delete;

    // Under the lock: over the undecided moves, the least started-pass count lowered by the
    // move's active threads (255 when no move is undecided).
    uint8_t GetLowestCompletedPass();
    void SetThreadCount(int16_t n);
};

// One root worker: its own copy of the root position with a cloned search context.
struct TRootThreadParam {
    TChessboard* m_pPosition = nullptr;
    TMultithreadedRoot* m_pRoot = nullptr;
    int16_t m_nThreadIndex = 0;
    int32_t m_nResult = 0;  // 0 running, 1 found a key, 2 ended without one
    CMoveVector m_vKeys;

    explicit TRootThreadParam(TMultithreadedRoot* pRoot);
    ~TRootThreadParam();
    TRootThreadParam(const TRootThreadParam&) = delete;
    TRootThreadParam& operator=(const TRootThreadParam&) = delete;
};
