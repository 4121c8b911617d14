#include <windows.h>

#include <atomic>

#include "platform/console.h"

namespace platform {

namespace {

std::atomic<bool> InterruptRequested{false};

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    // The second Ctrl-C goes on to the default handler, which ends the process.
    return InterruptRequested.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void InstallInterruptHandler()
{
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void RemoveInterruptHandler()
{
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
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
