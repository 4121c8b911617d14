#pragma once
// The engine's small locks, all taken through scope guards:
// - CRwSpinLock: reader-writer spin lock for very short sections under heavy contention,
//   re-entrant for its exclusive owner, preferring writers, spinning hard before it yields;
// - CCriticalSectionGuard: a nesting guard over a platform critical section;
// - CCounterGate: makes the caller the only holder of a shared counter;
// - CByteCounterGuard: raises a byte counter of the calling thread for a scope.
#include <atomic>
#include <cstdint>

namespace platform {
class CriticalSection;
}

// A small non-zero number per thread, fixed for the thread's life.
int32_t GetLockThreadId();

// The sleep and tick functions the lock waits use. Tests may replace them before any
// thread waits; the defaults are the platform's Sleep and GetTickCount64.
struct TLockWaitHooks {
    void (*pfnSleep)(uint32_t ms);
    uint64_t (*pfnGetTickCount64)();
};
void SetLockWaitHooks(const TLockWaitHooks& hooks);
void ResetLockWaitHooks();

// Five 32-bit fields, all zero when free (a zero-initialised static lock is free).
struct CRwSpinLock {
    std::atomic<int32_t> exclusiveFlag{0};   // 1 while held exclusively
    std::atomic<int32_t> recursionCount{0};  // extra exclusive holds of the owner
    std::atomic<int32_t> pendingWriters{0};  // exclusive holders waiting for readers to leave
    std::atomic<int32_t> activeReaders{0};   // shared holds
    std::atomic<int32_t> ownerThreadId{0};   // GetLockThreadId() of the exclusive holder, 0 none
};

// Holds the lock exclusively for its life (nothing when the lock is null). The owner may
// take it again, and may take shared holds on top. A thread that holds a shared hold must
// not take the lock exclusively.
class CRwSpinLockExclusiveGuard {
public:
    explicit CRwSpinLockExclusiveGuard(CRwSpinLock* pLock);
    explicit CRwSpinLockExclusiveGuard(CRwSpinLock& lock) : CRwSpinLockExclusiveGuard(&lock) {}
    ~CRwSpinLockExclusiveGuard();
    CRwSpinLockExclusiveGuard(const CRwSpinLockExclusiveGuard&) = delete;
    CRwSpinLockExclusiveGuard& operator=(const CRwSpinLockExclusiveGuard&) = delete;

    CRwSpinLock* m_pLock;
};

// Holds the lock shared for its life (nothing when the lock is null). Waits while writers
// are pending or the lock is held exclusively, except by the calling thread.
class CRwSpinLockSharedGuard {
public:
    explicit CRwSpinLockSharedGuard(CRwSpinLock* pLock);
    explicit CRwSpinLockSharedGuard(CRwSpinLock& lock) : CRwSpinLockSharedGuard(&lock) {}
    ~CRwSpinLockSharedGuard();
    CRwSpinLockSharedGuard(const CRwSpinLockSharedGuard&) = delete;
    CRwSpinLockSharedGuard& operator=(const CRwSpinLockSharedGuard&) = delete;

    CRwSpinLock* m_pLock;
};

// A guard over a critical section owned elsewhere, with a nesting count.
class CCriticalSectionGuard {
public:
    CCriticalSectionGuard(platform::CriticalSection* pSection, bool bEnterNow);
    CCriticalSectionGuard(platform::CriticalSection& section, bool bEnterNow = true)
        : CCriticalSectionGuard(&section, bEnterNow) {}
    ~CCriticalSectionGuard();
    CCriticalSectionGuard(const CCriticalSectionGuard&) = delete;
    CCriticalSectionGuard& operator=(const CCriticalSectionGuard&) = delete;

    // Leaves once; only while the guard holds the section.
    void Leave();

    int32_t m_nNesting;
    platform::CriticalSection* m_pSection;
};

// Waits until the shared counter is 0 and raises it to 1 for the guard's life.
class CCounterGate {
public:
    explicit CCounterGate(std::atomic<int32_t>* pCounter);
    ~CCounterGate();
    CCounterGate(const CCounterGate&) = delete;
    CCounterGate& operator=(const CCounterGate&) = delete;

    std::atomic<int32_t>* m_pCounter;
    bool m_bArmed;
};

// Adds 1 to a byte counter of the calling thread for the guard's life (wrapping).
class CByteCounterGuard {
public:
    explicit CByteCounterGuard(uint8_t* pCounter) : m_pCounter(pCounter) { ++*m_pCounter; }
    ~CByteCounterGuard() { --*m_pCounter; }
    CByteCounterGuard(const CByteCounterGuard&) = delete;
    CByteCounterGuard& operator=(const CByteCounterGuard&) = delete;

    uint8_t* m_pCounter;
};
