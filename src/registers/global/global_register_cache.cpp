#include "registers/global/global_register_cache.h"

#include "core/chessboard.h"
#include "parallel/search_context.h"
#include "platform/clock.h"
#include "platform/gui_log.h"
#include "platform/system_info.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "registers/global/position_type.h"

#include <algorithm>
#include <vector>

namespace {

std::atomic<TGlobalRegisterCache*> g_pCache{nullptr};

// Type codes being loaded and the memory each load has announced (0 until it says).
std::map<std::uint64_t, std::uint64_t> g_mapPendingLoads;

// Edge heuristics of the board gate: SH_KEEPKINGONTHEEDGE, SH_KEEPKINGWITHINEXTEDGE,
// SH_DONTLETFIGUREUNBLOCK and SH_ASSERTBLACKKINGSURROUNDED.
constexpr std::uint32_t kEdgeHeuristicsMask = 0x800C4;

bool IsBruteForceRun(const TChessboard& position)
{
    const TChessProblem* pProblem = position.problem;
    return pProblem != nullptr &&
           ((pProblem->m_nOptions & OPTION_BRUTEFORCE) != 0 || pProblem->m_chHybridPhase == 2);
}

// Whether the board search may look its position up (and so perhaps load a register):
// short sub-searches near the leaves are cheaper searched than looked up.
bool PassesBoardGate(const TChessboard& position)
{
    const std::uint32_t p = position.pliesLeft;
    const std::uint32_t m = CountMenBesideKings(position);
    const std::uint32_t q = position.whiteQueens;
    const bool bBrute = IsBruteForceRun(position);
    if (q > 0 && (position.Heur & kEdgeHeuristicsMask) == 0) {
        const std::uint32_t nLook = bBrute ? 13 : 19, nRefuse = bBrute ? 9 : 15;
        if (p >= nLook) {
            return true;
        }
        if (p < nRefuse) {
            return false;
        }
        return m <= 2;
    }
    const std::uint32_t nLook = bBrute ? 15 : 21, nRefuse = bBrute ? 11 : 17, nRefuseNoQueen = bBrute ? 13 : 19;
    if (p >= nLook) {
        return true;
    }
    if (p < nRefuse || (p < nRefuseNoQueen && q == 0)) {
        return false;
    }
    return m <= 2;
}

bool IsStoppedForAllThreads(const TChessboard& position)
{
    const TChessProblem* pProblem = position.problem;
    return pProblem != nullptr && pProblem->m_chSolveState.load() == SOLVE_STOP &&
           pProblem->m_shSolveValue.load() == SOLVE_ALL_THREADS;
}

bool PrefersMemory(const TChessboard& position)
{
    const TSearchContext* pContext = position.context;
    return pContext != nullptr && pContext->m_SearchData.m_bPreferPrecalcInMemory != 0 &&
           pContext->m_SearchData.m_nPreferPrecalcInMemory != 0;
}

void WarnQuotaExceeded()
{
    ShowPrecalcQuotaWarning();
}

std::uint64_t GetBudget()
{
    return g_Settings.PrecalcLimitBytes;
}

}  // namespace

TGlobalRegisterCache* GetGlobalRegisterCache()
{
    return g_pCache.load(std::memory_order_acquire);
}

void SetGlobalRegisterCache(TGlobalRegisterCache* pCache)
{
    g_pCache.store(pCache, std::memory_order_release);
}

platform::CriticalSection& GetGlobalRegisterLoadLock()
{
    static platform::CriticalSection s_lock;
    return s_lock;
}

platform::CriticalSection& GetGlobalRegisterPendingLock()
{
    static platform::CriticalSection s_lock;
    return s_lock;
}

platform::CriticalSection& GetGlobalRegisterTargetsLock()
{
    static platform::CriticalSection s_lock;
    return s_lock;
}

std::size_t GetPendingGlobalRegisterLoads()
{
    platform::CCriticalSectionScope lock(GetGlobalRegisterPendingLock());
    return g_mapPendingLoads.size();
}

void SetPendingGlobalRegisterSize(std::uint64_t nTypeCode, std::uint64_t nSize)
{
    const auto it = g_mapPendingLoads.find(nTypeCode);
    if (it != g_mapPendingLoads.end()) {
        it->second = nSize;
    }
}

TGlobalRegisterCache::TGlobalRegisterCache() = default;

TGlobalRegisterCache::~TGlobalRegisterCache()
{
    UnloadRegisters(false);
}

