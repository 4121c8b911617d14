// Verification of precalculated data against the successors of every position, the
// failure lists and the repairs.
#include "search/precalc/precalc_verification.h"

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "parallel/search_context.h"
#include "platform/files.h"
#include "platform/gui_log.h"
#include "platform/parallel.h"
#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/language.h"
#include "problems/settings.h"
#include "registers/global/global_register.h"
#include "registers/global/material_combinations.h"
#include "registers/global/precalc_captions.h"
#include "search/precalc/register_move_makers.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/global_register_lookup.h"
#include "registers/global/position_type.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr TLanguageText kTextPackedQuestion = {
    L"Opcja używania skompresowanych danych \"random access\" (ini: UseDataPackedForRandomAccess) jest włączona - "
    L"spowalnia to proces generowania danych.\nCzy chcesz kontynuować?\n\nUWAGA: Wybierz ANULUJ, aby kontynuować ze "
    L"zmienionym ustawieniem wymuszającym rozpakowanie danych do pamięci (dla lepszej wydajności)",
    L"Option to use compressed data \"random access\" (ini: UseDataPackedForRandomAccess) is on - it slows down data "
    L"generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL, to continue with changed setting to force "
    L"unpack data to memory (for better performance)",
    L"Увімкнено опцію використання стиснених даних \"random access\" (ini: UseDataPackedForRandomAccess) - це "
    L"сповільнює генерацію даних.\nБажаєте продовжити?\n\nПРИМІТКА: Виберіть СКАСУВАТИ, щоб продовжити зі зміненим "
    L"налаштуванням, яке розпаковує дані в пам'ять (для кращої продуктивності)"};
constexpr TLanguageText kTextDiskQuestion = {
    L"Opcja używania danych z dysku (ini: GlobalRegisterForceDiskAccess) bez wczytywania do pamięci jest włączona - "
    L"ZNACZNIE spowalnia to proces generowania danych.\nCzy chcesz kontynuować?\n\nUWAGA: Wybierz ANULUJ, aby "
    L"kontynuować ze zmienionym ustawieniem (wczytanie danych do pamięci dla znacznie lepszej wydajności)",
    L"Option to use data from disk (ini: GlobalRegisterForceDiskAccess) without loading to memory is on - it "
    L"SIGNIFICANTLY slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL to continue "
    L"wit changed setting (load data to memory for much better performance)",
    L"Увімкнено опцію використання даних з диска (ini: GlobalRegisterForceDiskAccess) без завантаження в пам'ять - "
    L"це ЗНАЧНО сповільнює генерацію даних.\nБажаєте продовжити?\n\nПРИМІТКА: Виберіть СКАСУВАТИ, щоб продовжити зі "
    L"зміненим налаштуванням (завантаження даних у пам'ять для значно кращої продуктивності)"};
constexpr TLanguageText kTextPrecalcPath = {L"Ustawiona jest dodatkowa ścieżka PrecalcPath = ",
                                            L"There is an additional PrecalcPath = ",
                                            L"Задано додатковий шлях PrecalcPath = "};
constexpr TLanguageText kTextContinue = {L"\nCzy chcesz kontynuować?", L"\nDo you want to continue?",
                                         L"\nБажаєте продовжити?"};
constexpr TLanguageText kTextFixQuestion = {
    L"Czy program ma próbować naprawiać dane w przypadku napotkania błędu?\n\nUwaga: wybierz ANULUJ, aby zapytać później",
    L"Should program try to fix data, in case an error is encountered?\n\nNote: select CANCEL to ask later",
    L"Чи має програма пробувати виправити дані, якщо трапиться помилка?\n\nПримітка: виберіть СКАСУВАТИ, щоб "
    L"запитати пізніше"};
constexpr TLanguageText kTextTryFix = {L"Napotkano błąd. Spróbować naprawić?", L"Error encountered. Try fix?",
                                       L"Виявлено помилку. Спробувати виправити?"};
constexpr TLanguageText kTextNoTypeInfo = {L"Brak informacji o pozycjach tego typu",
                                           L"No information about positions of this type",
                                           L"Немає інформації про позиції цього типу"};
constexpr TLanguageText kTextUnemptyLog = {L"Niepusty plik logu ", L"Unempty log file ", L"Непорожній файл журналу "};
constexpr TLanguageText kTextSecondPass = {L" już istnieje\nZastosować poprawki drugiego przebiegu do danych?",
                                           L" already exists\nApply second-pass fixes to data?",
                                           L" вже існує\nЗастосувати виправлення другого проходу до даних?"};
