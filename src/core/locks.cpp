#include "core/locks.h"

#include <thread>

#include "platform/clock.h"
#include "platform/sync.h"

namespace {

std::atomic<int32_t> g_nNextLockThreadId{1};

void DefaultSleep(uint32_t ms) { platform::Sleep(ms); }
uint64_t DefaultTicks() { return platform::GetTickCount64(); }

std::atomic<void (*)(uint32_t)> g_pfnSleep{DefaultSleep};
std::atomic<uint64_t (*)()> g_pfnTicks{DefaultTicks};

// Spin counts of the lock: back to back attempts and reads before a waiter yields.
// ThreadSanitizer serialises every atomic access to one address, so there a long spin only
// holds up the thread that would release the lock: the instrumented build spins briefly.
#if defined(__SANITIZE_THREAD__)
#define QUARNEL_SHORT_LOCK_SPINS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARNEL_SHORT_LOCK_SPINS 1
#endif
#endif
#ifdef QUARNEL_SHORT_LOCK_SPINS
constexpr int kExclusiveSpins = 64;
constexpr int kReaderDrainSpins = 65;
constexpr int kSharedSpins = 64;
#else
constexpr int kExclusiveSpins = 64000;
constexpr int kReaderDrainSpins = 64001;
constexpr int kSharedSpins = 64000;
#endif
constexpr uint64_t kSleepZeroPeriodMs = 256;
constexpr int kGateSpins = 4000;

// Sleeps between re-reads of a field: Sleep(0) during the first 256 ms of the wait,
// Sleep(1) afterwards.
class CBackoff {
public:
    void Wait() {
        uint64_t now = g_pfnTicks.load(std::memory_order_relaxed)();
        if (!m_bStarted) {
            m_nStart = now;
            m_bStarted = true;
        }
        g_pfnSleep.load(std::memory_order_relaxed)(now - m_nStart < kSleepZeroPeriodMs ? 0 : 1);
    }

private:
    bool m_bStarted = false;
    uint64_t m_nStart = 0;
};

}  // namespace

int32_t GetLockThreadId() {
    thread_local int32_t id = g_nNextLockThreadId.fetch_add(1);
    return id;
}

void SetLockWaitHooks(const TLockWaitHooks& hooks) {
    g_pfnSleep.store(hooks.pfnSleep ? hooks.pfnSleep : DefaultSleep);
    g_pfnTicks.store(hooks.pfnGetTickCount64 ? hooks.pfnGetTickCount64 : DefaultTicks);
}

void ResetLockWaitHooks() { SetLockWaitHooks({nullptr, nullptr}); }

// ---------------------------------------------------------------------------------------

CRwSpinLockExclusiveGuard::CRwSpinLockExclusiveGuard(CRwSpinLock* pLock) : m_pLock(pLock) {
    if (!pLock) return;
    CRwSpinLock& lock = *pLock;
    const int32_t me = GetLockThreadId();
    bool bReentered = false;
    auto attempt = [&] {
        if (lock.exclusiveFlag.load(std::memory_order_acquire) == 0 && lock.exclusiveFlag.exchange(1) == 0) {
            lock.ownerThreadId.store(me, std::memory_order_release);
            return true;
        }
        // Another thread may see a stale owner, but never its own id.
        if (lock.ownerThreadId.load(std::memory_order_acquire) == me) {
            lock.recursionCount.store(lock.recursionCount.load(std::memory_order_relaxed) + 1,
                                      std::memory_order_release);
            bReentered = true;
            return true;
        }
        return false;
    };
    bool bHeld = false;
    for (int i = 0; i < kExclusiveSpins && !bHeld; ++i) bHeld = attempt();
    for (uint32_t failures = 0; !bHeld; ++failures) {
        if (failures > uint32_t(kExclusiveSpins)) g_pfnSleep.load(std::memory_order_relaxed)(0);
        bHeld = attempt();
    }
    // The owner already excluded every other reader; its own shared holds must not make
    // it wait for itself.
    if (bReentered) return;
    lock.pendingWriters.fetch_add(1);
    if (lock.activeReaders.load() > 0) {
        for (int i = 0; i < kReaderDrainSpins && lock.activeReaders.load() > 0; ++i) {
        }
        while (lock.activeReaders.load() > 0) g_pfnSleep.load(std::memory_order_relaxed)(0);
    }
    lock.pendingWriters.fetch_sub(1);
}

