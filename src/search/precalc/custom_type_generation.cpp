// Generation of the data of a custom type (men on fixed squares). Such a type is small: one
// thread walks every placement of the free men, level by level, and asks the mate test by
// precalculated data whether White mates in L moves. Levels count moves here, and a
// placement's byte is L (White mates in L moves), 0 (no mate, no legal placement, Black in
// check) or 255 (not decided yet).
#include "search/precalc/precalc_generation.h"

#include "core/chessboard.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/language.h"
#include "registers/global/global_register.h"
#include "registers/global/precalc_captions.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/position_type.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr std::uint8_t kCustomUndecided = 255;

constexpr TLanguageText kTextCustomResume1 = {L"Plik już istnieje i zawiera dane do #",
                                              L"The file already exists and contains up to #",
                                              L"Файл уже існує і містить дані до #"};
constexpr TLanguageText kTextCustomResume2 = {
    L".\nAby kontynuować wypełnianie danych od następnego poziomu, wybierz 'Tak', a aby wypełnić dane od bieżącego #n, wybierz 'Nie'.",
    L".\nTo continue filling in the data from the next level, select 'Yes' or to fill in the contents from the current #n select 'No'.",
    L".\nЩоб продовжити заповнення даних з наступного рівня, виберіть 'Так', а щоб заповнити дані з поточного #n, виберіть 'Ні'."};
constexpr TLanguageText kTextErrorOpeningFile = {L"Błąd otwarcia pliku ", L"Error opening file ",
                                                 L"Помилка відкриття файлу "};
constexpr TLanguageText kCaptionGenerationError = {L"Wystąpił błąd podczas generowania danych",
                                                   L"An error occurred during data generation",
                                                   L"An error occurred during data generation"};

// One free man of the type, in name order, and its run of squares in a sweep.
struct TFreeMan {
    std::uint8_t m_nCode = 0;     // piece code of its letter
    bool m_bPawn = false;
    int m_nReach = -1;            // reach square of a black pawn that may have advanced
    int m_nFirst = 0, m_nLast = 63, m_nStep = 1;
    int m_nSquare = 0;
};

// Reads the free men of the name (the letters before the first "+") with their reach
// squares and runs.
std::vector<TFreeMan> AnalyseFreeMen(const TGlobalRegister& reg)
{
    const std::string& name = reg.m_sTypeName;
    const std::size_t nPlus = std::min(name.find('+'), name.size());
    std::vector<TFreeMan> men;
    for (std::size_t p = 0; p < nPlus; ++p) {
        TFreeMan man;
        man.m_nCode = GetTypeLetterPieceCode(name[p]);
        man.m_bPawn = name[p] == 'P' || name[p] == 'p';
        if (p + 4 < nPlus && reg.HasReachGroupAt(p)) {
            man.m_nReach = reg.GetReachSquareAt(p);
            p += 4;
        }
        if (man.m_nReach >= 0) {
            man.m_nFirst = man.m_nReach;
            man.m_nLast = man.m_nReach - 8 * (static_cast<int>(reg.GetReachRunLength(man.m_nReach)) - 1);
            man.m_nStep = -8;
        } else if (man.m_bPawn) {
            man.m_nFirst = 0;
            man.m_nLast = reg.m_bPawnSquares48 ? 55 : 63;
        }
        men.push_back(man);
    }
    return men;
}

// The odometer of placements, the last man fastest; false when the first man wrapped.
bool AdvancePlacement(std::vector<TFreeMan>& men, bool bPawnSquares48)
{
    for (std::size_t k = men.size(); k-- > 0;) {
        TFreeMan& man = men[k];
        if (man.m_nSquare != man.m_nLast) {
            man.m_nSquare += man.m_nStep;
            return true;
        }
        // After a wrap a pawn without reach square starts on rank 2 when pawns are numbered
        // on 48 squares.
        man.m_nSquare = man.m_bPawn && man.m_nReach < 0 && bPawnSquares48 ? 8 : man.m_nFirst;
    }
    return false;
}

