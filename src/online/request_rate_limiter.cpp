#include "online/request_rate_limiter.h"

#include <algorithm>

#include "platform/clock.h"

CRequestRateLimiter::CRequestRateLimiter(uint32_t nIntervalMs, TClock clock, TSleep sleep)
    : m_nIntervalMs(nIntervalMs),
      m_clock(clock ? std::move(clock) : TClock([] { return platform::GetTickCount64(); })),
      m_sleep(sleep ? std::move(sleep) : TSleep([](uint32_t ms) { platform::Sleep(ms); }))
{
}

std::optional<uint64_t> CRequestRateLimiter::ReserveSlot(uint64_t nMaxWaitMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const uint64_t ullNow = m_clock();
    const uint64_t ullSlot = std::max(ullNow, m_ullNextSlot);
    const uint64_t ullWait = ullSlot - ullNow;
    if (ullWait > nMaxWaitMs)
        return std::nullopt;
    m_ullNextSlot = ullSlot + m_nIntervalMs;
    return ullWait;
}

bool CRequestRateLimiter::WaitForSlot(uint64_t nMaxWaitMs)
{
    const auto wait = ReserveSlot(nMaxWaitMs);
    if (!wait)
        return false;
    if (*wait > 0)
        m_sleep(static_cast<uint32_t>(*wait));
    return true;
}
