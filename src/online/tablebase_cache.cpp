#include "online/tablebase_cache.h"

#include <algorithm>
#include <cstdio>

#include "core/chessboard.h"
#include "core/chessboard_id.h"
#include "core/fen.h"
#include "platform/files.h"

CTablebaseAnswerCache TablebaseAnswerCache;
platform::CriticalSection TablebaseAnswerLock;

std::string MakeTablebaseKey(const TChessboard& position)
{
    char buffer[FEN_BUFFER_SIZE];
    std::string key = position.WriteFEN(buffer, false, 64);
    std::replace(key.begin(), key.end(), ' ', '_');
    return key;
}

CTablebaseAnswerCache::iterator FindTablebaseCacheEntry(std::string_view key,
                                                        CTablebaseAnswerCache& cache)
{
    const size_t nLast = key.rfind('_');
    if (nLast == std::string_view::npos)
        return cache.end();
    // The prefix keeps the '_', so that only a whole last field is ignored: "..._1" must
    // not find "..._10_64".
    const std::string_view prefix = key.substr(0, nLast + 1);
    const auto it = cache.lower_bound(prefix);
    if (it != cache.end() && std::string_view(it->first).starts_with(prefix))
        return it;
    return cache.end();
}

std::wstring GetTablebaseCacheFilePath(const TChessboard& root)
{
    TChessboardId id;
    id.FromBoard(root.squares);
    return id.GetTablebaseCachePath();
}

bool AppendTablebaseRecordToFile(const std::wstring& path, std::string_view record)
{
    if (const auto existing = platform::ReadWholeFile(path)) {
        ETablebaseRecordStatus stop = ETablebaseRecordStatus::Complete;
        const size_t nComplete = MeasureCompleteTablebaseRecords(*existing, &stop);
        if (stop == ETablebaseRecordStatus::Incomplete) {
            // The torn record goes, the complete ones stay and the new one follows.
            std::string contents = existing->substr(0, nComplete);
            contents.append(record);
            try {
                return platform::ReplaceFileAtomically(path, contents);
            } catch (...) {
                return false;
            }
        }
        // Bytes that are no record are left alone: nothing the user has is dropped.
    }
    FILE* file = platform::OpenFile(path, "ab");
    if (!file)
        return false;
    const bool bWritten = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    const bool bClosed = std::fclose(file) == 0;
    return bWritten && bClosed;
}

std::optional<TTablebaseFileContents> ReadTablebaseRecordFile(const std::wstring& path)
{
    const auto bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return std::nullopt;
    TTablebaseFileContents contents;
    std::string_view rest(*bytes);
    while (!rest.empty()) {
        std::string key;
        TTablebaseAnswer answer;
        size_t nRecord = 0;
        const auto status = DecodeTablebaseRecord(rest, key, answer, nRecord);
        if (status == ETablebaseRecordStatus::Incomplete) {
            contents.m_bTornTail = true;
            break;
        }
        if (status == ETablebaseRecordStatus::Malformed) {
            contents.m_bMalformed = true;
            break;
        }
        contents.m_vRecords.emplace_back(std::move(key), std::move(answer));
        rest.remove_prefix(nRecord);
    }
    return contents;
}
