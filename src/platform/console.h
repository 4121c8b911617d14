#pragma once
// The console of a command-line program.
#include <string>

namespace platform {

// Standard error is a terminal (not a file or a pipe): progress lines are meant for it.
bool IsStandardErrorTerminal();
// Writes UTF-8 text to standard error whole; on a Windows console as wide text, so that
// Polish and Ukrainian letters show whatever the console's code page.
void WriteToStandardError(const std::string& utf8);

// The user's stop from the console: Ctrl-C (SIGINT; on Windows the console's Ctrl-C and
// Ctrl-Break events). While the handler is installed the first one only raises a flag
// that the program polls, so it can end its work in order; a second one ends the process
// at once, as an unhandled Ctrl-C would.
void InstallInterruptHandler();
// Gives Ctrl-C its default meaning back; the flag stays as it is.
void RemoveInterruptHandler();
bool IsInterruptRequested();
void ClearInterruptRequest();

}  // namespace platform
