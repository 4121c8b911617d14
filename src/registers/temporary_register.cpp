#include "registers/temporary_register.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/language.h"
#include "problems/settings.h"

namespace {

// Texts of the register shown to the user. The contradiction texts exist in Polish and
// English; the Ukrainian setting shows the English one.
const TLanguageText kErrorCaption = {L"Błąd", L"Error", L"Помилка"};
const char* const kIncoherentInsertPolish = "Sprzeczna informacja w TChessboardRegister::Insert()";
const char* const kIncoherentInsert = "Incoherent information in TChessboardRegister::Insert()";
const char* const kIncoherentDefencePolish = "Sprzeczna informacja w TChessboardRegister::InsertDefence()";
const char* const kIncoherentDefence = "Incoherent information in TChessboardRegister::InsertDefence()";

// The repaint points of long clears: every 1,024 buckets, at most every 600 ms.
class CClearProgress {
public:
    explicit CClearProgress(bool bQuiet) : m_bQuiet(bQuiet), m_nLastTick(platform::GetTickCount64()) {}
    bool IsRepaintPoint() {
        if (m_bQuiet) return false;
        uint64_t nNow = platform::GetTickCount64();
        if (nNow - m_nLastTick <= 599) return false;
        m_nLastTick = nNow;
        return true;
    }

private:
    bool m_bQuiet;
    uint64_t m_nLastTick;
};

}  // namespace

std::atomic<uint32_t> g_nShownRegisterItems{0};

// =======================================================================================
// TChessboardRegister

template <class TFlag>
TChessboardRegister<TFlag>::TChessboardRegister() {
    m_Summary.m_NoSolution.m_nConstant = kSubproblemInfoConstant;
    m_Summary.m_Solved.m_nConstant = kSubproblemInfoConstant;
    ComputeMemoryLimits();
}

template <class TFlag>
void TChessboardRegister<TFlag>::ComputeMemoryLimits() {
    uint64_t nPhysical = platform::GetPhysicalMemoryBytes();
    uint64_t nLimit = std::min<uint64_t>(nPhysical, uint64_t(g_Settings.TempRegLimitMB) * 1048576ull);
    uint64_t nUsable = uint64_t(double(nLimit) * 0.73);
    m_nMemoryLimit = nLimit;
    m_nUsableMemory = nUsable;
    m_nItemCapacity = uint32_t(nUsable / 96);
}

template <class TFlag>
TAggregatedTemporaryChessboardRegister* TChessboardRegister<TFlag>::GetCleanupRegister() {
    if (m_pOwner) return m_pOwner;
    if (m_bAggregated) return static_cast<TAggregatedTemporaryChessboardRegister*>(this);
    return nullptr;
}

template <class TFlag>
bool TChessboardRegister<TFlag>::HasRoomAfterCleanup() {
    TAggregatedTemporaryChessboardRegister* pCleanup = GetCleanupRegister();
    auto hasRoom = [&] {
        uint32_t nCount = pCleanup ? pCleanup->GetItemCount() : GetItemCount();
        return nCount < m_nItemCapacity.load(std::memory_order_relaxed);
    };
    if (hasRoom()) return true;
    if (pCleanup) pCleanup->EmptySomeDataWhenRegisterFull(false);
    return hasRoom();
}

template <class TFlag>
void TChessboardRegister<TFlag>::NoteLostStore(bool bOutOfMemory) {
    m_nDroppedStores.fetch_add(1, std::memory_order_relaxed);
    if (!bOutOfMemory) return;
    WriteRegisterLog("Exception caught in method TChessboardRegister::Insert", 0, 0);
    if (TAggregatedTemporaryChessboardRegister* pCleanup = GetCleanupRegister())
        pCleanup->EmptySomeDataWhenRegisterFull(false);
}

template <class TFlag>
void TChessboardRegister<TFlag>::WriteRegisterLog(const char* szText, int nParam1, int nParam2) {
    if (TAggregatedTemporaryChessboardRegister* pLog = GetCleanupRegister()) pLog->AppendRegisterLog(szText, nParam1, nParam2);
}