bool TGlobalRegisterCache::AcquireRegister(TGlobalRegister* pRegister)
{
    if (IsGenerating()) {
        return true;
    }
    platform::CCriticalSectionScope lock(m_usageLock);
    const auto it = m_mapUsage.find(pRegister);
    if (it == m_mapUsage.end()) {
        return false;
    }
    ++it->second.m_nUsers;
    return true;
}

void TGlobalRegisterCache::MarkGenerationTarget(const std::string& sTypeName, bool bOn)
{
    platform::CCriticalSectionScope lock(GetGlobalRegisterTargetsLock());
    if (bOn) {
        m_nGenerationCounter.fetch_add(1);
        ++m_mapGenerationTargets[sTypeName];
        return;
    }
    if (m_nGenerationCounter.load() > 0) {
        m_nGenerationCounter.fetch_sub(1);
    }
    const auto it = m_mapGenerationTargets.find(sTypeName);
    if (it != m_mapGenerationTargets.end() && --it->second <= 0) {
        m_mapGenerationTargets.erase(it);
    }
}

void TGlobalRegisterCache::DestroyRegister(TGlobalRegister* pRegister, bool bForce)
{
    // The register leaves the map first, under the map lock: a lookup finds and counts a
    // register only under that lock, so once it is gone no new user can appear, and the
    // address is never handed out while it may be freed and reused for another type.
    {
        platform::CCriticalSectionScope mapLock(m_mapLock);
        for (auto it = m_mapRegisters.begin(); it != m_mapRegisters.end(); ++it) {
            if (it->second == pRegister) {
                m_mapRegisters.erase(it);
                break;
            }
        }
    }
    const bool bWait = !(IsGenerating() && !bForce);
    for (;;) {
        {
            platform::CCriticalSectionScope usageLock(m_usageLock);
            const auto it = m_mapUsage.find(pRegister);
            const std::int32_t nUsers = it == m_mapUsage.end() ? 0 : it->second.m_nUsers;
            if (!bWait || nUsers <= 0) {
                if (it != m_mapUsage.end()) {
                    m_mapUsage.erase(it);
                }
                break;
            }
        }
        platform::Sleep(0);
    }
    pRegister->Unload();
    delete pRegister;
}

void TGlobalRegisterCache::UnloadRegisters(bool bOnlyWithoutUsers)
{
    platform::CriticalSection& loadLock = GetGlobalRegisterLoadLock();
    for (;;) {
        if (GetPendingGlobalRegisterLoads() != 0) {
            platform::Sleep(0);
            continue;
        }
        loadLock.Enter();
        if (GetPendingGlobalRegisterLoads() == 0) {
            break;
        }
        loadLock.Leave();
    }
    {
        platform::CCriticalSectionScope mapLock(m_mapLock);
        if (bOnlyWithoutUsers) {
            for (auto it = m_mapRegisters.begin(); it != m_mapRegisters.end();) {
                TGlobalRegister* pRegister = it->second;
                bool bFree = false;
                if (pRegister != nullptr) {
                    platform::CCriticalSectionScope usageLock(m_usageLock);
                    const auto usage = m_mapUsage.find(pRegister);
                    bFree = usage == m_mapUsage.end() || usage->second.m_nUsers == 0;
                    if (bFree && usage != m_mapUsage.end()) {
                        m_mapUsage.erase(usage);
                    }
                }
                if (bFree) {
                    delete pRegister;
                    it = m_mapRegisters.erase(it);
                } else {
                    ++it;
                }
            }
        } else {
            for (auto& entry : m_mapRegisters) {
                delete entry.second;
            }
            m_mapRegisters.clear();
            platform::CCriticalSectionScope usageLock(m_usageLock);
            m_mapUsage.clear();
        }
    }
    loadLock.Leave();
}

void TGlobalRegisterCache::DropRegisterForPosition(const TChessboard& position)
{
    CSquareSet fixedSquares, capturableSquares;
    const std::uint64_t nCode = GetPositionTypeCodeForLookup(position, fixedSquares, capturableSquares);
    TGlobalRegister* pRegister = nullptr;
    {
        platform::CCriticalSectionScope mapLock(m_mapLock);
        const auto it = m_mapRegisters.find(nCode);
        if (it == m_mapRegisters.end()) {
            return;
        }
        pRegister = it->second;
        m_mapRegisters.erase(it);
    }
    // Out of the map, the register can only lose users; wait for them without the map lock.
    if (pRegister != nullptr) {
        DestroyRegister(pRegister, false);
    }
}

