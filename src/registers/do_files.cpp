#include "registers/do_files.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/fen.h"
#include "core/locks.h"
#include "online/tablebase_cache.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/language.h"
#include "problems/settings.h"

std::atomic<bool> g_bDoFilesReadOnly{false};

namespace {

const TLanguageText kTextErrorWritingDoFile = {L"Błąd zapisu pliku do ", L"Error writing do file ",
                                               L"Помилка запису файлу do "};
const TLanguageText kTextCurrentDirectory = {L"\n\nBieżący katalog = ", L"\n\nCurrent directory = ",
                                             L"\n\nПоточний каталог = "};
const TLanguageText kTextErrorReading = {L"Błąd odczytu pliku ", L"Error reading file ", L"Помилка читання файлу "};
const TLanguageText kCaptionError = {L"Błąd", L"Error", L"Помилка"};
const TLanguageText kTextDuplicate = {L"Powtórzony wpis ", L"Duplicate entry ", L"Повторний запис "};
const TLanguageText kTextWhileReading = {L"\npodczas odczytu pliku ", L"\nwhile reading file ",
                                         L"\nпід час читання файлу "};
const TLanguageText kTextSame = {L"\n\nOba wpisy są takie same", L"\n\nBoth entries are the same",
                                 L"\n\nОбидва записи однакові"};
const TLanguageText kTextDiffer = {L"\n\nWpisy się różnią", L"\n\nEntries differ", L"\n\nЗаписи відрізняються"};
const TLanguageText kCaptionWarning = {L"Ostrzeżenie", L"Warning", L"Попередження"};

// The file lock: one counter for all do files, taken through a counter gate.
std::atomic<int32_t> g_nDoFileLock{0};

// The file name of the last failed append: each failing file is reported once in a row.
std::mutex g_LastFailureMutex;
std::wstring g_wsLastFailedFile;

bool IsValidCategory(int8_t ch) { return ch >= -2 && ch <= 1; }

// The checks of a validated load: the key reads as a FEN, the values lie in their ranges.
bool IsRecordValid(const std::string& key, const TTablebaseAnswer& answer) {
    std::string fen = key;
    std::replace(fen.begin(), fen.end(), '_', ' ');
    if (!IsValidFEN(fen)) return false;
    if (!IsValidCategory(answer.m_chCategory)) return false;
    if (uint16_t(answer.m_shMoveCount) > 255) return false;
    if (answer.m_shMoveCount > 0 && answer.m_vMoves.size() != size_t(answer.m_shMoveCount)) return false;
    for (const TTablebaseMove& move : answer.m_vMoves) {
        if (!IsValidCategory(move.m_chCategory)) return false;
        if (move.m_move.from == move.m_move.to || move.m_move.from >= 64 || move.m_move.to >= 64) return false;
    }
    return true;
}

// Equality as the repetition warning sees it: the move kind by its low five bits.
bool AreRecordsEqual(const TTablebaseAnswer& a, const TTablebaseAnswer& b) {
    if (a.m_chCategory != b.m_chCategory || a.m_shDtm != b.m_shDtm || a.m_chDtz != b.m_chDtz ||
        a.m_shMoveCount != b.m_shMoveCount || a.m_vMoves.size() != b.m_vMoves.size())
        return false;
    for (size_t i = 0; i < a.m_vMoves.size(); ++i) {
        const TTablebaseMove& x = a.m_vMoves[i];
        const TTablebaseMove& y = b.m_vMoves[i];
        if (x.m_move.from != y.m_move.from || x.m_move.to != y.m_move.to ||
            (x.m_move.kind & 0x1F) != (y.m_move.kind & 0x1F) || x.m_chCategory != y.m_chCategory ||
            x.m_shDtm != y.m_shDtm || x.m_chDtz != y.m_chDtz)
            return false;
    }
    return true;
}

}  // namespace

bool AppendDoFileRecord(std::string_view key, const TTablebaseAnswer& answer, const TChessboard& root) {
    if (g_bDoFilesReadOnly.load(std::memory_order_relaxed)) return false;
    std::string record;
    try {
        record = EncodeTablebaseRecord(key, answer);
    } catch (const ChessException&) {
        return false;
    }
    const std::wstring wsPath = GetTablebaseCacheFilePath(root);
    bool bWritten;
    {
        CCounterGate lock(&g_nDoFileLock);
        bWritten = AppendTablebaseRecordToFile(wsPath, record);
    }
    if (!bWritten) {
        bool bReport;
        {
            std::lock_guard<std::mutex> guard(g_LastFailureMutex);
            bReport = wsPath != g_wsLastFailedFile;
            g_wsLastFailedFile = wsPath;
        }
        if (bReport)
            platform::GetUiHost().ShowMessage(GetLanguageText(kTextErrorWritingDoFile) + wsPath +
                                                  GetLanguageText(kTextCurrentDirectory) +
                                                  platform::GetStartDirectory(),
                                              L"", platform::UiIcon::Error);
    }
    return bWritten;
}

bool LoadDoFile(const TChessboard& root, bool bValidate) {
    const std::wstring wsPath = GetTablebaseCacheFilePath(root);
    std::optional<TTablebaseFileContents> contents;
    {
        CCounterGate lock(&g_nDoFileLock);
        contents = ReadTablebaseRecordFile(wsPath);
    }
    if (!contents) return false;

    // The whole file is checked before the cache changes.
    bool bDamaged = contents->m_bMalformed;
    if (bValidate)
        for (const auto& [key, answer] : contents->m_vRecords)
            if (!IsRecordValid(key, answer)) bDamaged = true;
    if (bDamaged) {
        platform::GetUiHost().ShowMessage(GetLanguageText(kTextErrorReading) + wsPath, GetLanguageText(kCaptionError),
                                          platform::UiIcon::Error);
        return false;
    }

    std::vector<std::wstring> vWarnings;
    {
        platform::CCriticalSectionScope scope(TablebaseAnswerLock);
        for (auto& [key, answer] : contents->m_vRecords) {
            auto it = TablebaseAnswerCache.find(key);
            if (it != TablebaseAnswerCache.end()) {
                if (g_Settings.WarningOnLichessDataRepetition)
                    vWarnings.push_back(GetLanguageText(kTextDuplicate) + platform::Utf8ToWide(key) +
                                        GetLanguageText(kTextWhileReading) + wsPath +
                                        GetLanguageText(AreRecordsEqual(it->second, answer) ? kTextSame : kTextDiffer));
                it->second = std::move(answer);
            } else {
                TablebaseAnswerCache.emplace(std::move(key), std::move(answer));
            }
        }
    }
    // Messages only once the cache lock is released.
    for (const std::wstring& wsWarning : vWarnings)
        platform::GetUiHost().ShowMessage(wsWarning, GetLanguageText(kCaptionWarning), platform::UiIcon::Warning);
    return true;
}

// A copy, taken under the lock: a request may fill in or replace the entry at any time.
std::optional<TTablebaseAnswer> FindDoFileEntry(const TChessboard& position) {
    const std::string key = MakeTablebaseKey(position);
    platform::CCriticalSectionScope scope(TablebaseAnswerLock);
    auto it = FindTablebaseCacheEntry(key, TablebaseAnswerCache);
    if (it == TablebaseAnswerCache.end()) return std::nullopt;
    return it->second;
}

void ClearDoFileEntries() {
    platform::CCriticalSectionScope scope(TablebaseAnswerLock);
    TablebaseAnswerCache.clear();
}