// The index reads a free king from the position's king fields: they follow the placement.
void PlaceKingField(TChessboard& board, const TFreeMan& man)
{
    if (man.m_nCode == WHITE_KING) {
        board.whiteKingFile = static_cast<std::int8_t>(FileOf(static_cast<std::uint8_t>(man.m_nSquare)));
        board.whiteKingRank = static_cast<std::int8_t>(RankOf(static_cast<std::uint8_t>(man.m_nSquare)));
    } else if (man.m_nCode == BLACK_KING) {
        board.blackKingFile = static_cast<std::int8_t>(FileOf(static_cast<std::uint8_t>(man.m_nSquare)));
        board.blackKingRank = static_cast<std::int8_t>(RankOf(static_cast<std::uint8_t>(man.m_nSquare)));
    }
}

bool IsPlacementExamined(const std::vector<TFreeMan>& men, const std::set<std::uint8_t>& fixedSquares)
{
    std::uint64_t nUsed = 0;
    for (const TFreeMan& man : men) {
        const std::uint64_t bit = std::uint64_t{1} << man.m_nSquare;
        if ((nUsed & bit) != 0 || fixedSquares.count(static_cast<std::uint8_t>(man.m_nSquare)) != 0) {
            return false;
        }
        nUsed |= bit;
    }
    return true;
}

