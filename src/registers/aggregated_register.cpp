// The temporary register of a problem: the own table plus one sub-register per state of
// the special heuristics.
#include <cstdio>
#include <new>

#include "core/chess_exception.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "problems/settings.h"
#include "registers/temporary_register.h"

TAggregatedTemporaryChessboardRegister::TAggregatedTemporaryChessboardRegister(TChessProblem* pProblem)
    : m_LogSection(0), m_SubregisterInsertSection(0), m_pProblem(pProblem) {
    m_bAggregated = true;
    m_nLastCleanupTick = platform::GetTickCount64() - 100;
}

TAggregatedTemporaryChessboardRegister::~TAggregatedTemporaryChessboardRegister() { Clear(0, true); }

uint32_t TAggregatedTemporaryChessboardRegister::GetItemCount() const {
    return m_nItemCount.load(std::memory_order_relaxed) + m_nSubregisterItemTotal.load(std::memory_order_relaxed) +
           m_nTableItemCount.load(std::memory_order_relaxed);
}

void TAggregatedTemporaryChessboardRegister::AppendRegisterLog(const char* szText, int nParam1, int nParam2) {
    if (!g_Settings.RegisterInfoLog) return;
    platform::CCriticalSectionScope scope(m_LogSection);
    FILE* pFile = platform::OpenFile(platform::BuildPath(L"registerInfo.log"), "at");
    if (!pFile) return;
    std::fprintf(pFile, "%s, msg params: %d, %d\n", szText, nParam1, nParam2);
    std::fprintf(pFile, "\t\t\tElementsIn= %d, DoubtfulElementsIn=%d\n", int(m_nItemCount.load()),
                 int(m_nSubregisterItemTotal.load()));
    std::fclose(pFile);
}

void TAggregatedTemporaryChessboardRegister::Resize(uint32_t nBuckets, bool bRehash) {
    m_nBucketCountSetting = nBuckets;
    ResizeTable(nBuckets, bRehash);
    uint32_t nTotal = 0;
    for (auto& [nKey, pSub] : m_mapSubregisters) {
        pSub->ResizeTable(nBuckets, bRehash);
        nTotal += pSub->GetItemCount();
    }
    m_nSubregisterItemTotal = nTotal;
}

void TAggregatedTemporaryChessboardRegister::Clear(int8_t chWhat, bool bQuiet) {
    CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
    if (chWhat >= 0) TTemporaryChessboardRegister<0>::Clear(chWhat > 0, nullptr, bQuiet);
    if (chWhat <= 0) {
        for (auto& [nKey, pSub] : m_mapSubregisters) {
            pSub->Clear(false, &m_nSubregisterItemTotal, bQuiet);
            (void)nKey;
        }
        m_mapSubregisters.clear();
        m_nSubregisterItemTotal = 0;
    }
}

namespace {

// An answer the own table does not know becomes doubtful where the sub-register of the
// heuristic options knows the position as no mate.
uint8_t AnswerWithSubregister(const TAggregatedTemporaryChessboardRegister::TSubregisterMap& subregisters,
                              uint8_t chAnswer, uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHash,
                              uint32_t nHeur, uint32_t nHeurParams) {
    if (chAnswer != REGISTER_UNKNOWN || subregisters.empty()) return chAnswer;
    auto it = subregisters.find(MakeHeuristicKey(nHeur, nHeurParams));
    if (it == subregisters.end()) return chAnswer;
    return it->second->FindNoMate(nPlies, key, nHash) == REGISTER_NO_MATE ? REGISTER_DOUBTFUL : REGISTER_UNKNOWN;
}

}  // namespace

uint8_t TAggregatedTemporaryChessboardRegister::Find(uint16_t nPlies, const TChessboardRegisterItem& key,
                                                     uint32_t nHeur, uint32_t nHeurParams) const {
    CRwSpinLockSharedGuard guard(&m_RegisterLock);
    uint32_t nHash = ComputePositionHash(key);
    uint8_t chAnswer = TTemporaryChessboardRegister<0>::Find(nPlies, key, nHash);
    return AnswerWithSubregister(m_mapSubregisters, chAnswer, nPlies, key, nHash, nHeur, nHeurParams);
}

uint8_t TAggregatedTemporaryChessboardRegister::FindWithLongerMates(uint16_t nPlies, uint16_t nMinPlies,
                                                                    const TChessboardRegisterItem& key, uint32_t nHeur,
                                                                    uint32_t nHeurParams) const {
    CRwSpinLockSharedGuard guard(&m_RegisterLock);
    uint32_t nHash = ComputePositionHash(key);
    uint8_t chAnswer = TTemporaryChessboardRegister<0>::FindWithLongerMates(nPlies, nMinPlies, key, nHash);
    return AnswerWithSubregister(m_mapSubregisters, chAnswer, nPlies, key, nHash, nHeur, nHeurParams);
}

