#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/locks.h"
#include "platform/sync.h"

namespace {

void WaitUntil(const std::function<bool()>& condition) {
    while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

TEST(RwSpinLock, ReentrantExclusiveOwner) {
    CRwSpinLock lock;
    {
        CRwSpinLockExclusiveGuard a(lock);
        EXPECT_EQ(lock.ownerThreadId.load(), GetLockThreadId());
        {
            CRwSpinLockExclusiveGuard b(lock);
            {
                CRwSpinLockExclusiveGuard c(lock);
                EXPECT_EQ(lock.recursionCount.load(), 2);
            }
            EXPECT_EQ(lock.recursionCount.load(), 1);
        }
        EXPECT_EQ(lock.recursionCount.load(), 0);
        EXPECT_EQ(lock.exclusiveFlag.load(), 1);
        // The owner reads without waiting; its shared hold leaves the reader count as it was.
        {
            CRwSpinLockSharedGuard shared(lock);
            EXPECT_EQ(lock.activeReaders.load(), 1);
            // Re-entering while holding a shared hold does not wait for itself.
            CRwSpinLockExclusiveGuard again(lock);
        }
        EXPECT_EQ(lock.activeReaders.load(), 0);
    }
    EXPECT_EQ(lock.exclusiveFlag.load(), 0);
    EXPECT_EQ(lock.ownerThreadId.load(), 0);
    EXPECT_EQ(lock.pendingWriters.load(), 0);
    CRwSpinLockExclusiveGuard none(nullptr);
    CRwSpinLockSharedGuard noneShared(nullptr);
}

TEST(RwSpinLockConcurrency, ExclusiveAndSharedHoldsExclude) {
    CRwSpinLock lock;
    long long a = 0, b = 0;  // writers keep a == b; plain data, guarded by the lock only
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                CRwSpinLockExclusiveGuard g(lock);
                ++a;
                ++b;
            }
        });
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                CRwSpinLockSharedGuard g(lock);
                if (a != b) ++torn;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(a, 8000);
    EXPECT_EQ(b, 8000);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(lock.activeReaders.load(), 0);
    EXPECT_EQ(lock.exclusiveFlag.load(), 0);
}

TEST(RwSpinLockConcurrency, ReaderArrivingWhileWriterDrainsWaitsForTheWriter) {
    CRwSpinLock lock;
    std::atomic<int> value{0};
    std::atomic<int> seenByLateReader{-1};
    auto first = std::make_unique<CRwSpinLockSharedGuard>(lock);
    std::thread writer([&] {
        CRwSpinLockExclusiveGuard g(lock);
        value = 1;
    });
    WaitUntil([&] { return lock.pendingWriters.load() == 1; });  // the writer waits for readers
    std::thread lateReader([&] {
        CRwSpinLockSharedGuard g(lock);
        seenByLateReader = value.load();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(seenByLateReader.load(), -1);  // still waiting behind the writer
    first.reset();
    writer.join();
    lateReader.join();
    EXPECT_EQ(seenByLateReader.load(), 1);
}

namespace {

std::atomic<uint64_t> g_fakeNow{1000};
std::mutex g_sleepsMutex;
std::vector<uint32_t> g_sleeps;

void RecordSleep(uint32_t ms) {
    {
        std::lock_guard<std::mutex> hold(g_sleepsMutex);
        g_sleeps.push_back(ms);
    }
    g_fakeNow += 10;  // each wait takes 10 ms of the fake clock
    std::this_thread::yield();
}
uint64_t FakeTicks() { return g_fakeNow.load(); }

size_t SleepCount() {
    std::lock_guard<std::mutex> hold(g_sleepsMutex);
    return g_sleeps.size();
}

}  // namespace

TEST(RwSpinLockConcurrency, WaitingReaderSleepsZeroThenOne) {
    CRwSpinLock lock;
    SetLockWaitHooks({RecordSleep, FakeTicks});
    std::thread reader;
    {
        CRwSpinLockExclusiveGuard held(lock);
        reader = std::thread([&] { CRwSpinLockSharedGuard g(lock); });
        WaitUntil([] { return SleepCount() >= 40; });
    }
    reader.join();
    ResetLockWaitHooks();
    std::lock_guard<std::mutex> hold(g_sleepsMutex);
    ASSERT_GE(g_sleeps.size(), 40u);
    // 0 .. 250 ms of the wait: Sleep(0); from 256 ms on: Sleep(1).
    for (size_t i = 0; i < g_sleeps.size(); ++i) EXPECT_EQ(g_sleeps[i], i < 26 ? 0u : 1u) << i;
}

TEST(CriticalSectionGuard, LeavesOnlyWhatItEntered) {
    platform::CriticalSection section;
    auto othersCanEnter = [&] {
        bool ok = false;
        std::thread t([&] {
            ok = section.TryEnter();
            if (ok) section.Leave();
        });
        t.join();
        return ok;
    };
    { CCriticalSectionGuard notEntered(&section, false); }
    EXPECT_TRUE(othersCanEnter());
    {
        CCriticalSectionGuard g(section);
        EXPECT_EQ(g.m_nNesting, 1);
        EXPECT_FALSE(othersCanEnter());
        g.Leave();
        EXPECT_EQ(g.m_nNesting, 0);
        EXPECT_TRUE(othersCanEnter());
    }
    EXPECT_TRUE(othersCanEnter());
    // The section is still balanced: entering and leaving once more works.
    section.Enter();
    EXPECT_FALSE(othersCanEnter());
    section.Leave();
}

TEST(CounterGateConcurrency, OneHolderAtATime) {
    std::atomic<int32_t> counter{0};
    std::atomic<bool> secondHolds{false};
    std::thread second;
    {
        CCounterGate first(&counter);
        EXPECT_EQ(counter.load(), 1);
        second = std::thread([&] {
            CCounterGate g(&counter);
            secondHolds = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(secondHolds.load());
    }
    second.join();
    EXPECT_TRUE(secondHolds.load());
    EXPECT_EQ(counter.load(), 0);

    long long shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                CCounterGate g(&counter);
                ++shared;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, 2000);
    EXPECT_EQ(counter.load(), 0);
}

TEST(ByteCounterGuard, RaisesForTheScopeAndWraps) {
    uint8_t counter = 255;
    {
        CByteCounterGuard g(&counter);
        EXPECT_EQ(counter, 0);
    }
    EXPECT_EQ(counter, 255);
}
