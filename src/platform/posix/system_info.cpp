#include "platform/system_info.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace platform {

namespace {

bool ReadLongFromFile(const std::string& path, long& value)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return false;
    const bool bOk = std::fscanf(file, "%ld", &value) == 1;
    std::fclose(file);
    return bOk;
}

// The processors listed in a sysfs range list such as "0-3,8,10-11"; empty on failure.
std::vector<long> ReadCpuList(const char* path)
{
    std::vector<long> cpus;
    FILE* file = std::fopen(path, "r");
    if (!file) return cpus;
    char text[4096] = {};
    const bool bRead = std::fgets(text, sizeof(text), file) != nullptr;
    std::fclose(file);
    if (!bRead) return cpus;
    const char* p = text;
    while (*p >= '0' && *p <= '9') {
        char* end = nullptr;
        const long first = std::strtol(p, &end, 10);
        long last = first;
        p = end;
        if (*p == '-') {
            last = std::strtol(p + 1, &end, 10);
            p = end;
        }
        for (long cpu = first; cpu <= last && cpus.size() < 65536; ++cpu) cpus.push_back(cpu);
        if (*p == ',') ++p;
    }
    return cpus;
}

// Calls apply(thread id) for every thread of the process; false when one refused.
// Linux keeps the nice value and the processor mask per thread, so a setting of the
// process is a setting of each of its threads (new threads inherit from their creator).
template <class Apply>
bool ApplyToEveryThread(Apply apply)
{
    bool bAny = false;
    bool bAll = true;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
            if (apply(static_cast<pid_t>(std::atol(entry->d_name)))) bAny = true;
            else bAll = false;
        }
        ::closedir(dir);
    }
    if (!bAny) return apply(0);
    return bAll;
}

// Nice values that stand for the priority classes of the process.
constexpr int kNiceIdle = 19;
constexpr int kNiceBelowNormal = 10;
constexpr int kNiceAboveNormal = -5;
constexpr int kNiceHigh = -10;

}  // namespace

uint32_t GetLogicalProcessorCount()
{
    const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1;
}

uint32_t GetPhysicalCoreCount()
{
    static const uint32_t s_nCores = [] {
        // Online processors only, as the logical count; each contributes its (core, package).
        std::set<std::pair<long, long>> cores;
        for (const long cpu : ReadCpuList("/sys/devices/system/cpu/online")) {
            const std::string topology = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
            long core = 0;
            long package = 0;
            if (!ReadLongFromFile(topology + "core_id", core)) continue;
            if (!ReadLongFromFile(topology + "physical_package_id", package)) package = 0;
            cores.emplace(core, package);
        }
        return cores.empty() ? GetLogicalProcessorCount() : static_cast<uint32_t>(cores.size());
    }();
    return s_nCores;
}

uint64_t GetPhysicalMemoryBytes()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

uint64_t GetProcessWorkingSetBytes()
{
    // The second field of /proc/self/statm: resident pages.
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long size = 0, resident = 0;
    const bool bOk = std::fscanf(file, "%llu %llu", &size, &resident) == 2;
    std::fclose(file);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (!bOk || pageSize <= 0) return 0;
    return static_cast<uint64_t>(resident) * static_cast<uint64_t>(pageSize);
}

uint32_t GetCurrentProcessId()
{
    return static_cast<uint32_t>(::getpid());
}

ProcessPriority GetProcessPriority()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (nice == -1 && errno != 0) return ProcessPriority::Normal;
    if (nice >= kNiceIdle) return ProcessPriority::Idle;
    if (nice > 0) return ProcessPriority::BelowNormal;
    if (nice == 0) return ProcessPriority::Normal;
    if (nice > kNiceHigh) return ProcessPriority::AboveNormal;
    return ProcessPriority::High;
}

bool SetProcessPriority(ProcessPriority priority)
{
    int nice = 0;
    switch (priority) {
    case ProcessPriority::Idle: nice = kNiceIdle; break;
    case ProcessPriority::BelowNormal: nice = kNiceBelowNormal; break;
    case ProcessPriority::Normal: nice = 0; break;
    case ProcessPriority::AboveNormal: nice = kNiceAboveNormal; break;
    case ProcessPriority::High: nice = kNiceHigh; break;
    }
    return ApplyToEveryThread([nice](pid_t tid) { return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0; });
}

uint64_t GetProcessAffinityMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) {
        if (CPU_ISSET(i, &set)) mask |= uint64_t{1} << i;
    }
    return mask;
}

bool SetProcessAffinityMask(uint64_t mask)
{
    if (mask == 0) return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < 64; ++i) {
        if (mask & (uint64_t{1} << i)) CPU_SET(i, &set);
    }
    return ApplyToEveryThread([&set](pid_t tid) { return ::sched_setaffinity(tid, sizeof(set), &set) == 0; });
}

std::wstring GetProcessImagePath(uint32_t nProcessId)
{
    const std::string link = "/proc/" + std::to_string(nProcessId) + "/exe";
    char buffer[4096];
    const ssize_t nLength = readlink(link.c_str(), buffer, sizeof buffer);
    if (nLength <= 0 || static_cast<size_t>(nLength) >= sizeof buffer)
        return {};
    return Utf8ToWide(std::string_view(buffer, static_cast<size_t>(nLength)));
}

}  // namespace platform
