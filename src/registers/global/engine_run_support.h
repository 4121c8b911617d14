#pragma once
// Small helpers of an engine run: scope guards that give a member of the problem record a
// value for the length of a block and put the old one back on every way out, the lease on
// one of the shared lists of found first moves, an atomic 16-bit increment, and the
// comparison of found and expected key moves.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/move.h"

namespace engine_run_detail {
template <typename T>
struct TStoredValue {
    using type = T;
    static T Load(const T& storage) { return storage; }
    static void Store(T& storage, T value) { storage = value; }
};
template <typename T>
struct TStoredValue<std::atomic<T>> {
    using type = T;
    static T Load(const std::atomic<T>& storage) { return storage.load(); }
    static void Store(std::atomic<T>& storage, T value) { storage.store(value); }
};
}  // namespace engine_run_detail

// Stores a new value in a variable (plain or atomic) and puts the saved value back when
// the block is left, also by an exception.
template <typename TStorage>
class TScopedValue {
    using TTraits = engine_run_detail::TStoredValue<TStorage>;

public:
    using TValue = typename TTraits::type;

    TScopedValue(TStorage* pStorage, TValue newValue)
        : m_savedValue(TTraits::Load(*pStorage)), m_pStorage(pStorage)
    {
        TTraits::Store(*pStorage, newValue);
    }
    ~TScopedValue() { TTraits::Store(*m_pStorage, m_savedValue); }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    TValue m_savedValue;
    TStorage* m_pStorage;
};

// The byte guard (the problem's finished flag) and the integer guard (its required
// heuristic bits).
using TScopedByte = TScopedValue<std::atomic<uint8_t>>;
using TScopedInt = TScopedValue<uint32_t>;

// The lease on one list of LiveSolutionsPool. Acquire takes a free list or none; the list
// (or null) is also stored through the publishing pointer. The destructor gives the list
// back and clears the publishing pointer.
class TLiveSolutionsLease {
public:
    explicit TLiveSolutionsLease(TLiveSolutionsPool* pPool) : m_pPool(pPool) {}
    ~TLiveSolutionsLease() { Release(); }
    TLiveSolutionsLease(const TLiveSolutionsLease&) = delete;
    TLiveSolutionsLease& operator=(const TLiveSolutionsLease&) = delete;

    // Null at once when all lists are taken; never waits for one.
    TMoveList* Acquire(TMoveList** ppPublish);
    void Release();
    TMoveList* GetSlot() const { return m_pSlot; }

private:
    TLiveSolutionsPool* m_pPool;
    TMoveList* m_pSlot = nullptr;
    TMoveList** m_ppPublish = nullptr;
};

// One locked add of 1; the new value.
int16_t AtomicIncrement16(std::atomic<int16_t>* pCounter);

// Same length, and every move of a found in b (from, to and promotion kind), in any order.
bool HaveSameMoves(const std::vector<TMove>& a, const std::vector<TMove>& b);
bool HaveSameMoves(const CMoveVector& a, const CMoveVector& b);

// The warning of an engine run that found no free list: "Too many problems being solved
// at the same time." in the language in force, as an information box.
void ShowTooManyProblemsWarning();
