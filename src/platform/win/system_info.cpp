#include "platform/system_info.h"

#include <windows.h>
#include <psapi.h>

#include <set>
#include <utility>
#include <vector>

namespace platform {

uint32_t GetLogicalProcessorCount()
{
    const DWORD n = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    if (n > 0) return n;
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

uint32_t GetPhysicalCoreCount()
{
    static const uint32_t s_nCores = [] {
        DWORD length = 0;
        ::GetLogicalProcessorInformation(nullptr, &length);
        if (length == 0) return GetLogicalProcessorCount();
        std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> info(length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1);
        length = static_cast<DWORD>(info.size() * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
        if (!::GetLogicalProcessorInformation(info.data(), &length)) return GetLogicalProcessorCount();
        uint32_t nCores = 0;
        for (size_t i = 0; i < length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION); ++i) {
            if (info[i].Relationship == RelationProcessorCore) ++nCores;
        }
        return nCores > 0 ? nCores : GetLogicalProcessorCount();
    }();
    return s_nCores;
}

uint64_t GetProcessWorkingSetBytes()
{
    // The kernel32 entry point (Windows 7 on), so no psapi library is needed.
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return static_cast<uint64_t>(counters.WorkingSetSize);
}

uint64_t GetPhysicalMemoryBytes()
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof(status);
    if (!::GlobalMemoryStatusEx(&status)) return 0;
    return status.ullTotalPhys;
}

uint32_t GetCurrentProcessId()
{
    return ::GetCurrentProcessId();
}

ProcessPriority GetProcessPriority()
{
    switch (::GetPriorityClass(::GetCurrentProcess())) {
    case IDLE_PRIORITY_CLASS: return ProcessPriority::Idle;
    case BELOW_NORMAL_PRIORITY_CLASS: return ProcessPriority::BelowNormal;
    case ABOVE_NORMAL_PRIORITY_CLASS: return ProcessPriority::AboveNormal;
    case HIGH_PRIORITY_CLASS:
    case REALTIME_PRIORITY_CLASS: return ProcessPriority::High;
    default: return ProcessPriority::Normal;
    }
}

bool SetProcessPriority(ProcessPriority priority)
{
    DWORD priorityClass = NORMAL_PRIORITY_CLASS;
    switch (priority) {
    case ProcessPriority::Idle: priorityClass = IDLE_PRIORITY_CLASS; break;
    case ProcessPriority::BelowNormal: priorityClass = BELOW_NORMAL_PRIORITY_CLASS; break;
    case ProcessPriority::Normal: priorityClass = NORMAL_PRIORITY_CLASS; break;
    case ProcessPriority::AboveNormal: priorityClass = ABOVE_NORMAL_PRIORITY_CLASS; break;
    case ProcessPriority::High: priorityClass = HIGH_PRIORITY_CLASS; break;
    }
    return ::SetPriorityClass(::GetCurrentProcess(), priorityClass) != FALSE;
}

uint64_t GetProcessAffinityMask()
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &processMask, &systemMask)) return 0;
    return static_cast<uint64_t>(processMask);
}

bool SetProcessAffinityMask(uint64_t mask)
{
    if (mask == 0) return false;
    return ::SetProcessAffinityMask(::GetCurrentProcess(), static_cast<DWORD_PTR>(mask)) != FALSE;
}

std::wstring GetProcessImagePath(uint32_t nProcessId)
{
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, nProcessId);
    if (hProcess == nullptr)
        return {};
    wchar_t buffer[32768];
    DWORD nLength = static_cast<DWORD>(sizeof buffer / sizeof buffer[0]);
    const BOOL bOk = QueryFullProcessImageNameW(hProcess, 0, buffer, &nLength);
    CloseHandle(hProcess);
    if (!bOk)
        return {};
    return std::wstring(buffer, nLength);
}

}  // namespace platform