template <class TFlag>
uint8_t TChessboardRegister<TFlag>::Find(uint16_t nPlies, const TChessboardRegisterItem& key) const {
    CRwSpinLockSharedGuard guard(&m_RegisterLock);
    for (const auto& [nDepth, positions] : m_mapDepths) {
        if (!(nDepth & 1)) continue;
        auto it = positions.find(key);
        if (it == positions.end()) continue;
        if (it->second.m_bFlag) {
            if (nPlies >= nDepth) return REGISTER_MATE;
        } else if (nDepth >= nPlies) {
            return REGISTER_NO_MATE;
        }
    }
    return REGISTER_UNKNOWN;
}

template <class TFlag>
uint8_t TChessboardRegister<TFlag>::FindSubproblem(uint16_t nPlies, const TChessboardRegisterItem& key,
                                                   uint32_t* pExtra) const {
    CRwSpinLockSharedGuard guard(&m_RegisterLock);
    for (const auto& [nDepth, positions] : m_mapDepths) {
        if (nDepth & 1) continue;
        auto it = positions.find(key);
        if (it == positions.end()) continue;
        uint8_t chAnswer = REGISTER_UNKNOWN;
        if (!it->second.m_bFlag) {
            if (nPlies >= nDepth) chAnswer = REGISTER_NO_MATE;
        } else if (nDepth >= nPlies) {
            chAnswer = REGISTER_MATE;
        }
        if (chAnswer != REGISTER_UNKNOWN) {
            if (pExtra) *pExtra = it->second.m_nExtra;
            return chAnswer;
        }
    }
    return REGISTER_UNKNOWN;
}

template <class TFlag>
void TChessboardRegister<TFlag>::Insert(uint16_t nPlies, const TChessboardRegisterItem& key, bool bThereIsMate,
                                        const uint32_t* pExtra, bool bSave) {
    InsertIntoDepthMap<false>(nPlies, key, bThereIsMate, pExtra, bSave);
}

template <class TFlag>
void TChessboardRegister<TFlag>::InsertDefence(uint16_t nPlies, const TChessboardRegisterItem& key,
                                               bool bThereIsMate, const uint32_t* pExtra, bool bSave) {
    InsertIntoDepthMap<true>(nPlies, key, bThereIsMate, pExtra, bSave);
}

template <class TFlag>
template <bool bDefence>
void TChessboardRegister<TFlag>::InsertIntoDepthMap(uint16_t nPlies, const TChessboardRegisterItem& key,
                                                    bool bThereIsMate, const uint32_t* pExtra, bool bSave) {
    if (!m_bKeepThreeMovers.load(std::memory_order_relaxed) && nPlies <= 3) return;

    // A full register runs the clean-up once; when it is still full the result is dropped.
    if (!HasRoomAfterCleanup()) {
        NoteLostStore(false);
        return;
    }

    bool bWrite = false;
    bool bOutOfMemory = false;
    {
        CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
        uint8_t chAnswer = bDefence ? FindSubproblem(nPlies, key) : Find(nPlies, key);
        if (chAnswer == REGISTER_UNKNOWN) {
            try {
                TInfo info;
                info.m_nPlies = nPlies;
                info.m_nExtra = pExtra ? *pExtra : 0;
                info.m_bFlag = TFlag(bThereIsMate);
                auto [it, bAdded] = m_mapDepths[nPlies].try_emplace(key, info);
                (void)it;
                if (bAdded && !bDefence) m_nItemCount.fetch_add(1, std::memory_order_relaxed);
                if (m_bPruneRedundant) {
                    // Entries that the new one supersedes: for a mate, mates found in more
                    // plies (fewer for a defence); for no mate, the shallower no-mates
                    // (deeper for a defence).
                    for (auto itDepth = m_mapDepths.begin(); itDepth != m_mapDepths.end(); ++itDepth) {
                        uint16_t nDepth = itDepth->first;
                        if (bool(nDepth & 1) == bDefence || nDepth == nPlies) continue;
                        bool bDeeper = nDepth > nPlies;
                        bool bSuperseded = bDefence ? (bThereIsMate ? !bDeeper : bDeeper)
                                                    : (bThereIsMate ? bDeeper : !bDeeper);
                        if (!bSuperseded) continue;
                        auto itPos = itDepth->second.find(key);
                        if (itPos == itDepth->second.end() || bool(itPos->second.m_bFlag) != bThereIsMate) continue;
                        itDepth->second.erase(itPos);
                        if (!bDefence) m_nItemCount.fetch_sub(1, std::memory_order_relaxed);
                    }
                }
                bWrite = bSave;
            } catch (const std::bad_alloc&) {
                bOutOfMemory = true;
            }
        } else if ((chAnswer == REGISTER_MATE) != bThereIsMate) {
            throw ChessException(
                bDefence ? GetLanguageText(kIncoherentDefencePolish, kIncoherentDefence, kIncoherentDefence)
                         : GetLanguageText(kIncoherentInsertPolish, kIncoherentInsert, kIncoherentInsert));
        }
    }
    if (bOutOfMemory) {
        NoteLostStore(true);
        return;
    }
    if (bWrite) WriteDatabaseFile();
}

