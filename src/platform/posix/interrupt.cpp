#include <atomic>
#include <csignal>

#include <signal.h>

#include "platform/console.h"

namespace platform {

namespace {

// Set from the signal handler: only a lock-free atomic may be touched there.
std::atomic<bool> InterruptRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterrupt(int)
{
    if (InterruptRequested.exchange(true)) {
        // The second Ctrl-C: end at once, as the default action would.
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
    }
}

}  // namespace

void InstallInterruptHandler()
{
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
}

void RemoveInterruptHandler()
{
    ::signal(SIGINT, SIG_DFL);
}

bool IsInterruptRequested()
{
    return InterruptRequested.load();
}

void ClearInterruptRequest()
{
    InterruptRequested.store(false);
}

}  // namespace platform
