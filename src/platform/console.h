#pragma once
// The console of a command-line program.
#include <string>

namespace platform {

// Standard error is a terminal (not a file or a pipe): progress lines are meant for it.
bool IsStandardErrorTerminal();
// Writes UTF-8 text to standard error whole; on a Windows console as wide text, so that
// Polish and Ukrainian letters show whatever the console's code page.
void WriteToStandardError(const std::string& utf8);

}  // namespace platform
