#include "gui/core/clipboard.h"

// Minimal form: no clipboard is reachable from the engine yet; nothing is copied.
bool CopyTextToClipboard(const std::string&) { return false; }
