#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/clock.h"

using namespace platform;

namespace {

// Uses about 64 KiB of stack per level; the pages are touched so that an overflow shows.
__attribute__((noinline)) uint64_t RecurseDeep(int depth)
{
    volatile unsigned char frame[64 * 1024];
    for (size_t i = 0; i < sizeof(frame); i += 512) frame[i] = static_cast<unsigned char>(depth + i);
    const uint64_t below = depth > 0 ? RecurseDeep(depth - 1) : 0;
    return below + frame[depth % sizeof(frame)];  // use after the call: no tail call
}

}  // namespace

TEST(Thread, SixteenMiBStackSurvivesEightMiBRecursion)
{
    std::atomic<bool> bDone{false};
    CThreadHandle thread = StartThread(
        [&] {
            RecurseDeep(128);  // 128 x 64 KiB = 8 MiB
            bDone = true;
        },
        16u << 20);
    ASSERT_FALSE(thread.IsEmpty());
    thread.Join();
    EXPECT_TRUE(thread.IsEmpty());
    EXPECT_TRUE(bDone);
}

TEST(Thread, ImpossibleStackSizeGivesAnEmptyHandle)
{
    bool bRan = false;
    CThreadHandle thread = StartThread([&] { bRan = true; }, SIZE_MAX / 2);
    EXPECT_TRUE(thread.IsEmpty());
    EXPECT_TRUE(thread.Wait(0));  // an empty handle counts as ended
    thread.Join();                // and joining it does nothing
    EXPECT_FALSE(bRan);
}

TEST(Thread, SmallStackIsRaisedToTheMinimum)
{
    std::atomic<int> value{0};
    CThreadHandle thread = StartThread([&] { value = 7; }, 1, ThreadPriority::BelowNormal);
    ASSERT_FALSE(thread.IsEmpty());
    EXPECT_TRUE(thread.Wait(10000));
    thread.Join();
    EXPECT_EQ(value, 7);
}

TEST(ThreadConcurrency, WaitAnyReturnsTheIndexOfTheThreadThatEnded)
{
    std::atomic<int> release{-1};
    std::atomic<bool> bAll{false};
    std::vector<CThreadHandle> threads;
    for (int i = 0; i < 3; ++i) {
        threads.push_back(StartThread(
            [&, i] {
                while (release != i && !bAll) Sleep(1);
            },
            1u << 20));
        ASSERT_FALSE(threads.back().IsEmpty());
    }
    const CThreadHandle* handles[] = {&threads[0], &threads[1], &threads[2]};

    EXPECT_EQ(WaitForAnyThread(handles, 20), kWaitTimedOut);
    EXPECT_FALSE(WaitForAllThreads(handles, 0));
    release = 2;
    EXPECT_EQ(WaitForAnyThread(handles, 10000), 2);
    EXPECT_TRUE(threads[2].HasEnded());
    EXPECT_FALSE(threads[0].Wait(0));

    bAll = true;
    EXPECT_TRUE(WaitForAllThreads(handles, 10000));
    for (CThreadHandle& t : threads) t.Join();
}

TEST(ThreadConcurrency, ThrowingThreadEndsAloneAndDetachedThreadRunsOn)
{
    CThreadHandle thrower = StartThread([] { throw std::runtime_error("worker failed"); }, 0);
    ASSERT_FALSE(thrower.IsEmpty());
    EXPECT_TRUE(thrower.Wait(10000));
    thrower.Join();

    std::atomic<bool> bGo{false};
    std::atomic<bool> bFinished{false};
    {
        CThreadHandle detached = StartThread(
            [&] {
                while (!bGo) Sleep(1);
                bFinished = true;
            },
            0);
        ASSERT_FALSE(detached.IsEmpty());
    }  // the handle goes; the thread runs on
    bGo = true;
    const uint64_t deadline = GetTickCount64() + 10000;
    while (!bFinished && GetTickCount64() < deadline) Sleep(1);
    EXPECT_TRUE(bFinished);
}
