// Temporary-register files: the stream writers of the tables, the save command and the
// autosave, the loaders with their log, the load statistics and the autosave description.
#include "registers/register_files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/fen.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/language.h"
#include "problems/settings.h"
#include "registers/byte_order.h"
#include "registers/lz4_coder.h"
#include "registers/temporary_register.h"

namespace {

// Texts of the save command.
const TLanguageText kTextErrorOpening = {L"Błąd otwierania pliku ", L"Error opening file ",
                                         L"Помилка відкриття файлу "};
const TLanguageText kTextErrorWriting = {L"Błąd zapisu do pliku ", L"Error writing to file ",
                                         L"Помилка запису до файлу "};
const TLanguageText kTextCompressionSkipped = {
    L"Kompresja zostanie pominięta - za mało pamięci na bufor.",
    L"Compression will be skipped - not enough memory to allocate buffer.",
    L"Стиснення буде пропущено - недостатньо пам'яті для буфера."};
const TLanguageText kTextFileCreated = {L"Utworzono plik: ", L"File created: ", L"Файл створено: "};
const TLanguageText kTextFittedFrom = {L"\n\nPozycje, które zmieściły się w wymaganym rozmiarze, obejmują od #",
                                       L"\n\nPositions that fitted in the required size start from #",
                                       L"\n\nПозиції, що вмістилися у потрібний розмір, охоплюють від #"};
const TLanguageText kTextFittedTo = {L" do #", L" to #", L" до #"};
const TLanguageText kCaptionInformation = {L"Informacja", L"Information", L"Інформація"};
const TLanguageText kCaptionWarning = {L"Ostrzeżenie", L"Warning", L"Попередження"};

void ShowRegisterFileMessage(const std::wstring& wsText, const TLanguageText& caption, platform::UiIcon icon) {
    platform::GetUiHost().ShowMessage(wsText, GetLanguageText(caption), icon);
}

void PutTableHeader(uint8_t* p, int64_t nKey) {
    std::memset(p, 0xFF, 4);
    PutU64(p + 4, uint64_t(nKey));
}

void PutItemRecord(uint8_t* p, const TRegisterTableItem& item) {
    PutU16(p, item.MovesMate);
    PutU16(p + 2, item.MovesNoMate);
    std::memcpy(p + 4, item.m_Key.m_aSquares, 64);
}

uint16_t GetDepthClass(const TRegisterTableItem& item) { return std::max(item.MovesMate, item.MovesNoMate); }

// Where the records go: a file (a failed write throws) or a buffer of fixed size.
struct CStreamSink {
    FILE* m_pFile = nullptr;
    uint8_t* m_pBuffer = nullptr;