constexpr TLanguageText kTextMaxPartial = {L"Maks. mat w częściowo wygenerowanym pliku to #",
                                           L"Max. mate in the partially generated file is #",
                                           L"Макс. мат у частково згенерованому файлі: #"};
constexpr TLanguageText kTextNoBitmap = {
    L"Za mało pamięci na szybki drugi przebieg - zostanie wykonany pełny przebieg.",
    L"Not enough memory to run fast second pass - full pass will be run.",
    L"Недостатньо пам'яті для швидкого другого проходу - буде виконано повний прохід."};
constexpr TLanguageText kTextCannotOpen = {L"Nie można otworzyć pliku ", L"Cannot open file ",
                                           L"Не вдається відкрити файл "};
constexpr TLanguageText kTextSecondListExists = {
    L"Plik drugiego przebiegu już istnieje i trzeba go ręcznie połączyć z plikiem pierwszego przebiegu: ",
    L"Plik drugiego przebiegu już istnieje i trzeba go ręcznie połączyć z plikiem pierwszego przebiegu: ",
    L"Plik drugiego przebiegu już istnieje i trzeba go ręcznie połączyć z plikiem pierwszego przebiegu: "};
constexpr TLanguageText kTextCannotUpdate = {
    L"Nie można otworzyć pliku %s do aktualizacji.\nWykryte niespójności nie zostaną naprawione.\n\nUżyj opcji ini "
    L"AskIfSaveAfterDecompressAllToMem, aby utworzyć aktualizowalny nieskompresowany plik precalc.",
    L"Cannot open file %s for update.\nAny detected incoherencies will not be fixed.\n\nUse ini option "
    L"AskIfSaveAfterDecompressAllToMem in order to create updatable uncompressed precalc file.",
    L"Не вдається відкрити файл %s для оновлення.\nВиявлені невідповідності не буде виправлено.\n\nВикористайте "
    L"опцію ini AskIfSaveAfterDecompressAllToMem, щоб створити оновлюваний нестиснений файл precalc."};
constexpr TLanguageText kTextCheckFailed = {L"Sprawdzanie nie powiodło się z następującego powodu:\n",
                                            L"Check failed because of the following reason:\n",
                                            L"Перевірка не вдалася з такої причини:\n"};
constexpr TLanguageText kTextCancelledByUser = {L"Przerwane przez użytkownika", L"Cancelled by user",
                                                L"Скасовано користувачем"};
constexpr TLanguageText kTextCancelled = {L"Przerwane", L"Cancelled", L"Скасовано"};
constexpr TLanguageText kTextComplete = {L"Zakończone (błędów: %llu, do naprawy: %llu, naprawionych: %llu)",
                                         L"Complete (%llu fault(s) found, %llu fixable, %llu fixed)",
                                         L"Завершено (помилок: %llu, можна виправити: %llu, виправлено: %llu)"};
constexpr TLanguageText kTextProgress = {L"%0.1f%% (błędów: %llu, do naprawy: %llu, naprawionych: %llu)",
                                         L"%0.1f%% (%llu fault(s) found, %llu fixable, %llu fixed)",
                                         L"%0.1f%% (помилок: %llu, можна виправити: %llu, виправлено: %llu)"};
constexpr TLanguageText kTextTooManyThreads = {L"Too many threads spawned by concurrency::parallel_for...",
                                               L"Too many threads spawned by concurrency::parallel_for...",
                                               L"Too many threads spawned by concurrency::parallel_for..."};
constexpr TLanguageText kTextRepairNotWritten = {L"Nie można zapisać naprawionego pliku danych ",
                                                 L"Cannot write the repaired data file ",
                                                 L"Не вдається записати виправлений файл даних "};

constexpr TLanguageText kTextVerifyAllQuestion = {
    L"Czy sprawdzać poprawność danych?\n\n(znacznie spowolni to działanie - w razie wykrycia błędów zostaną utworzone "
    L"logi błędów)",
    L"Should correctness of data be verified?\n\n(it would slow down significantly - in case of error detection, error "
    L"logs will be created)",
    L"Чи перевіряти правильність даних?\n\n(це значно сповільнить роботу - у разі виявлення помилок буде створено "
    L"журнали помилок)"};
constexpr TLanguageText kTextMissingList = {L"Lista brakujących danych przeliczonych dla pozycji z ",
                                            L"List of missing precalculated data for positions with ",
                                            L"Список відсутніх попередньо обчислених даних для позицій з "};
