#pragma once
// Facts about the machine and the running process.
#include <cstdint>
#include <string>

namespace platform {

// Logical processors the system has (at least 1).
uint32_t GetLogicalProcessorCount();
// Physical cores: distinct (core, package) pairs of the processor topology (at least 1).
uint32_t GetPhysicalCoreCount();
// Installed physical memory in bytes.
uint64_t GetPhysicalMemoryBytes();
// Physical memory the running process occupies now (its working set / resident set), bytes;
// 0 when it cannot be read.
uint64_t GetProcessWorkingSetBytes();
uint32_t GetCurrentProcessId();
// Full path of the main program file of a process; empty when the process cannot be
// opened or the name read.
std::wstring GetProcessImagePath(uint32_t nProcessId);

enum class ProcessPriority { Idle, BelowNormal, Normal, AboveNormal, High };
ProcessPriority GetProcessPriority();
// False when the system refuses (raising the priority needs rights on Linux).
bool SetProcessPriority(ProcessPriority priority);

// Bit i set = the process may run on logical processor i (processors 0-63).
uint64_t GetProcessAffinityMask();
// Applies to every thread of the process; false when the mask is empty or refused.
bool SetProcessAffinityMask(uint64_t mask);

}  // namespace platform