std::uint64_t TGlobalRegisterCache::GetMemoryInUse(std::uint64_t nExceptTypeCode) const
{
    std::uint64_t nUsed = 0;
    for (const auto& entry : m_mapRegisters) {
        if (entry.second != nullptr) {
            nUsed += entry.second->GetMemorySize();
        }
    }
    for (const auto& pending : g_mapPendingLoads) {
        if (pending.first != nExceptTypeCode) {
            nUsed += pending.second;
        }
    }
    return nUsed;
}

std::uint64_t GetGlobalRegisterMemoryInUseExcept(const TGlobalRegisterCache& cache, std::uint64_t nTypeCode)
{
    return cache.GetMemoryInUse(nTypeCode);
}

std::uint64_t GetGlobalRegisterMemoryInUse()
{
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr) {
        return 0;
    }
    // Type code 0 is never pending, so nothing is left out.
    platform::CCriticalSectionScope mapLock(pCache->m_mapLock);
    platform::CCriticalSectionScope pendingLock(GetGlobalRegisterPendingLock());
    return pCache->GetMemoryInUse(0);
}

void TGlobalRegisterCache::GetStatistics(std::map<std::string, TRegisterInfo>& statistics)
{
    platform::CCriticalSectionScope mapLock(m_mapLock);
    platform::CCriticalSectionScope usageLock(m_usageLock);
    statistics.clear();
    for (const auto& entry : m_mapRegisters) {
        TRegisterInfo info;
        info.m_pRegister = entry.second;
        if (entry.second == nullptr) {
            info.m_nMemory = -1;
        } else {
            info.m_nMemory = static_cast<std::int64_t>(entry.second->GetMemorySize());
            const auto usage = m_mapUsage.find(entry.second);
            if (usage != m_mapUsage.end()) {
                info.m_nUsers = usage->second.m_nUsers;
                info.m_nLastUse = usage->second.m_nLastUse;
            }
        }
        statistics[GetTypeNameFromCode(entry.first)] = info;
    }
}

void TGlobalRegisterCache::CollectEvictionCandidates(
    std::map<std::uint64_t, std::map<TGlobalRegister*, TRegisterInfo>>& candidates)
{
    platform::CCriticalSectionScope mapLock(m_mapLock);
    platform::CCriticalSectionScope usageLock(m_usageLock);
    for (const auto& entry : m_mapRegisters) {
        if (entry.second == nullptr) {
            continue;
        }
        TRegisterInfo info;
        info.m_pRegister = entry.second;
        info.m_nMemory = static_cast<std::int64_t>(entry.second->GetMemorySize());
        const auto usage = m_mapUsage.find(entry.second);
        if (usage != m_mapUsage.end()) {
            info.m_nUsers = usage->second.m_nUsers;
            info.m_nLastUse = usage->second.m_nLastUse;
        }
        candidates[info.m_nLastUse][entry.second] = info;
    }
}

