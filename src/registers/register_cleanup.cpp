// Clean-up of a full temporary register and the periodic autosave it carries.
#include <algorithm>
#include <new>

#include "platform/clock.h"
#include "problems/chess_problem.h"
#include "problems/file_utils.h"
#include "problems/settings.h"
#include "registers/register_files.h"
#include "registers/register_table.h"
#include "registers/temporary_register.h"

std::atomic<int16_t> g_shLastRemovedLevel{0};

platform::CriticalSection& GetRegisterCleanupSection() {
    static platform::CriticalSection section(4000);
    return section;
}

namespace {

// Whether the heap can still serve a small request.
bool CanAllocateSmallBlock() {
    try {
        FreeRegisterMemory(AllocateRegisterMemory(1024));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

void TAggregatedTemporaryChessboardRegister::EmptySomeDataWhenRegisterFull(bool bLight) {
    WriteRegisterLog("EmptySomeDataWhenRegisterFull started", bLight, 0);
    platform::CCriticalSectionScope section(GetRegisterCleanupSection());

    const uint32_t nCapacity = m_nItemCapacity.load(std::memory_order_relaxed);
    const uint32_t nCount = GetItemCount();
    const uint32_t nFree = nCount > nCapacity ? 0 : nCapacity - nCount;

    // At most one clean-up every 16 ms after the end of the previous one.
    if (platform::GetTickCount64() <= m_nLastCleanupTick.load() + 16) return;
    // A light call leaves a register with a quarter of its room free alone.
    if (bLight && nFree >= nCapacity / 4) return;

    if (m_pProblem && g_Settings.AutoSaveMinutes != 0 && g_Settings.AutoSaveMB != 0 &&
        platform::GetTickCount() - m_pProblem->m_nStartTick > uint32_t(g_Settings.AutoSaveMinutes) * 60000u)
        AutoSave();

    // Sub-registers nobody uses any more go first.
    uint32_t nFreed = RemoveDoubtfulFromAll();
    bool bEnough = bLight ? nFreed > 262144 : nFreed > 4096;

    // Then results for 3 plies; when even that is not much, such results are no longer kept.
    if (!bEnough && m_bKeepThreeMovers.load()) {
        nFreed += RemoveNMovers(3);
        bEnough = nFreed > 4096;
        if (nFreed < nCapacity / 3) {
            CRwSpinLockSharedGuard guard(&m_RegisterLock);
            m_bKeepThreeMovers = 0;
            for (auto& [nKey, pSub] : m_mapSubregisters) {
                (void)nKey;
                pSub->m_bKeepThreeMovers = 0;
            }
        }
    }

    // Then the shortest distances, two plies at a time, only as far as needed. A later
    // clean-up starts a step below where the last one ended.
    int nLevel = 5;
    if (g_shLastRemovedLevel.load() > 6) nLevel = g_shLastRemovedLevel.load() - 2;
    for (;;) {
        if (bEnough && CanAllocateSmallBlock()) break;
        nFreed += RemoveNMovers(uint16_t(nLevel)) + RemoveNMovers(uint16_t(nLevel - 1));
        g_shLastRemovedLevel = int16_t(nLevel);
        if (bLight) {
            if (nFreed > std::max<uint32_t>(nCapacity / 12, 524288)) bEnough = true;
        } else {
            if (nFreed > std::max<uint32_t>(nCapacity / 25, 4096)) bEnough = true;
        }
        if (nFree >= nCapacity / 5) bEnough = true;
        if (nLevel >= 255) {
            WriteRegisterLog("!!!! EmptySomeDataWhenRegisterFull failed.", 0, 0);
            break;
        }
        nLevel += 2;
    }

    WriteRegisterLog("EmptySomeDataWhenRegisterFull complete", 0, 0);
    m_nLastCleanupTick = platform::GetTickCount64();
}

void TAggregatedTemporaryChessboardRegister::AutoSave() {
    // Runs inside the clean-up critical section. The new file is written beside the old
    // one and only replaces it once it is complete.
    std::wstring wsPending = GetAutoSavePendingPath();
    uint8_t chResult = SaveRegisterFile(m_pProblem, wsPending, true, true);
    if (chResult != 0) {
        BackupAutoSaveRegisterFile(false);
        RenameFileWithRetry(wsPending, GetAutoSaveRegisterPath(), 10);
    }
    m_pProblem->m_nStartTick = platform::GetTickCount();
    WriteAutoSaveDescription(m_pProblem, GetAutoSaveRegisterPath() + L".ini", GetAutoSaveProblemPath());
}
