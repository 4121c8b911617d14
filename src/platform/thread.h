#pragma once
// Threads with an explicit stack size and priority, and handles to wait for them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace platform {

constexpr uint32_t kInfiniteWait = 0xFFFFFFFF;
constexpr int kWaitTimedOut = -1;
// The largest stack a thread may ask for; larger requests fail (Windows takes 32 bits).
constexpr size_t kMaxThreadStackBytes = 0xFFFF0000u;

enum class ThreadPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };

struct TThreadState;

// Owns one reference to a thread. An empty handle stands for a thread that could not
// start. Dropping a handle that was neither joined nor detached detaches the thread:
// it runs on to its end (as closing a thread handle does on Windows).
class CThreadHandle {
public:
    CThreadHandle() = default;
    ~CThreadHandle();
    CThreadHandle(CThreadHandle&& other) noexcept : m_pState(other.m_pState) { other.m_pState = nullptr; }
    CThreadHandle& operator=(CThreadHandle&& other) noexcept;
    CThreadHandle(const CThreadHandle&) = delete;
    CThreadHandle& operator=(const CThreadHandle&) = delete;

    bool IsEmpty() const { return m_pState == nullptr; }
    explicit operator bool() const { return m_pState != nullptr; }
    // True once the thread function has returned.
    bool HasEnded() const;
    // Waits up to ms milliseconds for the end of the thread; true when it ended.
    bool Wait(uint32_t ms = kInfiniteWait) const;
    // Waits for the end and releases the thread; the handle becomes empty.
    void Join();
    // Lets the thread run on by itself; the handle becomes empty.
    void Detach();

private:
    friend CThreadHandle StartThread(std::function<void()>, size_t, ThreadPriority);
    friend bool WaitForAllThreads(std::span<const CThreadHandle* const>, uint32_t);
    friend int WaitForAnyThread(std::span<const CThreadHandle* const>, uint32_t);
    explicit CThreadHandle(TThreadState* state) : m_pState(state) {}
    TThreadState* m_pState = nullptr;
};

// Starts fn on a new thread with a stack of stackBytes (0 = the system's default; small
// sizes are raised to the system's minimum). Returns an empty handle when the thread
// cannot be created, for example for a stack too large to reserve; never throws for that.
// An exception that leaves fn ends only that thread.
CThreadHandle StartThread(std::function<void()> fn, size_t stackBytes,
                          ThreadPriority priority = ThreadPriority::Normal);

// Waits until every thread has ended (empty handles count as ended); false on time-out.
bool WaitForAllThreads(std::span<const CThreadHandle* const> threads, uint32_t ms = kInfiniteWait);
// Waits until one of the threads has ended and returns its index (the lowest when several
// have); kWaitTimedOut after ms milliseconds. Empty handles count as ended.
int WaitForAnyThread(std::span<const CThreadHandle* const> threads, uint32_t ms = kInfiniteWait);

// Sets the priority of the calling thread; false when the system refuses.
bool SetCurrentThreadPriority(ThreadPriority priority);

}  // namespace platform
