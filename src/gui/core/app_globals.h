#pragma once
// Process-wide state of the application shell: the time of the last status refresh of the
// main window.
#include <atomic>
#include <cstdint>

// Tick count (32-bit, wrapping) of the last status refresh of the main window. Its start
// value lies 3600 ms in the past so that the first refresh is never held back by the
// 500 ms spacing between refreshes.
extern std::atomic<uint32_t> StatusRefreshTime;