uint8_t TAggregatedTemporaryChessboardRegister::FindInSubregister(uint16_t nPlies, uint16_t nMinPlies,
                                                                  const TChessboardRegisterItem& key, uint32_t nHeur,
                                                                  uint32_t nHeurParams) const {
    CRwSpinLockSharedGuard guard(&m_RegisterLock);
    auto it = m_mapSubregisters.find(MakeHeuristicKey(nHeur, nHeurParams));
    if (it == m_mapSubregisters.end()) return REGISTER_DOUBTFUL;
    uint8_t chAnswer = it->second->FindAtLeast(nPlies, nMinPlies, key, ComputePositionHash(key));
    return chAnswer == REGISTER_UNKNOWN ? REGISTER_DOUBTFUL : chAnswer;
}

int16_t TAggregatedTemporaryChessboardRegister::FindLeastMateDepth(uint16_t nPlies, const TChessboardRegisterItem& key,
                                                                   uint32_t nHeur, uint32_t nHeurParams) const {
    uint8_t chAnswer = Find(nPlies, key, nHeur, nHeurParams);
    if (int8_t(chAnswer) <= 0 || nPlies == 1) return int8_t(chAnswer);
    // A mate within nPlies: step down by 2 while a mate is still known.
    uint16_t nDepth = nPlies;
    while (nDepth > 2 && Find(uint16_t(nDepth - 2), key, nHeur, nHeurParams) == REGISTER_MATE) nDepth -= 2;
    return int16_t(nDepth);
}

