#pragma once
// The state of the keyboard's modifier keys, for the few places where holding keys
// changes what a command does.
namespace platform {
// True while both Ctrl and Shift are held down (always false where no keyboard state can
// be read, as on the console of Linux).
bool AreControlAndShiftDown();
}  // namespace platform