constexpr TLanguageText kTextPieces = {L" bierkami ", L" pieces ", L" фігурами "};
constexpr TLanguageText kTextWithoutPawns = {L"bez pionów", L"without pawns", L"без пішаків"};
constexpr TLanguageText kTextWithPawns = {L"z pionami", L"with pawns", L"з пішаками"};
constexpr TLanguageText kTextLookForMore = {
    L"\n\nCzy program ma szukać brakujących danych dla pozycji z większą liczbą bierek?",
    L"\n\nShould program look for missing precalculated data for positions with more pieces?",
    L"\n\nЧи має програма шукати відсутні дані для позицій з більшою кількістю фігур?"};

constexpr std::uint64_t kProgressStep = 500000;
constexpr const char* kBreakLoop = "Break loop";

platform::UiAnswer Ask(const TLanguageText& text, platform::UiButtons buttons, platform::UiAnswer defaultAnswer,
                       const std::wstring& suffix = {})
{
    return platform::GetUiHost().AskQuestion(GetLanguageText(text) + suffix, GetLanguageText(kCaptionQuestion),
                                             buttons, defaultAnswer);
}

void Inform(const std::wstring& text)
{
    platform::GetUiHost().ShowMessage(text, GetLanguageText(kCaptionInformation), platform::UiIcon::Information);
}

std::wstring FormatCounts(const TLanguageText& format, double dPercent, bool bPercent, std::uint64_t a,
                          std::uint64_t b, std::uint64_t c)
{
    wchar_t buffer[256];
    if (bPercent) {
        std::swprintf(buffer, 256, GetLanguageText(format), dPercent, static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b), static_cast<unsigned long long>(c));
    } else {
        std::swprintf(buffer, 256, GetLanguageText(format), static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b), static_cast<unsigned long long>(c));
    }
    return buffer;
}

// The settings a run changes, put back when the run ends.
class CTemporaryVerificationSettings {
public:
    CTemporaryVerificationSettings()
        : m_nPrecalcLimit(g_Settings.PrecalcLimitBytes),
          m_nRatio(g_Settings.MaxMemRatioForTempReg),
          m_nPacked(g_Settings.UseDataPackedForRandomAccess),
          m_bDisk(g_Settings.GlobalRegisterForceDiskAccess)
    {
    }
    ~CTemporaryVerificationSettings()
    {
        g_Settings.PrecalcLimitBytes = m_nPrecalcLimit;
        g_Settings.MaxMemRatioForTempReg = m_nRatio;
        g_Settings.UseDataPackedForRandomAccess = m_nPacked;
        g_Settings.GlobalRegisterForceDiskAccess = m_bDisk;
    }
    void Apply(bool bPackedOff, bool bDiskOff)
    {
        g_Settings.PrecalcLimitBytes = platform::GetPhysicalMemoryBytes() / 10 * 9;
        g_Settings.MaxMemRatioForTempReg = std::min<std::uint8_t>(g_Settings.MaxMemRatioForTempReg, 3);
        if (bPackedOff) {
            g_Settings.UseDataPackedForRandomAccess = 0;
        }
        if (bDiskOff) {
            g_Settings.GlobalRegisterForceDiskAccess = false;
        }
    }

private:
    std::uint64_t m_nPrecalcLimit;
    std::uint8_t m_nRatio;
    std::uint8_t m_nPacked;
    bool m_bDisk;
};

// One verification run: its counters, worker slots, failure list and pending repairs.
class CVerificationRun {
public:
    CVerificationRun(TChessProblem& problem, const TChessboard& shown, TGlobalRegister& reg,
                     const TVerificationOptions& options)
        : m_problem(problem), m_shown(shown), m_reg(reg), m_options(options)
    {
        m_nSlotCount = 4 * std::max<std::uint32_t>(1, platform::GetLogicalProcessorCount()) + 4;
        m_vSlots.resize(m_nSlotCount);
    }
    ~CVerificationRun()
    {
        for (TChessboard* pSlot : m_vSlots) {
            if (pSlot != nullptr) {
                FreeSearchContext(pSlot);
                delete pSlot;
            }
        }
    }

    // The check of one position: the body of the parallel loop.
    void VerifyGlobalRegisterPosition(std::uint64_t nIndex);

