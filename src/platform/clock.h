#pragma once
// Sleeping, millisecond ticks and the local time of day.
#include <cstdint>
#include <ctime>
#include <optional>

namespace platform {

// Sleeps for ms milliseconds; 0 gives the rest of the time slice to other threads.
void Sleep(uint32_t ms);
// Milliseconds on a monotonic clock (not the wall clock), 64 bits: never wraps in practice.
uint64_t GetTickCount64();
// The same tick cut to 32 bits: wraps after about 49.7 days, so compare by subtraction.
uint32_t GetTickCount();

// The local date and time now; nullopt when the system cannot give it. Safe to call from
// several threads at once (std::localtime is not: it fills one shared buffer).
std::optional<std::tm> GetLocalTimeNow();

}  // namespace platform