    void Write(const uint8_t* p, size_t n, uint64_t nAt, const char* szError) const {
        if (m_pBuffer) {
            std::memcpy(m_pBuffer + nAt, p, n);
        } else if (std::fwrite(p, 1, n, m_pFile) != n) {
            throw ChessException(szError);
        }
    }
};

// The items of class d of one table. A record is written only when it fits under the
// limit whole; after each record the count rises by 68, and once it reaches limit - 67 (no
// further record fits) the walk stops with false.
bool SaveTableItems(const TRegisterCombinedMap& table, const CStreamSink& sink, uint64_t nLimit, uint64_t& nCount,
                    int16_t d) {
    if (!table.m_pBuckets) return true;
    bool bFull = false;
    table.ForEachItem([&](const TRegisterTableItem& item) {
        if (bFull || GetDepthClass(item) != uint16_t(d)) return;
        if (nCount + REGISTER_FILE_ITEM_BYTES > nLimit) {
            bFull = true;
            return;
        }
        uint8_t record[REGISTER_FILE_ITEM_BYTES];
        PutItemRecord(record, item);
        sink.Write(record, sizeof record, nCount, "Cannot write to file in TRegisterCombinedMap::SaveExact");
        nCount += REGISTER_FILE_ITEM_BYTES;
        if (nCount + 67 >= nLimit) bFull = true;
    });
    return !bFull;
}

bool SaveAggregatedClass(const TAggregatedTemporaryChessboardRegister& reg, const CStreamSink& sink, uint64_t nLimit,
                         uint64_t& nCount, int16_t d) {
    auto writeHeader = [&](int64_t nKey) {
        if (nCount + REGISTER_FILE_HEADER_BYTES > nLimit) return false;
        uint8_t header[REGISTER_FILE_HEADER_BYTES];
        PutTableHeader(header, nKey);
        sink.Write(header, sizeof header, nCount, "Cannot write in TAggregatedTemporaryChessboardRegister::SaveExact");
        nCount += REGISTER_FILE_HEADER_BYTES;
        return true;
    };
    CRwSpinLockSharedGuard registerGuard(&reg.m_RegisterLock);
    if (!writeHeader(0)) return false;
    {
        CRwSpinLockSharedGuard tableGuard(&reg.m_TableLock);
        if (!SaveTableItems(reg.m_Table, sink, nLimit, nCount, d)) return false;
    }
    for (const auto& [nKey, pSub] : reg.m_mapSubregisters) {
        if (!writeHeader(nKey)) return false;
        CRwSpinLockSharedGuard tableGuard(&pSub->m_TableLock);
        if (!SaveTableItems(pSub->m_Table, sink, nLimit, nCount, d)) return false;
    }
    return true;
}

// The largest odd depth class not above the problem's plies.
int16_t GetTopClass(const TChessProblem& problem) {
    int nTop = problem.m_nPlies;
    if (nTop % 2 == 0) --nTop;
    return int16_t(nTop);
}

// Writes the odd classes from nTop down into the file or the buffer until the limit is
// reached; returns the class at which it stopped (0 = all fitted) and the bytes written.
template <class TTarget>
int16_t SaveClasses(const TAggregatedTemporaryChessboardRegister& reg, TTarget target, uint64_t nLimit, int16_t nTop,
                    uint64_t& nCount) {
    nCount = 0;
    for (int16_t d = nTop; d >= 1; d = int16_t(d - 2))
        if (!reg.SaveExact(target, nLimit, nCount, d)) return d;
    return 0;
}

}  // namespace

bool TRegisterCombinedMap::SaveExact(FILE* pFile, uint64_t nLimit, uint64_t& nCount, int16_t d) const {
    return SaveTableItems(*this, CStreamSink{pFile, nullptr}, nLimit, nCount, d);
}

bool TRegisterCombinedMap::SaveExact(uint8_t* pBuffer, uint64_t nSize, uint64_t& nCount, int16_t d) const {
    return SaveTableItems(*this, CStreamSink{nullptr, pBuffer}, nSize, nCount, d);
}

bool TAggregatedTemporaryChessboardRegister::SaveExact(FILE* pFile, uint64_t nLimit, uint64_t& nCount,
                                                       int16_t d) const {
    return SaveAggregatedClass(*this, CStreamSink{pFile, nullptr}, nLimit, nCount, d);
}

bool TAggregatedTemporaryChessboardRegister::SaveExact(uint8_t* pBuffer, uint64_t nSize, uint64_t& nCount,
                                                       int16_t d) const {
    return SaveAggregatedClass(*this, CStreamSink{nullptr, pBuffer}, nSize, nCount, d);
}