// Waits while the problem is paused; true when it was stopped.
bool IsStopRequested(TChessProblem& problem)
{
    for (;;) {
        const std::uint8_t state = problem.m_chSolveState.load(std::memory_order_relaxed);
        if (state == SOLVE_RUN) {
            return false;
        }
        if (state == SOLVE_STOP) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// The root position holds the placement under test during the sweep; it gets its former
// content back whatever way the generator ends.
struct TRootRestore {
    TChessboard& m_root;
    TChessboard m_saved;
    explicit TRootRestore(TChessboard& root) : m_root(root), m_saved(root) {}
    ~TRootRestore() { m_root = m_saved; }
};

}  // namespace

std::int8_t GenerateCustomTypeData(TGlobalRegister& reg, TChessProblem& problem, const std::set<std::uint8_t>& fixedSquares,
                                   const std::set<std::uint8_t>& secondList, TGenerationProgress pfnProgress)
{
    const std::uint64_t nCount = reg.GetPositionCount();
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    const std::uint64_t nPhysical = platform::GetPhysicalMemoryBytes();
    const bool bGenerating = pCache != nullptr && pCache->IsGenerating();
    if (nCount > (bGenerating ? nPhysical / 4 * 3 : nPhysical / 2)) {
        return 0;
    }
    std::uint8_t* pData = reg.GetPlainData();
    if (pData == nullptr || reg.GetPlainDataSize() < nCount) {
        return 0;
    }
    const std::wstring dataPath = reg.GetFileName(kPrecalcFileData, false, 0);
    platform::CreateDirectories(std::filesystem::path(dataPath).parent_path().wstring());
    std::uint64_t nLastProgress = platform::GetTickCount64() - 10000;
    std::vector<TFreeMan> men = AnalyseFreeMen(reg);
    const int nFree = static_cast<int>(men.size());
    problem.EnsureSearchContext();
    TChessboard& root = *problem.m_pRootBoard;
    TRootRestore restore(root);
    const std::uint16_t nBound = MaxMateOfCustomSubTypes(reg, restore.m_saved, secondList);

    bool bRerun = false;  // a level run again over its own results finds nothing new
    for (std::uint32_t nLevel = 1; nLevel <= 255; ++nLevel) {
        if (FILE* f = platform::OpenFile(dataPath, "rb")) {
            const bool bWhole = std::fread(pData, 1, static_cast<std::size_t>(nCount), f) == nCount;
            std::fclose(f);
            if (!bWhole) {
                return 0;
            }
            if (nLevel == 1) {
                std::uint8_t nMax = 0;
                for (std::uint64_t i = 0; i < nCount; ++i) {
                    if (pData[i] != kCustomUndecided) {
                        nMax = std::max(nMax, pData[i]);
                    }
                }
                const std::wstring question = std::wstring(GetLanguageText(kTextCustomResume1)) + std::to_wstring(nMax) +
                                              GetLanguageText(kTextCustomResume2);
                const platform::UiAnswer a = platform::GetUiHost().AskQuestion(
                    question, GetLanguageText(kCaptionQuestion), platform::UiButtons::YesNoCancel, platform::UiAnswer::Yes);
                if (a == platform::UiAnswer::Cancel) {
                    return -1;
                }
                // "No" fills again from the level of the longest stored mate; a file without
                // any mate starts at level 1 (a level 0 has no meaning).
                nLevel = a == platform::UiAnswer::Yes ? nMax + 1u : std::max<std::uint32_t>(nMax, 1);
                bRerun = a != platform::UiAnswer::Yes;
                if (nLevel > 255) {
                    nLevel = 255;
                }
            }
        }
        std::uint64_t nNewResults = 0;
        bool bAllDecided = true;
        for (TFreeMan& man : men) {
            man.m_nSquare = man.m_nFirst;
        }
        do {
            if (!IsPlacementExamined(men, fixedSquares)) {
                continue;
            }
            if (IsStopRequested(problem)) {
                return -1;
            }
            // The placement on the root position: fixed men stay, the free men go on their
            // squares.
            for (int s = 0; s < 64; ++s) {
                if (fixedSquares.count(static_cast<std::uint8_t>(s)) == 0) {
                    root.squares[s] = 0;
                }
            }
            for (const TFreeMan& man : men) {
                root.squares[man.m_nSquare] = man.m_nCode;
                PlaceKingField(root, man);
            }
            const std::uint64_t nIndex = reg.GetCustomTypeIndex(root);
            if (nIndex >= nCount || pData[nIndex] != kCustomUndecided) {
                continue;
            }
            if (nLevel == 255) {
                pData[nIndex] = 0;
                continue;
            }
            const std::uint16_t nPlies = static_cast<std::uint16_t>(2 * nLevel - 1);
            problem.m_nPlies = nPlies;
            problem.m_nMaxPlies = nPlies;
            root.pliesLeft = root.rootPlies = nPlies;
            if (!root.InitFromSquaresNoThrow(false) || root.blackKingChecker != NO_SQUARE) {
                pData[nIndex] = 0;
            } else {
                root.pliesLeft = root.rootPlies = nPlies;
                if (FindMateByGlobalRegister(root, static_cast<std::uint16_t>(nLevel), fixedSquares, secondList,
                                             reg.m_bFullAnalysis != 0)) {
                    pData[nIndex] = static_cast<std::uint8_t>(nLevel);
                    ++nNewResults;
                } else {
                    bAllDecided = false;
                }
            }
            const std::uint64_t nNow = platform::GetTickCount64();
            if (pfnProgress != nullptr && nNow - nLastProgress >= 1000) {
                const double dFreeSquares = 64.0 - nFree;
                const double dPercent =
                    nFree >= 2 ? 100.0 * (men[0].m_nSquare + men[1].m_nSquare / dFreeSquares) / dFreeSquares
                               : 100.0 * men[0].m_nSquare / 63.0;
                pfnProgress(static_cast<std::uint16_t>(nLevel), dPercent, 0, nBound);
                nLastProgress = nNow;
            }
        } while (AdvancePlacement(men, reg.m_bPawnSquares48 != 0));

        bool bOpened = false;
        if (!WriteWholeFile(dataPath, pData, nCount, &bOpened)) {
            if (!bOpened) {
                platform::GetUiHost().ShowMessage(GetLanguageText(kTextErrorOpeningFile) + dataPath,
                                                  GetLanguageText(kCaptionGenerationError), platform::UiIcon::Information);
            }
            return 0;
        }
        if (pCache != nullptr) {
            pCache->DropRegisterForPosition(restore.m_saved);
        }
        if (bAllDecided) {
            CompressDataToLZ4eFile(pData, nCount, reg.GetFileName(kPrecalcFileLZ4, false, 0));
            return 1;
        }
        if (nNewResults == 0 && !bRerun && nLevel > nBound) {
            nLevel = 254;  // the next sweep is the final one
        }
        bRerun = false;
    }
    return 1;
}
