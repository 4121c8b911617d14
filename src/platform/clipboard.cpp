#include "platform/clipboard.h"

namespace platform {

// Minimal form: the window system's clipboard is not reached yet; nothing is copied.
bool CopyTextToClipboard(const std::string&) { return false; }

}  // namespace platform
