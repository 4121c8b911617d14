#include "registers/global/engine_run_support.h"

#include <algorithm>

#include "platform/ui_host.h"
#include "problems/language.h"

namespace {

constexpr TLanguageText kTooManyProblemsText = {
    L"Zbyt wiele problemów jest rozwiązywanych jednocześnie.",
    L"Too many problems being solved at the same time.",
    L"Забагато задач розв'язується одночасно.",
};
constexpr TLanguageText kWarningCaption = {L"Ostrzeżenie", L"Warning", L"Увага"};

}  // namespace

TMoveList* TLiveSolutionsLease::Acquire(TMoveList** ppPublish)
{
    Release();
    m_ppPublish = ppPublish;
    for (;;) {
        if (m_pPool->m_nInUse.load() >= TLiveSolutionsPool::SLOTS) {
            m_pSlot = nullptr;
            if (m_ppPublish != nullptr)
                *m_ppPublish = nullptr;
            return nullptr;
        }
        for (TMoveList& slot : m_pPool->m_aSlots) {
            if (slot.inUse.exchange(1) != 0)
                continue;
            slot.publishedCount.exchange(0);
            slot.reservedCount.exchange(0);
            m_pPool->m_nInUse.fetch_add(1);
            m_pSlot = &slot;
            if (m_ppPublish != nullptr)
                *m_ppPublish = &slot;
            return &slot;
        }
        // Another run took the last free list after the count was read: look again.
    }
}

void TLiveSolutionsLease::Release()
{
    if (m_pSlot == nullptr)
        return;
    if (m_ppPublish != nullptr)
        *m_ppPublish = nullptr;
    m_pSlot->inUse.exchange(0);
    m_pPool->m_nInUse.fetch_sub(1);
    m_pSlot = nullptr;
}

int16_t AtomicIncrement16(std::atomic<int16_t>* pCounter)
{
    return static_cast<int16_t>(pCounter->fetch_add(1) + 1);
}

bool HaveSameMoves(const std::vector<TMove>& a, const std::vector<TMove>& b)
{
    if (a.size() != b.size())
        return false;
    // TMove's equality compares from, to and the promotion kind, not the ordering byte.
    for (const TMove& move : a) {
        if (std::find(b.begin(), b.end(), move) == b.end())
            return false;
    }
    return true;
}

bool HaveSameMoves(const CMoveVector& a, const CMoveVector& b)
{
    return HaveSameMoves(a.m_vMoves, b.m_vMoves);
}

void ShowTooManyProblemsWarning()
{
    platform::GetUiHost().ShowMessage(GetLanguageText(kTooManyProblemsText),
                                      GetLanguageText(kWarningCaption),
                                      platform::UiIcon::Information);
}