uint8_t SaveRegisterFile(TChessProblem* pProblem, const std::wstring& wsPath, bool bCompress, bool bAutosave,
                         uint32_t nLimitMB) {
    const uint64_t nLimit = bAutosave ? uint64_t(std::max<int32_t>(g_Settings.AutoSaveMB, 0)) : nLimitMB;
    const TAggregatedTemporaryChessboardRegister& reg = pProblem->m_TempRegister;
    const int16_t nTop = GetTopClass(*pProblem);
    uint8_t chResult = 1;
    int16_t nStoppedAt = 0;  // the class at which the size limit was reached; 0 = all fitted
    bool bOpened = false;
    bool bReplaced = false;
    try {
        bReplaced = platform::ReplaceFileAtomically(wsPath, [&](FILE* pFile) {
            bOpened = true;
            bool bWritten = false;
            if (bCompress) {
                // The stream of the classes from the top down, as far as the buffer holds it.
                const uint64_t nBuffer = std::min<uint64_t>(platform::GetPhysicalMemoryBytes() / 4, nLimit * 5242880);
                std::unique_ptr<uint8_t[]> pBuffer(new (std::nothrow) uint8_t[std::max<uint64_t>(nBuffer, 1)]);
                TByteBuffer compressed;
                bool bCompressed = false;
                if (pBuffer) {
                    uint64_t nCount = 0;
                    nStoppedAt = SaveClasses(reg, pBuffer.get(), nBuffer, nTop, nCount);
                    bCompressed = CompressLZ4WithThreads(std::span(pBuffer.get(), size_t(nCount)), compressed);
                }
                if (bCompressed) {
                    if (std::fwrite(compressed.data(), 1, compressed.size(), pFile) != compressed.size())
                        throw ChessException("Cannot write compressed register file");
                    bWritten = true;
                } else {
                    if (!bAutosave)
                        ShowRegisterFileMessage(GetLanguageText(kTextCompressionSkipped), kCaptionWarning,
                                                platform::UiIcon::Warning);
                    chResult = 255;
                }
            }
            if (!bWritten) {
                uint64_t nCount = 0;
                nStoppedAt = SaveClasses(reg, pFile, nLimit * 1048576, nTop, nCount);
            }
        });
    } catch (const std::exception&) {
        // Reported below like any other failed write.
    }
    if (!bReplaced) {
        if (!bAutosave)
            ShowRegisterFileMessage(GetLanguageText(bOpened ? kTextErrorWriting : kTextErrorOpening) + wsPath,
                                    kCaptionInformation, platform::UiIcon::Information);
        return 0;
    }
    if (!bAutosave) {
        std::wstring wsText = GetLanguageText(kTextFileCreated) + wsPath;
        if (nStoppedAt != 0)
            wsText += GetLanguageText(kTextFittedFrom) + std::to_wstring((pProblem->m_nPlies + 1) / 2) +
                      GetLanguageText(kTextFittedTo) + std::to_wstring(nStoppedAt / 2 + 1) + L".";
        ShowRegisterFileMessage(wsText, kCaptionInformation, platform::UiIcon::Information);
    }
    return chResult;
}

// ---------------------------------------------------------------------------------------
// Loading

namespace {

// The register stream as units: a table header or an item record, read from memory or
// from a file through a window that is refilled before a unit can cross its end. The
// walk can run twice, so that the whole stream is checked before anything is stored.
class CRegisterStreamReader {
public:
    CRegisterStreamReader(const uint8_t* p, size_t n) : m_pMemory(p), m_nTotal(n) {}
    CRegisterStreamReader(FILE* pFile, uint64_t nLength) : m_pFile(pFile), m_nTotal(nLength), m_vWindow(kWindow) {}

    // Calls fnItem(key of the table, record) for every item. A stream shorter than one
    // record holds none; elsewhere a unit cut by the end of the stream throws. A first
    // unit whose first 66 bytes are zero is no record.
    template <class F>
    void ForEachItem(F&& fnItem) {
        Rewind();
        int64_t nKey = 0;
        uint64_t nPos = 0;
        const bool bShort = m_nTotal < REGISTER_FILE_ITEM_BYTES;
        if (!bShort) {
            const uint8_t* p = Fetch(0);
            if (std::all_of(p, p + 66, [](uint8_t b) { return b == 0; })) nPos = REGISTER_FILE_ITEM_BYTES;
        }
        while (nPos < m_nTotal) {
            const uint64_t nLeft = m_nTotal - nPos;
            const uint8_t* p = Fetch(nPos);
            if (nLeft >= 4 && std::memcmp(p, "\xFF\xFF\xFF\xFF", 4) == 0) {
                if (nLeft < REGISTER_FILE_HEADER_BYTES) ThrowCut();
                nKey = int64_t(GetU64(p + 4));
                nPos += REGISTER_FILE_HEADER_BYTES;
                continue;
            }
            if (nLeft < REGISTER_FILE_ITEM_BYTES) {
                if (bShort) return;
                ThrowCut();
            }
            fnItem(nKey, p);
            nPos += REGISTER_FILE_ITEM_BYTES;
        }
    }

private:
    static constexpr size_t kWindow = 1 << 20;