    TChessProblem& m_problem;
    const TChessboard& m_shown;
    TGlobalRegister& m_reg;
    TVerificationOptions m_options;
    std::uint64_t m_nCount = 0;
    std::int32_t m_nPartialLimit = 0;  // plies; 0 without a partial limit
    int m_nPass = 1;
    std::vector<std::uint8_t> m_vSecondPassBits;
    std::wstring m_wsFailureList;
    std::atomic<int> m_nFix{-1};  // -1 open, 0 off, 1 on
    bool m_bCanWriteFile = false;

    std::atomic<std::uint64_t> m_nProcessed{0};
    std::atomic<std::uint64_t> m_nFaults{0};
    std::atomic<std::uint64_t> m_nFixable{0};
    std::atomic<std::uint64_t> m_nLastReport{0};
    // Index -> element to write into the data file when the loop has ended.
    std::map<std::uint64_t, std::uint16_t> m_mapRepairs;

    platform::CriticalSection m_failureLock{4000};
    platform::CriticalSection m_progressLock{4000};

private:
    TChessboard& GetWorkerSlot();

    std::mutex m_slotMutex;
    std::map<std::thread::id, std::size_t> m_mapSlotOfThread;
    std::vector<TChessboard*> m_vSlots;
    std::size_t m_nSlotCount = 0;
};

TChessboard& CVerificationRun::GetWorkerSlot()
{
    std::lock_guard<std::mutex> lock(m_slotMutex);
    const auto it = m_mapSlotOfThread.find(std::this_thread::get_id());
    if (it != m_mapSlotOfThread.end()) {
        return *m_vSlots[it->second];
    }
    if (m_mapSlotOfThread.size() >= m_nSlotCount) {
        // Never reached with the loop bounded by the physical cores; the table is not
        // indexed past its end in any case.
        platform::GetUiHost().ShowMessage(GetLanguageText(kTextTooManyThreads), GetLanguageText(kCaptionInformation),
                                          platform::UiIcon::Error);
        throw ChessException(GetLanguageText(kTextTooManyThreads));
    }
    const std::size_t n = m_mapSlotOfThread.size();
    m_mapSlotOfThread.emplace(std::this_thread::get_id(), n);
    auto* pSlot = new TChessboard(true);
    pSlot->problem = &m_problem;
    m_vSlots[n] = pSlot;
    return *pSlot;
}

