#pragma once
// The clipboard of the window system, as the engine reaches it.
#include <string>

namespace platform {

// Puts the text on the clipboard; false when it could not.
bool CopyTextToClipboard(const std::string& sText);

}  // namespace platform