    [[noreturn]] static void ThrowCut() {
        throw ChessException("Error reading file in TAggregatedTemporaryChessboardRegister::Load");
    }

    void Rewind() {
        if (!m_pFile) return;
        if (std::fseek(m_pFile, 0, SEEK_SET) != 0) ThrowCut();
        m_nWindowStart = 0;
        m_nWindowLength = 0;
    }

    // The bytes from nPos on: at least one unit's worth, or all that is left.
    const uint8_t* Fetch(uint64_t nPos) {
        if (!m_pFile) return m_pMemory + nPos;
        const uint64_t nWanted = std::min<uint64_t>(REGISTER_FILE_ITEM_BYTES, m_nTotal - nPos);
        if (nPos + nWanted > m_nWindowStart + m_nWindowLength) {
            // Keep the unread tail, read on behind it.
            const size_t nKeep = size_t(m_nWindowStart + m_nWindowLength - nPos);
            std::memmove(m_vWindow.data(), m_vWindow.data() + (nPos - m_nWindowStart), nKeep);
            const size_t nRead = size_t(std::min<uint64_t>(kWindow - nKeep, m_nTotal - nPos - nKeep));
            if (std::fread(m_vWindow.data() + nKeep, 1, nRead, m_pFile) != nRead) ThrowCut();
            m_nWindowStart = nPos;
            m_nWindowLength = nKeep + nRead;
        }
        return m_vWindow.data() + (nPos - m_nWindowStart);
    }

    const uint8_t* m_pMemory = nullptr;
    FILE* m_pFile = nullptr;
    uint64_t m_nTotal;
    std::vector<uint8_t> m_vWindow;
    uint64_t m_nWindowStart = 0;
    uint64_t m_nWindowLength = 0;
};

// One line per record in "TmpRegLoad.log": the handle and the line counter are
// process-wide; the log is closed whenever the counter, as 16 bits, wraps to 0.
struct TLoadLog {
    FILE* m_pFile = nullptr;
    uint16_t m_nLines = 0;
};
TLoadLog g_LoadLog;

void WriteLoadLogLine(uint16_t nMate, uint16_t nNoMate, int64_t nKey, const char* szPlacement) {
    if (!g_LoadLog.m_pFile) {
        g_LoadLog.m_pFile = platform::OpenFile(platform::BuildPath(L"TmpRegLoad.log"), "ab");
        if (!g_LoadLog.m_pFile) return;
    }
    if (g_LoadLog.m_nLines == 0)
        std::fputs("nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n", g_LoadLog.m_pFile);
    std::fprintf(g_LoadLog.m_pFile, "%d,%d,%d,%d,%s\n", int(nMate), int(nNoMate), int(int32_t(uint64_t(nKey))),
                 int(int32_t(uint64_t(nKey) >> 32)), szPlacement);
    std::fflush(g_LoadLog.m_pFile);
    if (++g_LoadLog.m_nLines == 0) {
        std::fclose(g_LoadLog.m_pFile);
        g_LoadLog.m_pFile = nullptr;
    }
}

}  // namespace

bool TAggregatedTemporaryChessboardRegister::Load(FILE* pFile, uint32_t nBuckets, uint64_t nFileLength,
                                                  TRegisterLoadStatistics* pStats) {
    return LoadRegisterStream(pFile, nBuckets, nFileLength, pStats, false);
}

