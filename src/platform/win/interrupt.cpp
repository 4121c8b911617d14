#include <windows.h>

#include "platform/console.h"
#include "platform/internal.h"

namespace platform {

namespace {

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleControl(DWORD type)
{
    if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT)
        return FALSE;
    // The second Ctrl-C goes on to the default handler, which ends the process.
    return GetInterruptFlag().exchange(true) ? FALSE : TRUE;
}

}  // namespace

void InstallInterruptHandler()
{
    GetInterruptFlag();
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void RemoveInterruptHandler()
{
    ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
}

}  // namespace platform
