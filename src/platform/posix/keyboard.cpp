#include "platform/keyboard.h"

namespace platform {

bool AreControlAndShiftDown()
{
    // A console program has no keyboard state of its own to ask.
    return false;
}

}  // namespace platform