bool TAggregatedTemporaryChessboardRegister::LoadWithLog(FILE* pFile, uint32_t nBuckets, uint64_t nFileLength,
                                                         TRegisterLoadStatistics* pStats) {
    return LoadRegisterStream(pFile, nBuckets, nFileLength, pStats, true);
}

bool TAggregatedTemporaryChessboardRegister::LoadRegisterStream(FILE* pFile, uint32_t nBuckets,
                                                                uint64_t nFileLength,
                                                                TRegisterLoadStatistics* pStats, bool bLog) {
    Resize(nBuckets, true);

    // The length is what the file really holds, not a number taken from its content.
    if (const std::optional<uint64_t> nActual = platform::GetOpenFileSize(pFile)) nFileLength = *nActual;
    uint8_t start[4];
    if (std::fseek(pFile, 0, SEEK_SET) != 0 || nFileLength < 4 || std::fread(start, 1, 4, pFile) != 4)
        throw ChessException("Error - data file is empty.");

    std::vector<uint8_t> decoded;
    const bool bCompressed = IsLZ4Magic(start);
    if (bCompressed) {
        std::vector<uint8_t> raw;
        try {
            raw.resize(size_t(nFileLength));
        } catch (const std::exception&) {
            throw ChessException("Error allocating memory");
        }
        std::memcpy(raw.data(), start, 4);
        if (std::fread(raw.data() + 4, 1, raw.size() - 4, pFile) != raw.size() - 4)
            throw ChessException("Error reading file");
        if (!DecompressLZ4Chunk(raw, decoded)) throw ChessException("An error occurred during LZ4 decompression.");
        if (bLog) {
            if (FILE* pDump = platform::OpenFile(platform::BuildPath(L"UncompressedTmpRegLoadData.tmpReg"), "wb")) {
                std::fwrite(decoded.data(), 1, decoded.size(), pDump);
                std::fclose(pDump);
            }
        }
    }
    CRegisterStreamReader reader = bCompressed ? CRegisterStreamReader(decoded.data(), decoded.size())
                                               : CRegisterStreamReader(pFile, nFileLength);

    // Check the whole stream before anything is stored.
    reader.ForEachItem([](int64_t, const uint8_t*) {});

    bool bValid = true;
    TChessboard board;
    reader.ForEachItem([&](int64_t nKey, const uint8_t* p) {
        const uint16_t nMate = GetU16(p);
        const uint16_t nNoMate = GetU16(p + 2);
        TChessboardRegisterItem key;
        std::memcpy(key.m_aSquares, p + 4, 64);
        const uint16_t nClass = std::max(nMate, nNoMate);
        if (pStats) {
            ++pStats->m_nRecords;
            if (nClass != 0) {
                pStats->m_nSmallestClass = std::min(pStats->m_nSmallestClass, nClass);
                pStats->m_nLargestClass = std::max(pStats->m_nLargestClass, nClass);
            }
        }
        char szPlacement[FEN_BUFFER_SIZE];
        std::memcpy(board.squares, key.m_aSquares, 64);
        board.WriteFEN(szPlacement, true);
        // A black piece of unknown kind ('e') cannot stand in a register of real positions.
        if (std::strchr(szPlacement, 'e')) bValid = false;
        if (bLog) WriteLoadLogLine(nMate, nNoMate, nKey, szPlacement);

        const uint32_t nHeur = uint32_t(uint64_t(nKey));
        const uint32_t nHeurParams = uint32_t(uint64_t(nKey) >> 32);
        auto storeOwn = [&](uint16_t nPlies, bool bMate) {
            const uint32_t nCapacity = m_nItemCapacity.load(std::memory_order_relaxed);
            if (m_nTableItemCount.load(std::memory_order_relaxed) < nCapacity) {
                InsertKey(nPlies, key, bMate);
            } else if (nCapacity != 0) {
                EmptySomeDataWhenRegisterFull(false);
                if (m_nTableItemCount.load(std::memory_order_relaxed) < nCapacity) InsertKey(nPlies, key, bMate);
            }
        };
        if (nMate != 0) {
            if (nKey != 0) {
                if (pStats) ++pStats->m_nSubregisterMate;
                InsertIntoSubregister(nMate, key, nHeur, nHeurParams, false);
            } else {
                if (pStats) ++pStats->m_nOwnMate;
                storeOwn(nMate, true);
            }
        }
        if (nNoMate != 0) {
            if (nKey != 0) {
                if (pStats) ++pStats->m_nSubregisterNoMate;
                InsertIntoSubregister(nNoMate, key, nHeur, nHeurParams, true);
            } else {
                if (pStats) ++pStats->m_nOwnNoMate;
                storeOwn(nNoMate, false);
            }
        }
    });
    return bValid;
}

