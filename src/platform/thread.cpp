#include "platform/thread.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

#include "platform/internal.h"

namespace platform {

struct TThreadState {
    std::function<void()> m_fn;
    ThreadPriority m_priority = ThreadPriority::Normal;
    pthread_t m_thread{};
    std::atomic<int> m_nRefs{2};  // the handle and the running thread
    bool m_bEnded = false;         // guarded by the end signal's mutex
    bool m_bReleased = false;      // joined or detached (only the handle's owner touches it)
};

namespace {

// One condition for the ends of all threads: a waiter for any of several threads
// wakes on each end and looks at the threads it waits for. Never destroyed, because
// detached threads may still end while the process exits.
struct TEndSignal {
    std::mutex m_mutex;
    std::condition_variable m_condition;
};
TEndSignal& EndSignal()
{
    static TEndSignal* s_pSignal = new TEndSignal;
    return *s_pSignal;
}

void ReleaseState(TThreadState* state)
{
    if (state->m_nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete state;
}

void* RunThread(void* arg)
{
    auto* state = static_cast<TThreadState*>(arg);
    if (state->m_priority != ThreadPriority::Normal) SetCurrentThreadPriority(state->m_priority);
    try {
        state->m_fn();
    } catch (...) {
        // Thread code reports its own errors; an escaped exception must not end the process.
    }
    state->m_fn = nullptr;
    {
        std::lock_guard<std::mutex> lock(EndSignal().m_mutex);
        state->m_bEnded = true;
    }
    EndSignal().m_condition.notify_all();
    ReleaseState(state);
    return nullptr;
}

template <class Ready>
bool WaitUntil(uint32_t ms, Ready ready)
{
    std::unique_lock<std::mutex> lock(EndSignal().m_mutex);
    if (ms == kInfiniteWait) {
        EndSignal().m_condition.wait(lock, ready);
        return true;
    }
    return EndSignal().m_condition.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

}  // namespace

CThreadHandle::~CThreadHandle()
{
    if (m_pState) Detach();
}

CThreadHandle& CThreadHandle::operator=(CThreadHandle&& other) noexcept
{
    if (this != &other) {
        if (m_pState) Detach();
        m_pState = other.m_pState;
        other.m_pState = nullptr;
    }
    return *this;
}

bool CThreadHandle::HasEnded() const
{
    if (!m_pState) return true;
    std::lock_guard<std::mutex> lock(EndSignal().m_mutex);
    return m_pState->m_bEnded;
}

bool CThreadHandle::Wait(uint32_t ms) const
{
    if (!m_pState) return true;
    TThreadState* state = m_pState;
    return WaitUntil(ms, [state] { return state->m_bEnded; });
}

void CThreadHandle::Join()
{
    if (!m_pState) return;
    pthread_join(m_pState->m_thread, nullptr);
    ReleaseState(m_pState);
    m_pState = nullptr;
}

void CThreadHandle::Detach()
{
    if (!m_pState) return;
    pthread_detach(m_pState->m_thread);
    ReleaseState(m_pState);
    m_pState = nullptr;
}

CThreadHandle StartThread(std::function<void()> fn, size_t stackBytes, ThreadPriority priority)
{
    if (!fn || stackBytes > kMaxThreadStackBytes) return {};
    auto* state = new (std::nothrow) TThreadState;
    if (!state) return {};
    state->m_fn = std::move(fn);
    state->m_priority = priority;

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete state;
        return {};
    }
    bool bOk = true;
    if (stackBytes != 0) {
        constexpr size_t kPage = 65536;  // a multiple of the page size on every system we run on
        size_t size = std::max(stackBytes, GetMinimumThreadStackBytes());
        size = (size + kPage - 1) / kPage * kPage;
        bOk = pthread_attr_setstacksize(&attr, size) == 0;
    }
    bOk = bOk && pthread_create(&state->m_thread, &attr, RunThread, state) == 0;
    pthread_attr_destroy(&attr);
    if (!bOk) {
        delete state;
        return {};
    }
    return CThreadHandle(state);
}

bool WaitForAllThreads(std::span<const CThreadHandle* const> threads, uint32_t ms)
{
    auto allEnded = [&] {
        for (const CThreadHandle* t : threads) {
            if (t && t->m_pState && !t->m_pState->m_bEnded) return false;
        }
        return true;
    };
    return WaitUntil(ms, allEnded);
}

int WaitForAnyThread(std::span<const CThreadHandle* const> threads, uint32_t ms)
{
    int found = kWaitTimedOut;
    auto anyEnded = [&] {
        for (size_t i = 0; i < threads.size(); ++i) {
            const CThreadHandle* t = threads[i];
            if (!t || !t->m_pState || t->m_pState->m_bEnded) {
                found = static_cast<int>(i);
                return true;
            }
        }
        return false;
    };
    if (threads.empty()) return kWaitTimedOut;
    return WaitUntil(ms, anyEnded) ? found : kWaitTimedOut;
}

}  // namespace platform
