#include "platform/console.h"
#include "platform/internal.h"

namespace platform {

std::atomic<bool>& GetInterruptFlag()
{
    static std::atomic<bool> s_bRequested{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
    return s_bRequested;
}

bool IsInterruptRequested()
{
    return GetInterruptFlag().load();
}

void ClearInterruptRequest()
{
    GetInterruptFlag().store(false);
}

}  // namespace platform
