#pragma once
// The application log "chessGUI.log" in the start directory: one line per notable event,
// with the local time and the process id, so that the lines of several instances sharing
// a start directory can be told apart. The file is opened and closed for every line.
#include <string>

// Path of the log; the main routine sets it before the first line. While it is empty the
// lines go to "chessGUI.log" in the start directory.
extern std::wstring g_strGuiLogPath;

// Appends one line: "%Y-%m-%d %H:%M:%S, <process id>: " and the format filled with the
// text (the format may hold one "%s"; with a null text it is written as it is). A log that
// cannot be opened loses the line silently.
void WriteGuiLog(const char* szFormat, const char* szText);