CRwSpinLockExclusiveGuard::~CRwSpinLockExclusiveGuard() {
    if (!m_pLock) return;
    CRwSpinLock& lock = *m_pLock;
    int32_t extra = lock.recursionCount.load(std::memory_order_relaxed);
    if (extra > 0) {
        lock.recursionCount.store(extra - 1, std::memory_order_release);
        return;
    }
    lock.ownerThreadId.store(0, std::memory_order_release);
    lock.exclusiveFlag.exchange(0);
}

CRwSpinLockSharedGuard::CRwSpinLockSharedGuard(CRwSpinLock* pLock) : m_pLock(pLock) {
    if (!pLock) return;
    CRwSpinLock& lock = *pLock;
    const int32_t me = GetLockThreadId();
    // The exclusive holder reads without waiting.
    if (lock.exclusiveFlag.load(std::memory_order_acquire) != 0 &&
        lock.ownerThreadId.load(std::memory_order_acquire) == me) {
        lock.activeReaders.fetch_add(1);
        return;
    }
    // Writers first.
    if (lock.pendingWriters.load(std::memory_order_acquire) > 0) {
        for (int i = 0; i < kSharedSpins && lock.pendingWriters.load(std::memory_order_acquire) > 0; ++i) {
        }
        CBackoff backoff;
        while (lock.pendingWriters.load(std::memory_order_acquire) > 0) backoff.Wait();
    }
    if (lock.exclusiveFlag.load(std::memory_order_acquire) > 0) {
        for (int i = 0; i < kSharedSpins && lock.exclusiveFlag.load(std::memory_order_acquire) > 0; ++i) {
        }
    }
    for (;;) {
        CBackoff backoff;
        while (lock.exclusiveFlag.load(std::memory_order_acquire) > 0) backoff.Wait();
        lock.activeReaders.fetch_add(1);
        if (lock.exclusiveFlag.load() > 0 && lock.ownerThreadId.load(std::memory_order_acquire) != me) {
            // A writer got in first: back out and wait for it.
            lock.activeReaders.fetch_sub(1);
            continue;
        }
        return;
    }
}

CRwSpinLockSharedGuard::~CRwSpinLockSharedGuard() {
    if (m_pLock) m_pLock->activeReaders.fetch_sub(1);
}

// ---------------------------------------------------------------------------------------

CCriticalSectionGuard::CCriticalSectionGuard(platform::CriticalSection* pSection, bool bEnterNow)
    : m_nNesting(0), m_pSection(pSection) {
    if (bEnterNow && pSection) {
        pSection->Enter();
        m_nNesting = 1;
    }
}

CCriticalSectionGuard::~CCriticalSectionGuard() {
    if (m_nNesting > 0 && m_pSection) {
        --m_nNesting;
        m_pSection->Leave();
    }
}

void CCriticalSectionGuard::Leave() {
    --m_nNesting;
    if (m_pSection) m_pSection->Leave();
}

// ---------------------------------------------------------------------------------------

CCounterGate::CCounterGate(std::atomic<int32_t>* pCounter) : m_pCounter(pCounter), m_bArmed(false) {
    for (;;) {
        for (int i = 0; pCounter->load(std::memory_order_acquire) > 0; ++i)
            if (i >= kGateSpins) std::this_thread::yield();
        if (pCounter->fetch_add(1) + 1 == 1) {
            m_bArmed = true;
            return;
        }
        pCounter->fetch_sub(1);
    }
}

CCounterGate::~CCounterGate() {
    if (m_bArmed) m_pCounter->fetch_sub(1);
}