template <class TFlag>
uint32_t TChessboardRegister<TFlag>::Clear() {
    CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
    m_mapDepths.clear();
    m_Summary.m_bNoSolution = 0;
    m_Summary.m_bSolved = 0;
    m_SolutionMoves.Clear();
    uint32_t nOld = m_nItemCount.exchange(0);
    m_nSecondaryCount = 0;
    m_bKeepThreeMovers = 1;
    return nOld;
}

template class TChessboardRegister<bool>;

// =======================================================================================
// TTemporaryChessboardRegister

template <int N>
typename TTemporaryChessboardRegister<N>::EStoreResult TTemporaryChessboardRegister<N>::StoreDepth(
    uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHash, bool bThereIsMate, bool bMayAdd,
    bool bAdjust, uint32_t* pAfter) {
    CRwSpinLockExclusiveGuard guard(&m_TableLock);
    TRegisterTableItem* pItem = nullptr;
    bool bAdded = false;
    try {
        pItem = bMayAdd ? m_Table.FindOrAddItem(key, nHash, bAdded) : m_Table.FindItem(key, nHash);
    } catch (const std::bad_alloc&) {
        return EStoreResult::OutOfMemory;
    } catch (const std::length_error&) {
        return EStoreResult::OutOfMemory;
    }
    if (!pItem) return EStoreResult::Dropped;
    if (bAdded) m_nTableItemCount.fetch_add(1, std::memory_order_relaxed);
    if constexpr (N == 0) {
        if (bThereIsMate) {
            if (pItem->MovesMate == 0 || nPlies < pItem->MovesMate) pItem->MovesMate = nPlies;
        } else if (nPlies > pItem->MovesNoMate) {
            pItem->MovesNoMate = nPlies;
        }
        if (bAdjust && pItem->MovesMate != 0 && pItem->MovesNoMate != 0 && pItem->MovesNoMate >= pItem->MovesMate)
            pItem->MovesNoMate = pItem->MovesMate == 1 ? 0 : uint16_t(pItem->MovesMate - 2);
    } else {
        (void)bAdjust;
        if (bThereIsMate) {
            if (nPlies > pItem->MovesMate) pItem->MovesMate = nPlies;
        } else if (nPlies > pItem->MovesNoMate) {
            pItem->MovesNoMate = nPlies;
        }
    }
    if (pAfter) *pAfter = pItem->GetDepths();
    return EStoreResult::Stored;
}

