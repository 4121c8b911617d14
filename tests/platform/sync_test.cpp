#include "platform/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using platform::CCriticalSectionScope;
using platform::CriticalSection;

TEST(CriticalSectionConcurrency, OwnerReentersAndOtherThreadCannotTryEnter)
{
    CriticalSection section(4000);
    section.Enter();
    section.Enter();  // re-entry on the owning thread must not deadlock
    EXPECT_TRUE(section.TryEnter());

    bool bOtherGotIt = true;
    std::thread([&] { bOtherGotIt = section.TryEnter(); }).join();
    EXPECT_FALSE(bOtherGotIt);

    // Still held after two of three leaves.
    section.Leave();
    section.Leave();
    std::thread([&] { bOtherGotIt = section.TryEnter(); }).join();
    EXPECT_FALSE(bOtherGotIt);

    section.Leave();
    std::thread([&] {
        bOtherGotIt = section.TryEnter();
        if (bOtherGotIt) section.Leave();
    }).join();
    EXPECT_TRUE(bOtherGotIt);
}

TEST(CriticalSectionConcurrency, GuardsACounterAcrossThreads)
{
    CriticalSection section(100);
    int64_t counter = 0;  // plain on purpose: the section is what protects it
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                CCriticalSectionScope scope(section);
                CCriticalSectionScope nested(section);
                ++counter;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8 * 20000);
}

TEST(CriticalSectionConcurrency, ScopeLeavesOnException)
{
    CriticalSection section;
    try {
        CCriticalSectionScope scope(section);
        throw 1;
    } catch (int) {
    }
    bool bFree = false;
    std::thread([&] {
        bFree = section.TryEnter();
        if (bFree) section.Leave();
    }).join();
    EXPECT_TRUE(bFree);
}
