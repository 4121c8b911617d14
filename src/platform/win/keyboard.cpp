#include "platform/keyboard.h"

#include <windows.h>

namespace platform {

bool AreControlAndShiftDown()
{
    // The asynchronous state: the caller may be any thread, not only the window's.
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 && (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

}  // namespace platform
