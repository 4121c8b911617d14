#include <csignal>

#include <signal.h>

#include "platform/console.h"
#include "platform/internal.h"

namespace platform {

namespace {

extern "C" void OnInterrupt(int)
{
    if (GetInterruptFlag().exchange(true)) {
        // The second Ctrl-C: end at once, as the default action would.
        ::signal(SIGINT, SIG_DFL);
        ::raise(SIGINT);
    }
}

}  // namespace

void InstallInterruptHandler()
{
    // The flag exists before the first signal can reach the handler.
    GetInterruptFlag();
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

}  // namespace platform