TGlobalRegister* TGlobalRegisterCache::LookUp(const TChessboard& position, std::uint64_t nTypeCode, bool bBoardGate,
                                              const CSquareSet* pFixedSquares)
{
    if (nTypeCode == 0 || ((nTypeCode & 1) != 0 && (pFixedSquares == nullptr || pFixedSquares->m_nCount == 0))) {
        return nullptr;
    }
    // Found: the register is counted while the map lock still holds it in the map.
    const auto findAndAcquire = [&](bool& bFound) -> TGlobalRegister* {
        platform::CCriticalSectionScope mapLock(m_mapLock);
        const auto it = m_mapRegisters.find(nTypeCode);
        bFound = it != m_mapRegisters.end();
        if (!bFound || it->second == nullptr) {
            return nullptr;
        }
        return AcquireRegister(it->second) ? it->second : nullptr;
    };
    bool bFound = false;
    TGlobalRegister* pFound = findAndAcquire(bFound);
    if (bFound) {
        return pFound;
    }
    if (bBoardGate && !PassesBoardGate(position)) {
        return nullptr;
    }
    platform::CriticalSection& loadLock = GetGlobalRegisterLoadLock();
    platform::CriticalSection& pendingLock = GetGlobalRegisterPendingLock();
    const std::uint32_t nMen = CountMenBesideKings(position) + 2;
    for (;;) {
        pFound = findAndAcquire(bFound);
        if (bFound) {
            return pFound;
        }
        const TSearchContext* pContext = position.context;
        if (bBoardGate && pContext != nullptr &&
            (pContext->m_SearchData.m_bRestrictPrecalcLookups != 0 ||
             pContext->m_SearchData.m_bRestrictPrecalcLookupsNested != 0)) {
            if (nMen >= 6 || (g_Settings.UseDataPackedForRandomAccess <= 1 && nMen >= 5)) {
                return nullptr;
            }
        }
        if ((nTypeCode & 1) == 0 && nMen >= 8) {
            return nullptr;
        }
        loadLock.Enter();
        pendingLock.Enter();
        if (g_mapPendingLoads.count(nTypeCode) == 0) {
            g_mapPendingLoads[nTypeCode] = 0;
            pendingLock.Leave();
            // A load that ended after this thread looked at the map entered its result
            // before it gave up its claim (both under the map lock): look once more.
            bool bEntered = false;
            {
                platform::CCriticalSectionScope mapLock(m_mapLock);
                bEntered = m_mapRegisters.count(nTypeCode) != 0;
            }
            if (!bEntered) {
                break;  // this thread loads the type; the load lock is still held
            }
            {
                platform::CCriticalSectionScope lock(pendingLock);
                g_mapPendingLoads.erase(nTypeCode);
            }
            loadLock.Leave();
            continue;
        }
        pendingLock.Leave();
        loadLock.Leave();
        platform::Sleep(1);
        if (IsStoppedForAllThreads(position)) {
            return nullptr;
        }
    }

    m_nLoadsStarted.fetch_add(1);
    TGlobalRegister* pRegister = nullptr;
    bool bLoaded = false;
    try {
        pRegister = (nTypeCode & 1) != 0 ? new TGlobalRegister(nTypeCode, position, *pFixedSquares)
                                         : new TGlobalRegister(nTypeCode);
        {
            platform::CCriticalSectionScope usageLock(m_usageLock);
            m_mapUsage[pRegister] = TUsage{1, 0};
        }
    } catch (...) {
        delete pRegister;
        pRegister = nullptr;
    }
    loadLock.Leave();
    if (pRegister != nullptr) {
        try {
            bLoaded = pRegister->Load(IsGenerating(), PrefersMemory(position));
        } catch (...) {
            bLoaded = false;
        }
    }
    // The result enters the map and the claim goes in one step under the map lock, so a
    // thread that finds no claim finds the result.
    const auto enterResult = [&](TGlobalRegister* pEntered) {
        platform::CCriticalSectionScope mapLock(m_mapLock);
        m_mapRegisters[nTypeCode] = pEntered;
        platform::CCriticalSectionScope lock(pendingLock);
        g_mapPendingLoads.erase(nTypeCode);
    };
    TGlobalRegister* pResult = nullptr;
    if (bLoaded) {
        pRegister->m_bLoaded = 1;
        pResult = pRegister;
        enterResult(pRegister);
    } else {
        if (pRegister != nullptr) {
            {
                platform::CCriticalSectionScope usageLock(m_usageLock);
                m_mapUsage[pRegister].m_nUsers = 0;
            }
            DestroyRegister(pRegister, false);
        }
        WriteGuiLog("%s", ("No precalculated data for position type " + GetTypeNameFromCode(nTypeCode) +
                           " (no usable data file); its positions are searched")
                              .c_str());
        enterResult(nullptr);
    }
    return pResult;
}

namespace {

// The lookup of the type the register lookups use for the position (a custom type for a
// blocked position), with or without the board gate.
TGlobalRegister* LookUpLookupType(const TChessboard& position, bool bBoardGate)
{
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr) {
        return nullptr;
    }
    CSquareSet fixedSquares, capturableSquares;
    const std::uint64_t nCode = GetPositionTypeCodeForLookup(position, fixedSquares, capturableSquares);
    return pCache->LookUp(position, nCode, bBoardGate, &fixedSquares);
}

}  // namespace

TGlobalRegister* GetGlobalRegisterForBoard(const void*, const TChessboard& position)
{
    return LookUpLookupType(position, true);
}

TGlobalRegister* GetGlobalRegisterForPosition(const void*, const TChessboard& position)
{
    return LookUpLookupType(position, false);
}

TGlobalRegister* GetGlobalRegisterForPlainType(const void*, const TChessboard& position)
{
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr) {
        return nullptr;
    }
    return pCache->LookUp(position, GetPositionTypeCode(position), false);
}

void MarkGlobalRegisterUsed(const void*, TGlobalRegister* pRegister, bool bForce)
{
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr || pRegister == nullptr || (pCache->IsGenerating() && !bForce)) {
        return;
    }
    platform::CCriticalSectionScope lock(pCache->m_usageLock);
    const auto it = pCache->m_mapUsage.find(pRegister);
    if (it != pCache->m_mapUsage.end()) {
        --it->second.m_nUsers;
        it->second.m_nLastUse = platform::GetTickCount64();
    }
}

