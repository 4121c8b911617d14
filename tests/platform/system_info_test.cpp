#include "platform/system_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include "peer_requirement.h"

using namespace platform;

TEST(SystemInfo, CountsAreSane)
{
    EXPECT_GE(GetLogicalProcessorCount(), 1u);
    EXPECT_GE(GetPhysicalCoreCount(), 1u);
    EXPECT_LE(GetPhysicalCoreCount(), GetLogicalProcessorCount());
    EXPECT_GT(GetPhysicalMemoryBytes(), 64ull << 20);
    EXPECT_NE(GetCurrentProcessId(), 0u);
    EXPECT_NE(GetProcessAffinityMask(), 0u);
}

#ifndef _WIN32

TEST(SystemInfo, PhysicalCoresAgreeWithLscpu)
{
    FILE* pipe = ::popen("lscpu -p=CORE,SOCKET 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> pairs;
    char line[256];
    while (std::fgets(line, sizeof(line), pipe)) {
        if (line[0] == '#') continue;
        pairs.insert(line);
    }
    const int status = ::pclose(pipe);
    if (status != 0 || pairs.empty()) QUARNEL_PEER_MISSING("lscpu not available");
    EXPECT_EQ(GetPhysicalCoreCount(), pairs.size());
    EXPECT_EQ(GetLogicalProcessorCount(), std::thread::hardware_concurrency());
}

TEST(SystemInfo, PhysicalMemoryAgreesWithMeminfo)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    uint64_t kb = 0;
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream in(line);
        in >> key >> kb;
        if (key == "MemTotal:") break;
    }
    ASSERT_EQ(key, "MemTotal:");
    // MemTotal is given in kB and rounded to pages; allow a few pages of difference.
    const uint64_t bytes = GetPhysicalMemoryBytes();
    EXPECT_NEAR(static_cast<double>(bytes), static_cast<double>(kb * 1024), 64.0 * 1024);
}

#endif

TEST(SystemInfo, AffinityAndPriorityRoundTrip)
{
    const uint64_t mask = GetProcessAffinityMask();
    ASSERT_NE(mask, 0u);
    const uint64_t lowest = mask & (~mask + 1);
    EXPECT_FALSE(SetProcessAffinityMask(0));
    // A thread that already runs is narrowed too (Linux keeps the mask per thread).
    std::atomic<bool> bNarrowed{false};
    uint64_t runningMask = 0;
    std::thread running([&] {
        while (!bNarrowed) std::this_thread::yield();
        runningMask = GetProcessAffinityMask();
    });
    ASSERT_TRUE(SetProcessAffinityMask(lowest));
    bNarrowed = true;
    running.join();
    EXPECT_EQ(runningMask, lowest);
    EXPECT_EQ(GetProcessAffinityMask(), lowest);
    // A thread started now inherits the narrowed mask.
    uint64_t threadMask = 0;
    std::thread([&] { threadMask = GetProcessAffinityMask(); }).join();
    EXPECT_EQ(threadMask, lowest);
    EXPECT_TRUE(SetProcessAffinityMask(mask));
    EXPECT_EQ(GetProcessAffinityMask(), mask);

    const ProcessPriority before = GetProcessPriority();
    if (before == ProcessPriority::Normal) {
        // Lowering is always allowed; raising back may need rights on Linux, so it is
        // checked only where it succeeds.
        EXPECT_TRUE(SetProcessPriority(ProcessPriority::BelowNormal));
        EXPECT_EQ(GetProcessPriority(), ProcessPriority::BelowNormal);
        if (SetProcessPriority(ProcessPriority::Normal)) {
            EXPECT_EQ(GetProcessPriority(), ProcessPriority::Normal);
        }
    }
}