void CVerificationRun::VerifyGlobalRegisterPosition(std::uint64_t nIndex)
{
    const std::uint64_t nProcessed = ++m_nProcessed;
    for (;;) {
        const std::uint8_t state = m_problem.m_chSolveState.load();
        if (state == SOLVE_STOP) {
            throw ChessException(std::string(kBreakLoop));
        }
        if (state != SOLVE_PAUSE) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::uint16_t nStored = m_reg.GetResultByIndex(nIndex);
    const std::int32_t s = nStored == kNoPrecalcData ? -1 : static_cast<std::int32_t>(nStored);
    if (m_nPass == 2 && s != 0 && (m_vSecondPassBits[nIndex / 8] & (1u << (nIndex % 8))) == 0) {
        return;
    }
    TChessboard& position = GetWorkerSlot();
    std::fill(std::begin(position.squares), std::end(position.squares), std::uint8_t{0});
    const bool bPlaced = m_reg.SetPositionFromIndex(nIndex, position);
    if (!bPlaced || !position.InitFromSquaresNoThrow(true)) {
        return;
    }
    position.parent = nullptr;
    position.pliesLeft = 13;
    position.rootPlies = 13;
    if (position.blackKingChecker != NO_SQUARE) {
        return;
    }
    const std::int32_t d = DeriveMateByGlobalRegister(position, &m_reg);
    if (d == s || (m_nPartialLimit != 0 && s == 0 && d >= m_nPartialLimit)) {
        return;
    }
    const std::string sFen = position.GetFEN(true);
    // A value the successors cannot give (one of them is unknown) is no repair: the position
    // is listed, but nothing is written over its element.
    const bool bFixable = d != kNoPrecalcData && (s == 0 || (d > 0 && d < s));
    if (bFixable && s == 0 && m_nFix.load() < 0) {
        platform::CCriticalSectionScope lock(m_failureLock);
        if (m_nFix.load() < 0) {
            m_nFix.store(Ask(kTextTryFix, platform::UiButtons::YesNo, platform::UiAnswer::No) ==
                                 platform::UiAnswer::Yes
                             ? 1
                             : 0);
        }
    }
    {
        platform::CCriticalSectionScope lock(m_failureLock);
        if (FILE* pList = platform::OpenFile(m_wsFailureList, "a")) {
            std::fprintf(pList, "%llu,%s,%d,%d\n", static_cast<unsigned long long>(nIndex), sFen.c_str(), s, d);
            std::fclose(pList);
        }
        ++m_nFaults;
        if (bFixable) {
            ++m_nFixable;
            const std::uint16_t nElement = static_cast<std::uint16_t>(d / 2 + 1);
            try {
                // Later checks of this run derive from the corrected value.
                m_reg.SetMateByIndex(nIndex, nElement);
                m_mapRepairs[nIndex] = nElement;
            } catch (const std::exception&) {
            }
        }
    }
    if (nProcessed - m_nLastReport.load() >= kProgressStep) {
        platform::CCriticalSectionScope lock(m_progressLock);
        if (nProcessed - m_nLastReport.load() >= kProgressStep) {
            m_nLastReport.store(nProcessed);
            platform::GetUiHost().SetStatusText(FormatCounts(kTextProgress,
                                                             static_cast<double>(nProcessed) * 100.0 /
                                                                 static_cast<double>(std::max<std::uint64_t>(m_nCount, 1)),
                                                             true, m_nFaults.load(), m_nFixable.load(), 0));
            platform::GetUiHost().RequestRepaint();
        }
    }
}

// A free backup name beside the file: path + ".BAK", else path + ".BAK1", ".BAK2", ...
std::wstring FindBackupName(const std::wstring& path)
{
    std::wstring name = path + L".BAK";
    for (int n = 1; platform::FileExists(name); ++n) {
        name = path + L".BAK" + std::to_wstring(n);
    }
    return name;
}

// Writes the repaired elements into a copy of the data file, keeps the old file as a
// backup and puts the copy in its place; the number of elements written, 0 when the file
// could not be replaced (the old file is then untouched).
std::uint64_t WriteRepairs(const std::wstring& path, std::uint8_t nElementSize,
                           const std::map<std::uint64_t, std::uint16_t>& repairs, std::wstring& backup)
{
    const std::optional<std::string> old = platform::ReadWholeFile(path);
    if (!old) {
        return 0;
    }
    std::string data = *old;
    std::uint64_t nWritten = 0;
    for (const auto& [nIndex, nElement] : repairs) {
        const std::uint64_t nOffset = nIndex * nElementSize;
        if (nOffset + nElementSize > data.size()) {
            continue;
        }
        data[nOffset] = static_cast<char>(nElement & 0xFF);
        if (nElementSize == 2) {
            data[nOffset + 1] = static_cast<char>(nElement >> 8);
        }
        ++nWritten;
    }
    backup = FindBackupName(path);
    if (!platform::ReplaceFileAtomically(backup, *old))
        throw ChessException("Cannot write file " + platform::WideToUtf8(backup));
    if (!platform::ReplaceFileAtomically(path, data))
        throw ChessException("Cannot write file " + platform::WideToUtf8(path));
    return nWritten;
}

// The compressed copies made from the data file hold the old elements and would be loaded
// before it: they go to backups too, so that the next load reads the repaired file.
void MoveStaleCopiesToBackup(const TGlobalRegister& reg)
{
    for (const int nKind : {kPrecalcFileLZ4, kPrecalcFileLZW, kPrecalcFileLZ4e}) {
        const std::wstring copy = reg.GetFileName(nKind, false, 0);
        if (!platform::FileExists(copy)) {
            continue;
        }
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(platform::WideToUtf8(copy)),
                                std::filesystem::path(platform::WideToUtf8(FindBackupName(copy))), error);
    }
}

}  // namespace

std::wstring GetPrecalcFailureListPath(const std::string& sTypeName, int nPass)
{
    return platform::BuildPath(platform::Utf8ToWide("PrecalcFailures" + sTypeName + (nPass == 2 ? "_pass2" : "") +
                                                    ".txt"));
}