template <int N>
void TTemporaryChessboardRegister<N>::Insert(uint16_t nPlies, const TChessboard* pPosition, bool bThereIsMate)
    requires(N == 0)
{
    if (!m_bKeepThreeMovers.load(std::memory_order_relaxed) && nPlies <= 3) return;
    const auto& key = *reinterpret_cast<const TChessboardRegisterItem*>(pPosition->squares);
    uint32_t nHash = ComputePositionHash(key);

    // A full register runs the clean-up once; when it is still full, only an existing item
    // may still learn the new result.
    const bool bMayAdd = HasRoomAfterCleanup();

    // During a pass with special heuristics a contradiction is settled for the mate;
    // otherwise it is kept as it is and reported.
    bool bAdjust = pPosition->pass < 2 && !(pPosition->problem && pPosition->problem->m_bSafeMode);
    uint32_t nAfter = 0;
    EStoreResult result = StoreDepth(nPlies, key, nHash, bThereIsMate, bMayAdd, bAdjust, &nAfter);
    if (result != EStoreResult::Stored) {
        NoteLostStore(result == EStoreResult::OutOfMemory);
        return;
    }
    uint16_t nMate = uint16_t(nAfter), nNoMate = uint16_t(nAfter >> 16);
    if (!bAdjust && nMate != 0 && nNoMate != 0 && nNoMate >= nMate && g_Settings.CheckTempRegCoherency) {
        // Shown after the table lock is released: the message must never hold up the search.
        std::string sText = pPosition->GetFEN(true) + "\n\nnMoves=" + std::to_string(nPlies) +
                            ", bThereIsMate=" + (bThereIsMate ? "1" : "0") + "\nMovesMate=" + std::to_string(nMate) +
                            ", MovesNoMate=" + std::to_string(nNoMate);
        platform::GetUiHost().ShowMessage(platform::Utf8ToWide(sText), GetLanguageText(kErrorCaption),
                                          platform::UiIcon::Error);
    }
}

template <int N>
void TTemporaryChessboardRegister<N>::InsertKey(uint16_t nPlies, const TChessboardRegisterItem& key,
                                                bool bThereIsMate)
    requires(N == 0)
{
    if (!m_bKeepThreeMovers.load(std::memory_order_relaxed) && nPlies <= 3) return;
    EStoreResult result = StoreDepth(nPlies, key, ComputePositionHash(key), bThereIsMate, true, true, nullptr);
    if (result != EStoreResult::Stored) NoteLostStore(result == EStoreResult::OutOfMemory);
}

template <int N>
bool TTemporaryChessboardRegister<N>::Insert(uint16_t nPlies, const TChessboardRegisterItem& key, bool bThereIsMate)
    requires(N == 1)
{
    if (!m_bKeepThreeMovers.load(std::memory_order_relaxed) && nPlies <= 3) return true;
    EStoreResult result = StoreDepth(nPlies, key, ComputePositionHash(key), bThereIsMate, true, false, nullptr);
    if (result == EStoreResult::Dropped) m_nDroppedStores.fetch_add(1, std::memory_order_relaxed);
    return result != EStoreResult::OutOfMemory;
}

template <int N>
uint8_t TTemporaryChessboardRegister<N>::Find(uint16_t nPlies, const TChessboardRegisterItem& key,
                                              uint32_t nHash) const
    requires(N == 0)
{
    // No least depth for longer mates: a mate known only in more plies is unknown here.
    return FindInOwnTable(nPlies, UINT16_MAX, key, nHash);
}

template <int N>
uint8_t TTemporaryChessboardRegister<N>::FindWithLongerMates(uint16_t nPlies, uint16_t nMinPlies,
                                                             const TChessboardRegisterItem& key,
                                                             uint32_t nHash) const
    requires(N == 0)
{
    return FindInOwnTable(nPlies, nMinPlies, key, nHash);
}

