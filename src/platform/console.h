#pragma once
// The console of a command-line program.
#include <string>

namespace platform {

// Standard error is a terminal (not a file or a pipe): progress lines are meant for it.
bool IsStandardErrorTerminal();
// Writes UTF-8 text to standard error whole (as wide text on a Windows console).
void WriteToStandardError(const std::string& utf8);

}  // namespace platform