TVerificationResult VerifyGlobalRegisterData(TChessProblem& problem, TChessboard& shown,
                                             const TVerificationOptions& options)
{
    TVerificationResult result;
    platform::UiHost& host = platform::GetUiHost();
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache != nullptr) {
        pCache->UnloadRegisters(false);
    }
    const bool bAsk = !options.m_bUnderDriver;
    bool bPackedOff = options.m_bUnderDriver, bDiskOff = options.m_bUnderDriver;
    int nFix = options.m_nFix;
    if (bAsk) {
        if (g_Settings.UseDataPackedForRandomAccess != 0) {
            const auto a = Ask(kTextPackedQuestion, platform::UiButtons::YesNoCancel, platform::UiAnswer::Cancel);
            if (a == platform::UiAnswer::No) {
                return result;
            }
            bPackedOff = a == platform::UiAnswer::Cancel;
        }
        if (g_Settings.GlobalRegisterForceDiskAccess) {
            const auto a = Ask(kTextDiskQuestion, platform::UiButtons::YesNoCancel, platform::UiAnswer::Cancel);
            if (a == platform::UiAnswer::No) {
                return result;
            }
            bDiskOff = a == platform::UiAnswer::Cancel;
        }
        if (!g_Settings.PrecalcPath.empty() &&
            platform::GetUiHost().AskQuestion(GetLanguageText(kTextPrecalcPath) + g_Settings.PrecalcPath +
                                                  GetLanguageText(kTextContinue),
                                              GetLanguageText(kCaptionQuestion), platform::UiButtons::YesNo,
                                              platform::UiAnswer::Yes) == platform::UiAnswer::No) {
            return result;
        }
        if (nFix < 0) {
            const auto a = Ask(kTextFixQuestion, platform::UiButtons::YesNoCancel, platform::UiAnswer::Cancel);
            nFix = a == platform::UiAnswer::Yes ? 1 : a == platform::UiAnswer::No ? 0 : -1;
        }
    } else {
        nFix = 0;
    }
    CTemporaryVerificationSettings settings;
    settings.Apply(bPackedOff, bDiskOff);
    if (shown.pliesLeft < 5) {
        shown.pliesLeft = 13;
        shown.rootPlies = 13;
    }
    if (pCache != nullptr) {
        pCache->DropRegisterForPosition(shown);
    }
    CGlobalRegisterHandle handle(GetGlobalRegisterForPlainType(nullptr, shown));
    if (!handle) {
        if (bAsk) {
            Inform(GetLanguageText(kTextNoTypeInfo));
        }
        return result;
    }
    TGlobalRegister& reg = *handle.Get();
    const TChessboard savedShown = shown;
    CVerificationRun run(problem, shown, reg, options);
    run.m_nCount = reg.GetPositionCount();
    const std::wstring dataPath = reg.GetFileName(kPrecalcFileData, false, 0);
    const int nFirstByte = ReadFirstFileByte(dataPath);
    const std::uint8_t nElementSize = nFirstByte >= 0 && (nFirstByte & 4) != 0 ? 2 : 1;
    const std::wstring firstList = GetPrecalcFailureListPath(reg.m_sTypeName, 1);
    const std::wstring secondList = GetPrecalcFailureListPath(reg.m_sTypeName, 2);
    if (bAsk && platform::FileExists(firstList)) {
        FILE* pList = platform::OpenFile(firstList, "rb");
        const std::uint64_t nSize = pList != nullptr ? platform::GetOpenFileSize(pList).value_or(0) : 0;
        if (pList != nullptr) {
            std::fclose(pList);
        }
        if (nSize >= 1 && Ask(kTextUnemptyLog, platform::UiButtons::YesNo, platform::UiAnswer::No,
                              firstList + GetLanguageText(kTextSecondPass)) == platform::UiAnswer::Yes) {
            run.m_nPass = 2;
        }
    }
    if (options.m_bPartial) {
        std::set<std::uint64_t> none;
        const std::uint16_t nMax = reg.FindMaxMateIndexes(none, 0, false);
        if (bAsk) {
            Inform(GetLanguageText(kTextMaxPartial) + std::to_wstring(nMax));
        }
        run.m_nPartialLimit = nMax == 0 ? 0 : 2 * nMax - 1;
    }
    if (run.m_nPass == 2) {
        try {
            run.m_vSecondPassBits.assign((run.m_nCount + 7) / 8, 0);
        } catch (const std::bad_alloc&) {
            if (bAsk) {
                Inform(GetLanguageText(kTextNoBitmap));
            }
            run.m_nPass = 1;
        }
    }
    if (run.m_nPass == 2) {
        FILE* pList = platform::OpenFile(firstList, "r");
        if (pList == nullptr) {
            if (bAsk) {
                Inform(GetLanguageText(kTextCannotOpen) + firstList);
            }
            return result;
        }
        if (platform::FileExists(secondList)) {
            std::fclose(pList);
            if (bAsk) {
                Inform(GetLanguageText(kTextSecondListExists) + secondList);
            }
            return result;
        }
        char line[1024];
        while (std::fgets(line, sizeof line, pList) != nullptr) {
            if (std::strchr(line, ',') == nullptr) {
                continue;
            }
            const unsigned long long n = std::strtoull(line, nullptr, 10);
            if (n < run.m_nCount) {
                run.m_vSecondPassBits[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
            }
        }
        std::fclose(pList);
    }
    run.m_wsFailureList = run.m_nPass == 2 ? secondList : firstList;
    result.m_wsFailureList = run.m_wsFailureList;
    if (nFirstByte != 255 && nFix != 0) {
        FILE* pFile = platform::OpenFile(dataPath, "r+b");
        run.m_bCanWriteFile = pFile != nullptr;
        if (pFile != nullptr) {
            std::fclose(pFile);
        } else {
            if (bAsk) {
                std::wstring text = GetLanguageText(kTextCannotUpdate);
                const std::size_t at = text.find(L"%s");
                if (at != std::wstring::npos) {
                    text.replace(at, 2, dataPath);
                }
                Inform(text);
            }
            nFix = 0;
        }
    }
    run.m_nFix.store(nFix);
    problem.m_chSolveState.store(SOLVE_RUN);
    // The loop runs on at most the physical cores, never more threads than worker slots.
    const std::uint32_t nThreads =
        std::min<std::uint32_t>(options.m_nMaxThreads != 0 ? options.m_nMaxThreads : platform::GetPhysicalCoreCount(),
                                4 * std::max<std::uint32_t>(1, platform::GetLogicalProcessorCount()) + 4);
    bool bFailed = false;
    try {
        if (run.m_nCount == 1) {
            run.VerifyGlobalRegisterPosition(0);
        } else {
            platform::ParallelFor(
                0, static_cast<std::int64_t>(run.m_nCount),
                [&run](std::int64_t i) { run.VerifyGlobalRegisterPosition(static_cast<std::uint64_t>(i)); }, nThreads);
        }
    } catch (const ChessException& error) {
        bFailed = true;
        problem.m_chSolveState.store(SOLVE_STOP);
        const std::wstring reason =
            error.m_sText == kBreakLoop ? std::wstring(GetLanguageText(kTextCancelledByUser)) : error.GetWideText();
        if (bAsk) {
            host.ShowMessage(GetLanguageText(kTextCheckFailed) + reason, GetLanguageText(kCaptionError),
                             platform::UiIcon::Information);
        }
    } catch (const std::exception& error) {
        bFailed = true;
        problem.m_chSolveState.store(SOLVE_STOP);
        if (bAsk) {
            host.ShowMessage(GetLanguageText(kTextCheckFailed) + platform::Utf8ToWide(error.what()),
                             GetLanguageText(kCaptionError), platform::UiIcon::Information);
        }
    }
    // The file is repaired only now, with no check reading it: the repaired copy replaces
    // it atomically and the old data stay in the backup.
    std::uint64_t nFixed = 0;
    if (run.m_nFix.load() == 1 && run.m_bCanWriteFile && !run.m_mapRepairs.empty()) {
        try {
            nFixed = WriteRepairs(dataPath, nElementSize, run.m_mapRepairs, result.m_wsBackup);
            MoveStaleCopiesToBackup(reg);
        } catch (const std::exception&) {
            if (bAsk) {
                Inform(GetLanguageText(kTextRepairNotWritten) + dataPath);
            }
        }
    }
    result.m_nProcessed = run.m_nProcessed.load();
    result.m_nFaults = run.m_nFaults.load();
    result.m_nFixable = run.m_nFixable.load();
    result.m_nFixed = nFixed;
    const bool bStopped = problem.m_chSolveState.load() == SOLVE_STOP;
    host.SetStatusText(bStopped ? std::wstring(GetLanguageText(kTextCancelled))
                                : FormatCounts(kTextComplete, 0, false, result.m_nFaults, result.m_nFixable, nFixed));
    shown = savedShown;
    if (!options.m_bUnderDriver) {
        problem.m_chSolveState.store(SOLVE_STOP);
    }
    host.RequestRepaint();
    result.m_nResult = bStopped ? -1 : bFailed ? 0 : 1;
    ReleaseGlobalRegisterHandle(handle);
    if (nFixed != 0 && pCache != nullptr) {
        // The register in memory holds the repairs already; the next load reads the new file.
        pCache->DropRegisterForPosition(savedShown);
    }
    return result;
}

