#pragma once
// A parallel for-loop over an index range.
#include <cstdint>
#include <functional>

namespace platform {

// Calls body(i) for every i in [begin, end) on at most maxThreads threads (0 = as many
// as the machine has physical cores; never more than that), the calling thread among
// them. Indices are handed out one at a time in rising order. When a call throws, no
// further index is started; the loop waits for the calls that run and rethrows the first
// exception.
void ParallelFor(int64_t begin, int64_t end, const std::function<void(int64_t)>& body, uint32_t maxThreads = 0);

}  // namespace platform