CGlobalRegisterHandle::~CGlobalRegisterHandle()
{
    ReleaseGlobalRegisterHandle(*this);
}

void ReleaseGlobalRegisterHandle(CGlobalRegisterHandle& handle)
{
    TGlobalRegister* pRegister = handle.m_pRegister;
    handle.m_pRegister = nullptr;
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pRegister == nullptr || pCache == nullptr || pCache->IsGenerating()) {
        return;
    }
    MarkGlobalRegisterUsed(nullptr, pRegister, false);
}

bool IsPrecalcMemoryAvailable(std::uint64_t nSize, std::uint64_t nTypeCode)
{
    const std::uint64_t nBudget = GetBudget();
    if (nSize >= nBudget) {
        return false;
    }
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr) {
        return true;
    }
    platform::CCriticalSectionScope mapLock(pCache->m_mapLock);
    std::uint64_t nUsed = 0;
    {
        platform::CCriticalSectionScope pendingLock(GetGlobalRegisterPendingLock());
        SetPendingGlobalRegisterSize(nTypeCode, nSize);
        nUsed = pCache->GetMemoryInUse(nTypeCode);
    }
    if (nUsed < nBudget && nBudget - nUsed >= nSize) {
        return true;
    }
    const std::uint64_t nWorkingSet = platform::GetProcessWorkingSetBytes();
    const std::uint64_t nMean = (nUsed + nWorkingSet) / 2;
    return !(nWorkingSet >= nUsed || nMean > nBudget || nBudget - nMean < nSize);
}

bool EnsureGlobalRegisterMemory(const void*, std::uint64_t nSize, std::uint64_t nTypeCode)
{
    const std::int64_t nBudget = static_cast<std::int64_t>(GetBudget());
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (static_cast<std::int64_t>(nSize) >= nBudget) {
        if (pCache != nullptr && pCache->IsGenerating()) {
            WarnQuotaExceeded();
        }
        return false;
    }
    if (pCache == nullptr) {
        return true;
    }
    platform::CCriticalSectionScope mapLock(pCache->m_mapLock);
    std::int64_t nUsed = 0;
    {
        platform::CCriticalSectionScope pendingLock(GetGlobalRegisterPendingLock());
        SetPendingGlobalRegisterSize(nTypeCode, nSize);
        nUsed = static_cast<std::int64_t>(pCache->GetMemoryInUse(nTypeCode));
    }
    const std::int64_t nWanted = static_cast<std::int64_t>(nSize);
    std::int64_t nFree = nBudget - nUsed;
    if (nFree >= nWanted) {
        return true;
    }
    const std::int64_t nWorkingSet = static_cast<std::int64_t>(platform::GetProcessWorkingSetBytes());
    if (nWorkingSet < nUsed) {
        nFree = nBudget - (nUsed + nWorkingSet) / 2;
        if (nFree >= nWanted) {
            return true;
        }
    }
    std::int64_t nNeed = nWanted - nFree;
    std::map<std::uint64_t, std::map<TGlobalRegister*, TGlobalRegisterCache::TRegisterInfo>> candidates;
    pCache->CollectEvictionCandidates(candidates);
    std::vector<TGlobalRegister*> evicted;
    for (int nPass = 0; nPass < 3 && nNeed > 0; ++nPass) {
        for (const auto& byTime : candidates) {
            for (const auto& entry : byTime.second) {
                if (nNeed <= 0) {
                    break;
                }
                TGlobalRegister* pRegister = entry.first;
                if (std::find(evicted.begin(), evicted.end(), pRegister) != evicted.end()) {
                    continue;
                }
                bool bFree = false;
                {
                    platform::CCriticalSectionScope usageLock(pCache->m_usageLock);
                    const auto usage = pCache->m_mapUsage.find(pRegister);
                    if (usage != pCache->m_mapUsage.end() && usage->second.m_nUsers == 0) {
                        platform::CCriticalSectionScope pendingLock(GetGlobalRegisterPendingLock());
                        bFree = g_mapPendingLoads.count(pRegister->m_nTypeCode) == 0;
                    }
                }
                if (!bFree) {
                    continue;
                }
                evicted.push_back(pRegister);
                pCache->DestroyRegister(pRegister, false);
                pCache->m_nEvictions.fetch_add(1);
                nNeed -= entry.second.m_nMemory;
            }
        }
    }
    if (nNeed > 0) {
        if (pCache->IsGenerating()) {
            WarnQuotaExceeded();
        }
        return false;
    }
    return true;
}
