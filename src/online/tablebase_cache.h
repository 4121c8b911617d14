#pragma once
// The process-wide cache of online tablebase answers, keyed by the position's FEN with
// blanks written as '_', and the ".lichess" cache files that keep the answers of one
// problem between runs.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/tablebase_answer.h"
#include "platform/sync.h"

struct TChessboard;

using CTablebaseAnswerCache = std::map<std::string, TTablebaseAnswer, std::less<>>;

// The answer cache and the lock that guards every access to it. Nobody holds the lock
// during an HTTP exchange, a file operation or a callback.
extern CTablebaseAnswerCache TablebaseAnswerCache;
extern platform::CriticalSection TablebaseAnswerLock;

// The key text of a position: its full FEN with the move number 64, every blank
// replaced by '_'.
std::string MakeTablebaseKey(const TChessboard& position);

// The entry of a key, ignoring the text after the key's last '_' (the move number), so
// that a FEN with any move number finds the stored key; a key without '_' is never
// found. The caller holds the cache's lock.
CTablebaseAnswerCache::iterator FindTablebaseCacheEntry(std::string_view key,
                                                        CTablebaseAnswerCache& cache);

// The cache file of a problem's root position:
// <start directory>/SavedTmpSyzygyData/<id text>.<letter-case code>.lichess.
std::wstring GetTablebaseCacheFilePath(const TChessboard& root);

// Appends one record to a cache file. When an earlier append was torn off by a crash,
// its incomplete tail is dropped first (the file is replaced atomically), so that the new
// record starts on a record boundary. False when the file cannot be opened or written;
// a missing folder is not created.
bool AppendTablebaseRecordToFile(const std::wstring& path, std::string_view record);

// The records of a cache file in file order.
struct TTablebaseFileContents {
    std::vector<std::pair<std::string, TTablebaseAnswer>> m_vRecords;
    bool m_bTornTail = false;   // the file ends inside a record (ignored)
    bool m_bMalformed = false;  // reading stopped at bytes that are no record
};
// nullopt when the file is missing or cannot be read.
std::optional<TTablebaseFileContents> ReadTablebaseRecordFile(const std::wstring& path);