void TAggregatedTemporaryChessboardRegister::InsertIntoSubregister(uint16_t nPlies, const TChessboardRegisterItem& key,
                                                                   uint32_t nHeur, uint32_t nHeurParams,
                                                                   bool bNoMate) {
    uint32_t nCapacity = m_nItemCapacity.load(std::memory_order_relaxed);
    if (GetItemCount() >= nCapacity) {
        if (nCapacity == 0) return;
        EmptySomeDataWhenRegisterFull(false);
        if (GetItemCount() >= m_nItemCapacity.load(std::memory_order_relaxed)) {
            m_nDroppedStores.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    if (bNoMate && !m_bKeepThreeMovers.load(std::memory_order_relaxed) && nPlies == 3) return;

    int64_t nKey = MakeHeuristicKey(nHeur, nHeurParams);
    bool bOutOfMemory = false;
    {
        platform::CCriticalSectionScope section(m_SubregisterInsertSection);
        TSubregister* pSub = nullptr;
        {
            CRwSpinLockSharedGuard guard(&m_RegisterLock);
            auto it = m_mapSubregisters.find(nKey);
            if (it != m_mapSubregisters.end()) {
                pSub = it->second.get();
                uint32_t nBefore = pSub->GetItemCount();
                if (!pSub->Insert(nPlies, key, !bNoMate)) bOutOfMemory = true;
                uint32_t nAfter = pSub->GetItemCount();
                if (nAfter > nBefore) m_nSubregisterItemTotal.fetch_add(nAfter - nBefore);
            }
        }
        if (!pSub) {
            // Created outside the register lock; it joins the map under the lock held
            // exclusively. Creation is serialised by the insert section.
            try {
                auto pNew = std::make_unique<TSubregister>();
                pNew->m_pOwner = this;
                pNew->ResizeTable(m_nBucketCountSetting ? m_nBucketCountSetting : 16384, false);
                if (!pNew->Insert(nPlies, key, !bNoMate)) throw std::bad_alloc();
                uint32_t nItems = pNew->GetItemCount();
                CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
                m_mapSubregisters.emplace(nKey, std::move(pNew));
                m_nSubregisterItemTotal.fetch_add(nItems);
            } catch (const std::bad_alloc&) {
                bOutOfMemory = true;
            } catch (const ChessException&) {
                bOutOfMemory = true;
            }
        }
    }
    if (bOutOfMemory) {
        m_nDroppedStores.fetch_add(1, std::memory_order_relaxed);
        if (m_nItemCapacity.load(std::memory_order_relaxed) != 0) EmptySomeDataWhenRegisterFull(false);
    }
}

void TAggregatedTemporaryChessboardRegister::AddSubproblemUse(uint32_t nHeur, uint32_t nHeurParams) {
    CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
    m_mapUseCounts[MakeHeuristicKey(nHeur, nHeurParams)] += 1;
}

void TAggregatedTemporaryChessboardRegister::EmptySubregister(TSubregister& sub) {
    // Caller holds the register lock exclusively. The bucket array stays.
    uint32_t nItems = sub.GetItemCount();
    m_nSubregisterItemTotal.fetch_sub(std::min(nItems, m_nSubregisterItemTotal.load()));
    sub.Clear(true, nullptr, false);
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveDoubtful(uint32_t nHeur, uint32_t nHeurParams) {
    WriteRegisterLog("RemoveDoubtful start.", int(nHeur), int(nHeurParams));
    uint32_t nRemoved = 0;
    {
        CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
        int64_t nKey = MakeHeuristicKey(nHeur, nHeurParams);
        int32_t& nUses = m_mapUseCounts[nKey];
        if (nUses != 0) {
            --nUses;
        } else {
            auto it = m_mapSubregisters.find(nKey);
            if (it != m_mapSubregisters.end()) {
                nRemoved = it->second->GetItemCount();
                EmptySubregister(*it->second);
            }
        }
    }
    WriteRegisterLog("RemoveDoubtful complete.", int(nHeur), int(nHeurParams));
    return nRemoved;
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveDoubtfulFromAll() {
    CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
    uint32_t nRemoved = 0;
    std::vector<int64_t> vKeys;
    for (const auto& [nKey, nUses] : m_mapUseCounts)
        if (nUses == 0) vKeys.push_back(nKey);
    for (int64_t nKey : vKeys)
        nRemoved += RemoveDoubtful(uint32_t(uint64_t(nKey)), uint32_t(uint64_t(nKey) >> 32));
    return nRemoved;
}

uint32_t TAggregatedTemporaryChessboardRegister::RemoveNMovers(uint16_t n) {
    WriteRegisterLog("TAggregatedTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
    WriteRegisterLog("TTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
    uint32_t nRemoved = RemoveTableDepthItems(n, n);
    WriteRegisterLog("TTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);

    CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
    uint16_t nMaxNoMate = n < 2 ? 0 : uint16_t(n - 2);
    for (auto& [nKey, pSub] : m_mapSubregisters) {
        (void)nKey;
        WriteRegisterLog("TTemporaryChessboardRegister::RemoveNMovers start.", n, 0);
        uint32_t r = pSub->RemoveTableDepthItems(n, nMaxNoMate);
        m_nSubregisterItemTotal.fetch_sub(std::min(r, m_nSubregisterItemTotal.load()));
        WriteRegisterLog("TTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
        nRemoved += r;
    }
    WriteRegisterLog("TAggregatedTemporaryChessboardRegister::RemoveNMovers complete.", n, 0);
    return nRemoved;
}

void TAggregatedTemporaryChessboardRegister::SwapTables(TAggregatedTemporaryChessboardRegister& other) {
    std::swap(m_Table.m_pBuckets, other.m_Table.m_pBuckets);
    std::swap(m_Table.m_nBucketCount, other.m_Table.m_nBucketCount);
    std::swap(m_Table.m_nRemovalCursor, other.m_Table.m_nRemovalCursor);
    std::swap(m_Table.m_nDroppedItems, other.m_Table.m_nDroppedItems);
    m_nTableItemCount = other.m_nTableItemCount.exchange(m_nTableItemCount.load());
    m_mapSubregisters.swap(other.m_mapSubregisters);
    for (auto& [nKey, pSub] : m_mapSubregisters) pSub->m_pOwner = this;
    for (auto& [nKey, pSub] : other.m_mapSubregisters) pSub->m_pOwner = &other;
    m_nSubregisterItemTotal = other.m_nSubregisterItemTotal.exchange(m_nSubregisterItemTotal.load());
    m_mapUseCounts.swap(other.m_mapUseCounts);
}

void TAggregatedTemporaryChessboardRegister::Swap(TAggregatedTemporaryChessboardRegister& other) {
    SwapTables(other);
    m_mapDepths.swap(other.m_mapDepths);
    std::swap(m_ProblemPosition, other.m_ProblemPosition);
    std::swap(m_bPruneRedundant, other.m_bPruneRedundant);
    std::swap(m_bNoFiles, other.m_bNoFiles);
    m_bKeepThreeMovers = other.m_bKeepThreeMovers.exchange(m_bKeepThreeMovers.load());
    std::swap(m_Summary, other.m_Summary);
    std::swap(m_SolutionMoves, other.m_SolutionMoves);
    m_sDatabasePath.swap(other.m_sDatabasePath);
    m_sSummaryPath.swap(other.m_sSummaryPath);
    m_nItemCount = other.m_nItemCount.exchange(m_nItemCount.load());
    m_nSecondaryCount = other.m_nSecondaryCount.exchange(m_nSecondaryCount.load());
    m_nMemoryLimit = other.m_nMemoryLimit.exchange(m_nMemoryLimit.load());
    m_nUsableMemory = other.m_nUsableMemory.exchange(m_nUsableMemory.load());
    m_nItemCapacity = other.m_nItemCapacity.exchange(m_nItemCapacity.load());
    m_nLastCleanupTick = other.m_nLastCleanupTick.exchange(m_nLastCleanupTick.load());
    std::swap(m_pProblem, other.m_pProblem);
    std::swap(m_nBucketCountSetting, other.m_nBucketCountSetting);
}