std::wstring FormatLoadStatistics(const TRegisterLoadStatistics& stats) {
    std::wstring s = L"Total number of positions: " + std::to_wstring(stats.m_nRecords) + L"\n";
    s += L"#n range: #" + std::to_wstring(stats.m_nSmallestClass / 2 + 1) + L"-#" +
         std::to_wstring(stats.m_nLargestClass / 2 + 1) + L"\n";
    s += L"Total number of 'mate' positions: " + std::to_wstring(stats.m_nOwnMate) + L"\n";
    s += L"Total number of 'no mate' positions: " + std::to_wstring(stats.m_nOwnNoMate) + L"\n";
    s += L"Total number of 'mate doubtful' positions: " + std::to_wstring(stats.m_nSubregisterNoMate) + L"\n";
    s += L"Total number of 'mate not doubtful' positions: " + std::to_wstring(stats.m_nSubregisterMate);
    return s;
}

// ---------------------------------------------------------------------------------------
// Autosave description

void WriteAutoSaveDescription(TChessProblem* pProblem, const std::wstring& wsIniPath,
                              const std::wstring& wsProblemPath) {
    const TChessboard* pShown = pProblem->m_pShownBoard;
    const std::string sFen = pShown ? pShown->GetFEN(false) : std::string();
    const int nMoves = pShown ? pShown->rootPlies / 2 + 1 : pProblem->m_nPlies / 2 + 1;
    const bool bAllSolutions =
        pProblem->m_chHybridPhase >= 2 || (pProblem->m_chSolveMode & SOLVE_MODE_ALL_SOLUTIONS) != 0;
    const std::wstring wsSection = L"AutoSave";
    const std::pair<const wchar_t*, std::wstring> entries[] = {
        {L"FEN", platform::Utf8ToWide(sFen)},
        {L"Stipulation", std::to_wstring(nMoves)},
        {L"Description", pProblem->m_wsDescription},
        {L"HybridBruteForce", std::to_wstring(int(pProblem->m_chHybridPhase))},
        {L"AllSolutions", bAllSolutions ? L"1" : L"0"},
        {L"MaxMemRatioForPrecalculatedData", std::to_wstring(int(g_Settings.MaxMemRatioForPrecalculatedData))},
        {L"MaxMemRatioPerProblem", std::to_wstring(int(g_Settings.MaxMemRatioForTempReg))},
        {L"ProcessId", std::to_wstring(platform::GetCurrentProcessId())},
        {L"ProcessFileName", platform::GetProgramPath()},
    };
    for (const auto& [wszKey, wsValue] : entries) platform::WriteIniString(wsSection, wszKey, wsValue, wsIniPath);

    if (wsProblemPath.empty()) return;
    const char* szMode = pProblem->m_chHybridPhase != 0 ? "HybridBruteForce" : bAllSolutions ? "AllSolutions" : "";
    char szHead[64];
    std::snprintf(szHead, sizeof szHead, "1 #%d %s\n", nMoves, szMode);
    const std::string sText = std::string(szHead) + "{  FEN: " + sFen + "\n}\n";
    // The description only helps the recovery prompt; the register file is what counts.
    try {
        (void)platform::ReplaceFileAtomically(wsProblemPath, sText);
    } catch (const std::exception&) {
        // Not even the memory for the text: the recovery prompt goes without it.
    }
}
