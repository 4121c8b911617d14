#pragma once
// Spacing of the requests to one server: at most one request per interval. The clock and
// the sleep are passed in, so that tests can drive them.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class CRequestRateLimiter {
public:
    using TClock = std::function<uint64_t()>;       // milliseconds, monotonic
    using TSleep = std::function<void(uint32_t)>;   // sleeps this many milliseconds

    // The platform's monotonic tick and sleep unless others are given.
    explicit CRequestRateLimiter(uint32_t nIntervalMs, TClock clock = {}, TSleep sleep = {});

    // Takes the next free slot and returns how long the caller must wait for it (0 when
    // the interval since the last slot has passed). When the wait would be longer than
    // nMaxWaitMs nothing is taken and the result is nullopt.
    std::optional<uint64_t> ReserveSlot(uint64_t nMaxWaitMs);
    // ReserveSlot, then the sleep up to the slot; false when no slot was free in time.
    bool WaitForSlot(uint64_t nMaxWaitMs);

    uint32_t GetIntervalMs() const { return m_nIntervalMs; }

private:
    uint32_t m_nIntervalMs;
    TClock m_clock;
    TSleep m_sleep;
    std::mutex m_mutex;
    uint64_t m_ullNextSlot = 0;  // the earliest time of the next request (0: at once)
};