std::int8_t VerifyAllGlobalRegisterFiles(TChessProblem& problem, TChessboard& shown, bool bVerify, bool bResume)
{
    platform::UiHost& host = platform::GetUiHost();
    if (!bResume) {
        bVerify = host.AskQuestion(GetLanguageText(kTextVerifyAllQuestion), GetLanguageText(kCaptionQuestion),
                                   platform::UiButtons::YesNo,
                                   bVerify ? platform::UiAnswer::Yes : platform::UiAnswer::No) == platform::UiAnswer::Yes;
    }
    const std::string sResumeType = bResume ? GetPositionTypeNameForLookup(shown) : std::string();
    bool bVerifyNow = bVerify && !bResume;
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    for (std::size_t nMen = 3; nMen <= 7; ++nMen) {
        for (const bool bPawns : {false, true}) {
            std::vector<std::string> missing;
            std::string sMaterial(nMen - 2, 'Q');
            do {
                if (bPawns && sMaterial.find_first_of("Pp") == std::string::npos) {
                    continue;
                }
                TChessboard board = shown;
                std::fill(std::begin(board.squares), std::end(board.squares), std::uint8_t{0});
                board.squares[61] = WHITE_KING;
                board.squares[63] = BLACK_KING;
                for (std::size_t i = 0; i < sMaterial.size(); ++i) {
                    board.squares[8 + i] = LetterToPieceCode[static_cast<std::uint8_t>(sMaterial[i])];
                }
                board.parent = nullptr;
                board.InitFromSquaresNoThrow(true);
                const std::string sName = GetPositionTypeName(board);
                TGlobalRegister* pRegister = GetGlobalRegisterForPlainType(nullptr, board);
                if (pRegister == nullptr) {
                    if (!IsMaterialWithoutPrecalculatedData(sMaterial)) {
                        missing.push_back(sName);
                    }
                    continue;
                }
                MarkGlobalRegisterUsed(nullptr, pRegister, false);
                if (pCache != nullptr) {
                    pCache->DestroyRegister(pRegister, false);
                }
                if (bResume && bVerify && sName == sResumeType) {
                    bVerifyNow = true;
                }
                if (!bVerifyNow) {
                    continue;
                }
                WriteGuiLog("%s", ("Starting verification of precalculated data for position type " + sName).c_str());
                problem.m_chSolveState.store(SOLVE_RUN);
                if (pCache != nullptr) {
                    pCache->MarkGenerationTarget(sName, true);
                }
                TVerificationOptions options;
                options.m_bUnderDriver = true;
                const TVerificationResult result = VerifyGlobalRegisterData(problem, board, options);
                if (pCache != nullptr) {
                    pCache->MarkGenerationTarget(sName, false);
                }
                const bool bStopped = problem.m_chSolveState.load() == SOLVE_STOP;
                std::string sLine = "Verification of precalculated data for position type " + sName +
                                    (result.m_nFaults != 0 ? " complete: " + std::to_string(result.m_nFaults) +
                                                                 " failure(s) detected"
                                                           : std::string(" complete - all OK"));
                if (bStopped) {
                    sLine += " but stopped by user.";
                }
                WriteGuiLog("%s", sLine.c_str());
                if (pCache != nullptr) {
                    pCache->UnloadRegisters(false);
                }
                if (bStopped) {
                    return -1;
                }
            } while (NextMaterialCombination(nMen - 2, sMaterial, bPawns));
            if (missing.empty()) {
                continue;
            }
            std::wstring text = GetLanguageText(kTextMissingList) + std::to_wstring(nMen) + GetLanguageText(kTextPieces) +
                                GetLanguageText(bPawns ? kTextWithPawns : kTextWithoutPawns) + L":\n";
            for (std::size_t i = 0; i < missing.size(); ++i) {
                text += (i != 0 ? L"; " : L"") + platform::Utf8ToWide(missing[i]);
            }
            if (nMen == 7 && bPawns) {
                host.ShowMessage(text, GetLanguageText(kCaptionInformation), platform::UiIcon::Information);
                return 1;
            }
            if (host.AskQuestion(text + GetLanguageText(kTextLookForMore), GetLanguageText(kCaptionInformation),
                                 platform::UiButtons::YesNo, platform::UiAnswer::No) != platform::UiAnswer::Yes) {
                return -1;
            }
        }
    }
    return 1;
}
