#pragma once
// Recorded answers of the online tablebase ("do files"): every new answer is appended to
// the ".lichess" file of the problem's root position, and loading that file refills the
// process-wide answer cache, so that a later analysis of the problem needs no network.
// The cache, its lock, the record format and the file name belong to the tablebase client
// (online/tablebase_cache.h); this is the register side that writes, reads and looks up.
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

#include "online/tablebase_answer.h"

struct TChessboard;

// Set at start-up when another instance of the program already runs: no do file is then
// written (the answers still reach the cache).
extern std::atomic<bool> g_bDoFilesReadOnly;

// Appends the record of the answer to the root position's do file under the file lock.
// False in read-only mode, for an answer that cannot be recorded (more than 255 moves, no
// move list, invalid values) or when the file cannot be written; the last case shows
// "Error writing do file <file>\n\nCurrent directory = <dir>" once for each new file name.
bool AppendDoFileRecord(std::string_view key, const TTablebaseAnswer& answer, const TChessboard& root);

// Loads the root position's do file into the answer cache (a later record replaces an
// earlier one). False when the file is missing (nothing changes) or when a record is
// damaged or, with bValidate, invalid: then "Error reading file <file>" is shown and the
// cache keeps what it held before. A torn record at the end (a crash while appending) is
// ignored. With the setting WarningOnLichessDataRepetition, keys already in the cache are
// reported.
bool LoadDoFile(const TChessboard& root, bool bValidate);

// A copy of the cached answer of the position (its move number ignored), or none. The
// answer may be a pending placeholder (no move list), which callers skip.
std::optional<TTablebaseAnswer> FindDoFileEntry(const TChessboard& position);

// Empties the answer cache.
void ClearDoFileEntries();