template <int N>
uint8_t TTemporaryChessboardRegister<N>::FindInOwnTable(uint16_t nPlies, uint16_t nMinPlies,
                                                        const TChessboardRegisterItem& key, uint32_t nHash) const
{
    CRwSpinLockSharedGuard guard(&m_TableLock);
    const TRegisterTableItem* p = m_Table.FindItem(key, nHash);
    if (!p) return REGISTER_UNKNOWN;
    if (p->MovesNoMate != 0 && p->MovesNoMate >= nPlies) return REGISTER_NO_MATE;
    if (p->MovesMate == 0) return REGISTER_UNKNOWN;
    if (nPlies >= p->MovesMate) return REGISTER_MATE;
    if (nPlies < nMinPlies) return REGISTER_UNKNOWN;
    return REGISTER_LONGER_MATE;
}

template <int N>
uint8_t TTemporaryChessboardRegister<N>::FindNoMate(uint16_t nPlies, const TChessboardRegisterItem& key,
                                                    uint32_t nHash) const
    requires(N == 1)
{
    CRwSpinLockSharedGuard guard(&m_TableLock);
    const TRegisterTableItem* p = m_Table.FindItem(key, nHash);
    if (p && p->MovesNoMate != 0 && p->MovesNoMate >= nPlies) return REGISTER_NO_MATE;
    return REGISTER_UNKNOWN;
}

template <int N>
uint8_t TTemporaryChessboardRegister<N>::FindAtLeast(uint16_t nPlies, uint16_t nMinPlies,
                                                     const TChessboardRegisterItem& key, uint32_t nHash) const
    requires(N == 1)
{
    CRwSpinLockSharedGuard guard(&m_TableLock);
    const TRegisterTableItem* p = m_Table.FindItem(key, nHash);
    if (!p) return REGISTER_UNKNOWN;
    if (p->MovesNoMate != 0 && p->MovesNoMate >= nPlies) return REGISTER_NO_MATE;
    if (p->MovesMate != 0 && p->MovesMate >= nMinPlies) return REGISTER_MATE;
    return REGISTER_NO_MATE;
}

template <int N>
uint32_t TTemporaryChessboardRegister<N>::Clear(bool bKeepArray, std::atomic<uint32_t>* pOutsideCounter,
                                                     bool bQuiet) {
    uint32_t nOld = 0;
    {
        CRwSpinLockExclusiveGuard guard(&m_TableLock);
        nOld = m_nTableItemCount.load();
        CClearProgress progress(bQuiet);
        uint32_t nSincePoint = 0;
        m_Table.ClearAll([&](uint32_t nFreedHere) {
            nSincePoint += nFreedHere;
            if (!progress.IsRepaintPoint()) return;
            // The progress display shows the count falling during a long clear.
            m_nTableItemCount.fetch_sub(std::min(nSincePoint, m_nTableItemCount.load()));
            if (pOutsideCounter) pOutsideCounter->fetch_sub(std::min(nSincePoint, pOutsideCounter->load()));
            nSincePoint = 0;
            platform::GetUiHost().RequestRepaint();
        });
        if (!bKeepArray) m_Table.ReleaseArray();
        m_nTableItemCount = 0;
    }
    TBase::Clear();
    return nOld;
}

template <int N>
void TTemporaryChessboardRegister<N>::ResizeTable(uint32_t nBuckets, bool bRehash) {
    try {
        m_Table.Resize(nBuckets, bRehash);
    } catch (const std::bad_alloc&) {
        m_nTableItemCount = 0;
        throw ChessException("Out of memory.");
    }
    m_nTableItemCount = uint32_t(m_Table.CountItems());
}

template <int N>
uint32_t TTemporaryChessboardRegister<N>::RemoveTableDepthItems(uint16_t nMaxMate, uint16_t nMaxNoMate) {
    CRwSpinLockExclusiveGuard guard(&m_TableLock);
    uint32_t nRemoved = m_Table.RemoveDepthItems(nMaxMate, nMaxNoMate);
    m_nTableItemCount.fetch_sub(std::min(nRemoved, m_nTableItemCount.load()));
    return nRemoved;
}

template class TTemporaryChessboardRegister<0>;
template class TTemporaryChessboardRegister<1>;
