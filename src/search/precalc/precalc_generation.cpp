// The generation driver, its levels and worker threads.
#include "search/precalc/precalc_generation.h"

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "parallel/search_context.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui_log.h"
#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/file_utils.h"
#include "problems/language.h"
#include "problems/settings.h"
#include "registers/global/global_register.h"
#include "registers/global/precalc_captions.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/lzw_buffer.h"
#include "registers/global/position_type.h"
#include "registers/lz4_coder.h"
#include "registers/temporary_register.h"
#include "search/move_trial.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr std::uint8_t kUndecided = 0x7F;
constexpr std::uint8_t kBlackLost = 0x80;
constexpr std::uint64_t kGenerationBlock = 1024;

constexpr TLanguageText kTextPackedSlows = {
    L"Opcja używania danych spakowanych \"random access\" (ini: UseDataPackedForRandomAccess) jest włączona - spowalnia generowanie danych.\nCzy kontynuować?\n\nUWAGA: Wybierz ANULUJ, aby kontynuować ze zmienionym ustawieniem (dane rozpakowane do pamięci)",
    L"Option to use compressed data \"random access\" (ini: UseDataPackedForRandomAccess) is on - it slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL, to continue with changed setting to force unpack data to memory (for better performance)",
    L"Option to use compressed data \"random access\" (ini: UseDataPackedForRandomAccess) is on - it slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL, to continue with changed setting to force unpack data to memory (for better performance)"};
constexpr TLanguageText kTextDiskSlows = {
    L"Włączona jest opcja używania danych z dysku (ini: GlobalRegisterForceDiskAccess), która znacznie spowalnia generowanie danych.\nCzy kontynuować?\n\nWybierz ANULUJ, aby kontynuować ze zmienioną wartością parametru (dane w pamięci)",
    L"There is an option on to use data from disk (ini: GlobalRegisterForceDiskAccess) that significatly slows down data generation.\nDo you want to continue?\n\nSelect CANCEL to continue with adjusted value of the parameter (to load data into memory)",
    L"There is an option on to use data from disk (ini: GlobalRegisterForceDiskAccess) that significatly slows down data generation.\nDo you want to continue?\n\nSelect CANCEL to continue with adjusted value of the parameter (to load data into memory)"};
constexpr TLanguageText kTextPrecalcPath = {L"Ustawiona jest dodatkowa ścieżka PrecalcPath = ",
                                            L"There is an additional PrecalcPath = ",
                                            L"Встановлено додатковий шлях PrecalcPath = "};
constexpr TLanguageText kTextContinue = {L"\nCzy kontynuować?", L"\nDo you want to continue?", L"\nПродовжити?"};
constexpr TLanguageText kTextResume1 = {L"Plik już istnieje i zawiera dane do #", L"File already exists and contains up to #",
                                        L"Файл уже існує і містить дані до #"};
constexpr TLanguageText kTextResume2 = {
    L".\nAby kontynuować wypełnianie danych od następnego poziomu, wybierz 'Tak', a aby wypełnić dane od bieżącego #n, wybierz 'Nie'.",
    L".\nTo continue filling in the data from the next level, select 'Yes' or to fill in the contents from the current #n select 'No'.",
    L".\nЩоб продовжити заповнення даних з наступного рівня, виберіть 'Так', а щоб заповнити дані з поточного #n, виберіть 'Ні'."};
constexpr TLanguageText kTextGenerationError = {L"Wystąpił błąd podczas generowania danych.\n",
                                                L"An error occurred during data generation.\n",
                                                L"An error occurred during data generation.\n"};
constexpr TLanguageText kTextRemovePartial = {L"\nCzy usunąć częściowo wygenerowane pliki z dysku?",
                                              L"\nShould partially generated file(s) be removed from disk?",
                                              L"\nShould partially generated file(s) be removed from disk?"};
constexpr TLanguageText kTextSetBitData = {L"Błąd w Generate_MainLoop2 w wywołaniu SetBitData()",
                                           L"Error in Generate_MainLoop2 in call to SetBitData()",
                                           L"Error in Generate_MainLoop2 in call to SetBitData()"};
constexpr TLanguageText kTextShortAnalysis = {L"Czy użyć skróconej analizy dla nieblokowanych czarnych pionów?",
                                              L"Should short analysis for unblocked black pawns be used?",
                                              L"Should short analysis for unblocked black pawns be used?"};

platform::CriticalSection& GetGenerationErrorLock()
{
    static platform::CriticalSection lock;
    return lock;
}
std::vector<std::wstring>& GetGenerationErrorList()
{
    static std::vector<std::wstring> list;
    return list;
}

std::atomic<std::uint64_t> g_nProgressCount{1};

// The root every worker's context points to: an empty board, so that no castling right
// is ever derived (the tables hold none).
const TChessboard& GetEmptyRoot()
{
    static const TChessboard root;
    return root;
}

std::uint8_t LoadElement(const std::uint8_t* pData, std::uint64_t i)
{
    return std::atomic_ref<const std::uint8_t>(pData[i]).load(std::memory_order_relaxed);
}
void StoreElement(std::uint8_t* pData, std::uint64_t i, std::uint8_t v)
{
    std::atomic_ref<std::uint8_t>(pData[i]).store(v, std::memory_order_relaxed);
}

// Sets a bit of an index's two-bit state; four indexes share a byte, so the write is made
// under the program-wide lock of the two-bit writes.
void SetStateBit(std::uint8_t* pBits, std::uint64_t nIndex, std::uint8_t nBit)
{
    platform::CCriticalSectionScope lock(GetGlobalRegisterBitLock());
    std::atomic_ref<std::uint8_t>(pBits[nIndex / 4]).fetch_or(static_cast<std::uint8_t>(nBit << (2 * (nIndex % 4))),
                                                               std::memory_order_relaxed);
}

// Holds the worker while the problem is paused; 255 on a stop, 0 on the error flag.
int PollSolveState(TChessProblem* pProblem, std::atomic<std::uint8_t>* pStop)
{
    if (pProblem != nullptr) {
        for (;;) {
            const std::uint8_t state = pProblem->m_chSolveState.load(std::memory_order_relaxed);
            if (state == SOLVE_RUN) {
                break;
            }
            if (state == SOLVE_STOP) {
                return 255;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    if (pStop != nullptr && pStop->load(std::memory_order_relaxed) != 0) {
        return 0;
    }
    return -1;
}

// The element is decided for the level's side (the final level examines nothing).
template <int W>
bool IsSkipped(std::uint8_t e, std::uint16_t nLevel)
{
    if (nLevel == 255) {
        return true;
    }
    return W == 1 ? (e & kUndecided) != kUndecided : (e & kBlackLost) != 0;
}

}  // namespace

void AddGenerationError(const std::wstring& text)
{
    platform::CCriticalSectionScope lock(GetGenerationErrorLock());
    GetGenerationErrorList().push_back(text);
}

std::vector<std::wstring> GetGenerationErrors()
{
    platform::CCriticalSectionScope lock(GetGenerationErrorLock());
    return GetGenerationErrorList();
}

void InitForGenerator(TChessboard& board, const std::string& sTypeName)
{
    board.pieceCacheValid = 1;
    board.whiteQueens = board.whiteRooks = board.whiteBishops = board.whiteKnights = board.whitePawns = 0;
    board.blackQueens = board.blackRooks = board.blackBishops = board.blackKnights = board.blackPawns = 0;
    for (const char c : sTypeName) {
        switch (c) {
        case 'Q': board.pieceCacheValid = ++board.whiteQueens >= 2 ? 0 : board.pieceCacheValid; break;
        case 'R': board.pieceCacheValid = ++board.whiteRooks >= 3 ? 0 : board.pieceCacheValid; break;
        case 'B': board.pieceCacheValid = ++board.whiteBishops >= 3 ? 0 : board.pieceCacheValid; break;
        case 'N': board.pieceCacheValid = ++board.whiteKnights >= 3 ? 0 : board.pieceCacheValid; break;
        case 'P': ++board.whitePawns; break;
        case 'q': ++board.blackQueens; break;
        case 'r': ++board.blackRooks; break;
        case 'b': ++board.blackBishops; break;
        case 'n': ++board.blackKnights; break;
        case 'p': ++board.blackPawns; break;
        default: throw ChessException("Error in InitForGenerator");
        }
    }
}

void InitGeneratorProgress(const std::uint8_t*, std::uint64_t nCount)
{
    g_nProgressCount.store(nCount == 0 ? 1 : nCount);
}

std::wstring FormatGenerationProgress(std::uint16_t nMate, double dPercent, int nBlackToMove, std::uint16_t nAtLeast)
{
    auto formatBytes = [](std::uint64_t nBytes) {
        char sz[32];
        const std::uint64_t nMB = nBytes >> 20;
        if (nMB < 1000) {
            std::snprintf(sz, sizeof sz, "%dMB", static_cast<int>(nMB));
        } else {
            std::snprintf(sz, sizeof sz, "%0.1fGB", static_cast<double>(nMB) / 1024.0);
        }
        return std::string(sz);
    };
    // The temporary register of the problem being solved: 96 bytes per item at a fill of 73 %.
    const double dRegisterBytes = static_cast<double>(g_nShownRegisterItems.load(std::memory_order_relaxed)) * 96.0 *
                                  1.36986301369863;
    std::string text = "TR=" + formatBytes(static_cast<std::uint64_t>(dRegisterBytes));
    const std::uint64_t nGR = GetGlobalRegisterCache() != nullptr ? GetGlobalRegisterMemoryInUse() : 0;
    if (nGR != 0) {
        text += " GR=" + formatBytes(nGR);
    }
    char sz[128];
    const char* szSide = nBlackToMove ? " (b)" : "";
    if ((nAtLeast & 0x8000) != 0) {
        std::snprintf(sz, sizeof sz, " Searching for #%d%s: %0.2f%%", nMate, szSide, dPercent);
    } else {
        std::snprintf(sz, sizeof sz, " Searching for #%d%s (of at least #%d) : %0.2f%%", nMate, szSide, nAtLeast,
                      dPercent);
    }
    return platform::Utf8ToWide(text + sz);
}

void ShowGenerationProgress(std::uint16_t nMate, double dPercent, int nBlackToMove, std::uint16_t nAtLeast)
{
    platform::GetUiHost().SetStatusText(FormatGenerationProgress(nMate, dPercent, nBlackToMove, nAtLeast));
    platform::GetUiHost().RequestRepaint();
}

template <int C, int P, int W, int S>
std::uint8_t GenerateLevelOfWorker(TGlobalRegister* pGenerator, TChessProblem* pProblem, TChessboard* pBoard,
                                   TGlobalRegister* pRegister, std::uint16_t nLevel, std::uint16_t nBound,
                                   TGenerationProgress pfnProgress, std::atomic<std::uint64_t>* pLastProgress,
                                   std::atomic<std::uint8_t>* pAllDecided, std::atomic<std::uint64_t>* pNewResults,
                                   std::uint64_t nStride, std::uint64_t nFirst, std::atomic<std::uint8_t>* pStop)
{
    static_assert(S == 0 || S == 2, "the generation holds its data in a plain array");
    InitForGenerator(*pBoard, pRegister->m_sTypeName);
    std::uint8_t* pData = S == 0 ? pRegister->GetTwoBitData() : pRegister->GetPlainData();
    const std::uint64_t nCount = pRegister->GetPositionCount();
    if (pData == nullptr || pRegister->GetPlainDataSize() < (S == 0 ? (nCount + 3) / 4 : nCount)) {
        AddGenerationError(L"Generation data missing for type " + platform::Utf8ToWide(pRegister->m_sTypeName));
        return 0;
    }
    std::uint32_t nPolls = 0;
    std::uint64_t nDecidedHere = 0;
    bool bAllDecidedHere = true;
    struct TPublish {
        std::uint64_t& m_nDecided;
        bool& m_bAll;
        std::atomic<std::uint64_t>* m_pNew;
        std::atomic<std::uint8_t>* m_pAll;
        ~TPublish()
        {
            m_pNew->fetch_add(m_nDecided, std::memory_order_relaxed);
            if (!m_bAll) {
                m_pAll->store(0, std::memory_order_relaxed);
            }
        }
    } publish{nDecidedHere, bAllDecidedHere, pNewResults, pAllDecided};
    try {
        // Worker k takes the blocks k, k + T, ... of kGenerationBlock indexes: an even
        // share of every region without a work queue, and no byte of the data shared
        // between the writes of two workers except at block edges. Index 0 holds the
        // header: both kings on a1 is never a position.
        for (std::uint64_t idx = nFirst * kGenerationBlock; idx < nCount;
             idx = (idx + 1) % kGenerationBlock == 0 ? idx + 1 + (nStride - 1) * kGenerationBlock : idx + 1) {
            if (idx == 0) {
                continue;
            }
            // Two-bit states read as the byte form: bit 0 (White mates) as a decided White
            // result, bit 1 (Black lost) as bit 7.
            std::uint8_t e = 0;
            if constexpr (S == 0) {
                const std::uint8_t bits = (LoadElement(pData, idx / 4) >> (2 * (idx % 4))) & 3;
                e = static_cast<std::uint8_t>(((bits & 1) != 0 ? 1 : kUndecided) | ((bits & 2) != 0 ? kBlackLost : 0));
            } else {
                e = LoadElement(pData, idx);
            }
            // The solve state and the error flag are polled before every index examined
            // and at least every 256 indexes skipped.
            if ((++nPolls & 255) == 0 || !IsSkipped<W>(e, nLevel)) {
                const int polled = PollSolveState(pProblem, pStop);
                if (polled >= 0) {
                    return static_cast<std::uint8_t>(polled);
                }
            }
            if (nLevel == 255) {
                if ((e & kUndecided) == kUndecided) {
                    StoreElement(pData, idx, 0);
                } else if ((e & kBlackLost) != 0) {
                    StoreElement(pData, idx, e & kUndecided);
                }
                continue;
            }
            if constexpr (W == 1) {
                if ((e & kUndecided) != kUndecided) {
                    continue;
                }
            } else {
                if ((e & kBlackLost) != 0) {
                    continue;
                }
            }
            if (!pGenerator->SetUpPositionFromIndex<P, C>(idx, *pBoard)) {
                if constexpr (S != 0) {
                    StoreElement(pData, idx, 0);
                }
                continue;
            }
            pBoard->pliesLeft = nLevel;
            pBoard->rootPlies = nLevel;
            pBoard->parent = nullptr;
            if (!pBoard->UpdateCheckers()) {
                if constexpr (S != 0) {
                    StoreElement(pData, idx, 0);
                }
                continue;
            }
            if constexpr (W == 1) {
                if (pBoard->blackKingChecker != NO_SQUARE) {
                    continue;
                }
            } else {
                if (pBoard->whiteKingChecker != NO_SQUARE) {
                    continue;
                }
            }
            bool bDecided = false;
            if constexpr (W == 1) {
                bDecided = FindMateForGenerator<P, S>(*pBoard, *pRegister, static_cast<std::int16_t>(nLevel), idx);
                if (bDecided) {
                    if constexpr (S == 0) {
                        SetStateBit(pData, idx, 1);
                        if (!pRegister->SetBitData(idx, static_cast<std::uint16_t>(nLevel / 2 + 1))) {
                            AddGenerationError(GetLanguageText(kTextSetBitData));
                            return 0;
                        }
                    } else {
                        StoreElement(pData, idx, static_cast<std::uint8_t>((e & kBlackLost) + nLevel / 2 + 1));
                    }
                }
            } else {
                bDecided = FindBlackLossForGenerator<P, S>(*pBoard, *pRegister, static_cast<std::int16_t>(nLevel), idx);
                if (bDecided) {
                    if constexpr (S == 0) {
                        SetStateBit(pData, idx, 2);
                    } else {
                        StoreElement(pData, idx, static_cast<std::uint8_t>(e | kBlackLost));
                    }
                }
            }
            // Counted locally and published once: a shared counter written at every index
            // would bounce its cache line between all workers.
            if (bDecided) {
                ++nDecidedHere;
            } else {
                bAllDecidedHere = false;
            }
            if (pfnProgress != nullptr && idx % 1024 == 0) {
                const std::uint64_t now = platform::GetTickCount64();
                std::uint64_t last = pLastProgress->load();
                if (now >= last + 1000 && pLastProgress->compare_exchange_strong(last, now)) {
                    pfnProgress(static_cast<std::uint16_t>((nLevel - 1) / 2 + 1),
                                static_cast<double>(idx) * 100.0 / static_cast<double>(nCount), (nLevel & 1) == 0 ? 1 : 0,
                                static_cast<std::uint16_t>(static_cast<std::int16_t>(nBound) / 2 + 1));
                }
            }
        }
    } catch (const std::exception& e) {
        AddGenerationError(platform::Utf8ToWide(e.what()));
        return 0;
    }
    return 1;
}

#define QUARNEL_LEVEL_OF_WORKER(C, P, W, S)                                                                            \
    template std::uint8_t GenerateLevelOfWorker<C, P, W, S>(                                                           \
        TGlobalRegister*, TChessProblem*, TChessboard*, TGlobalRegister*, std::uint16_t, std::uint16_t,                \
        TGenerationProgress, std::atomic<std::uint64_t>*, std::atomic<std::uint8_t>*, std::atomic<std::uint64_t>*,     \
        std::uint64_t, std::uint64_t, std::atomic<std::uint8_t>*);
QUARNEL_LEVEL_OF_WORKER(0, 0, 0, 0)
QUARNEL_LEVEL_OF_WORKER(0, 0, 0, 2)
QUARNEL_LEVEL_OF_WORKER(0, 0, 1, 0)
QUARNEL_LEVEL_OF_WORKER(0, 0, 1, 2)
QUARNEL_LEVEL_OF_WORKER(0, 1, 0, 0)
QUARNEL_LEVEL_OF_WORKER(0, 1, 0, 2)
QUARNEL_LEVEL_OF_WORKER(0, 1, 1, 0)
QUARNEL_LEVEL_OF_WORKER(0, 1, 1, 2)
QUARNEL_LEVEL_OF_WORKER(1, 0, 0, 0)
QUARNEL_LEVEL_OF_WORKER(1, 0, 0, 2)
QUARNEL_LEVEL_OF_WORKER(1, 0, 1, 0)
QUARNEL_LEVEL_OF_WORKER(1, 0, 1, 2)
QUARNEL_LEVEL_OF_WORKER(1, 1, 0, 0)
QUARNEL_LEVEL_OF_WORKER(1, 1, 0, 2)
QUARNEL_LEVEL_OF_WORKER(1, 1, 1, 0)
QUARNEL_LEVEL_OF_WORKER(1, 1, 1, 2)
#undef QUARNEL_LEVEL_OF_WORKER

template <int C>
std::int8_t RunGenerateMainLoop(TGeneratorThreadParam* p)
{
    const bool bPawns = p->m_pRegister->m_bHasPawns != 0;
    const bool bWhite = (p->m_nLevel & 1) != 0;
    auto run = [&](auto fn) {
        return static_cast<std::int8_t>(fn(p->m_pGenerator, p->m_pProblem, p->m_pBoard, p->m_pRegister, p->m_nLevel,
                                           static_cast<std::uint16_t>(p->m_nLevelBound), p->m_pfnProgress,
                                           p->m_pLastProgress, p->m_pAllDecided, p->m_pNewResults, p->m_nThreadCount,
                                           p->m_nThreadIndex, p->m_pErrorFlag));
    };
    if (p->m_pRegister->m_b2BitMode) {
        if (bPawns) {
            return bWhite ? run(GenerateLevelOfWorker<C, 1, 1, 0>) : run(GenerateLevelOfWorker<C, 1, 0, 0>);
        }
        return bWhite ? run(GenerateLevelOfWorker<C, 0, 1, 0>) : run(GenerateLevelOfWorker<C, 0, 0, 0>);
    }
    if (bPawns) {
        return bWhite ? run(GenerateLevelOfWorker<C, 1, 1, 2>) : run(GenerateLevelOfWorker<C, 1, 0, 2>);
    }
    return bWhite ? run(GenerateLevelOfWorker<C, 0, 1, 2>) : run(GenerateLevelOfWorker<C, 0, 0, 2>);
}
template std::int8_t RunGenerateMainLoop<0>(TGeneratorThreadParam*);
template std::int8_t RunGenerateMainLoop<1>(TGeneratorThreadParam*);

void GeneratorThreadProc(TGeneratorThreadParam* p)
{
    std::int8_t result = 0;
    try {
        InitForGenerator(*p->m_pBoard, p->m_pRegister->m_sTypeName);
        result = p->m_pBoard->pieceCacheValid ? RunGenerateMainLoop<1>(p) : RunGenerateMainLoop<0>(p);
    } catch (const std::exception& e) {
        AddGenerationError(platform::Utf8ToWide(e.what()));
    }
    p->m_nResult = result;
    if (result == 0) {
        p->m_pErrorFlag->store(1);
    }
}

namespace {

// One worker's board: its own search context, whose root is the empty board.
struct TWorkerBoard {
    std::unique_ptr<TChessboard> m_pBoard;
    explicit TWorkerBoard(TChessProblem* pProblem)
    {
        m_pBoard = std::make_unique<TChessboard>(true);
        m_pBoard->problem = pProblem;
        m_pBoard->context->m_SearchData.m_pRootPos = const_cast<TChessboard*>(&GetEmptyRoot());
    }
    ~TWorkerBoard() { FreeSearchContext(m_pBoard.get()); }
};

struct TLevelOutcome {
    std::int8_t m_nResult = 1;
    std::uint64_t m_nNewResults = 0;
    bool m_bAllDecided = true;
};

// Runs one level on up to nThreads workers. A worker that cannot start leaves its share to
// the others: the stride is the number of workers that did start (the calling thread
// works alone when none does).
TLevelOutcome RunLevel(TGlobalRegister& reg, TChessProblem& problem, std::uint16_t nLevel, std::int16_t nBound,
                       TGenerationProgress pfnProgress, std::atomic<std::uint64_t>& lastProgress, std::uint32_t nThreads)
{
    alignas(64) std::atomic<std::uint8_t> allDecided{1};
    alignas(64) std::atomic<std::uint64_t> newResults{0};
    alignas(64) std::atomic<std::uint8_t> errorFlag{0};
    std::atomic<int> gate{0};  // 0 wait, 1 run, -1 leave without work
    InitGeneratorProgress(reg.m_aPawnFlags.data(), reg.GetPositionCount());
    // The problem's ply fields belong to the whole level: set once here, not by every worker
    // at every index (they would be written by all threads at once).
    problem.m_nPlies = static_cast<std::uint16_t>(2 * nLevel - 1);
    problem.m_nMaxPlies = problem.m_nPlies;

    const std::uint32_t nWanted = nThreads == 0 ? 1 : nThreads;
    std::vector<std::unique_ptr<TWorkerBoard>> boards;
    std::vector<TGeneratorThreadParam> params(nWanted);
    std::vector<platform::CThreadHandle> handles;
    const platform::ThreadPriority priority =
        problem.m_nThreadPriority < 0 ? platform::ThreadPriority::BelowNormal : platform::ThreadPriority::Normal;
    for (std::uint32_t i = 0; i < nWanted; ++i) {
        boards.push_back(std::make_unique<TWorkerBoard>(&problem));
        TGeneratorThreadParam& p = params[i];
        p.m_pGenerator = &reg;
        p.m_pRegister = &reg;
        p.m_pProblem = &problem;
        p.m_pBoard = boards.back()->m_pBoard.get();
        p.m_nLevel = nLevel;
        p.m_nLevelBound = nBound;
        p.m_pfnProgress = pfnProgress;
        p.m_pLastProgress = &lastProgress;
        p.m_pAllDecided = &allDecided;
        p.m_pNewResults = &newResults;
        p.m_pErrorFlag = &errorFlag;
        p.m_nResult = -2;
    }
    std::vector<TGeneratorThreadParam*> started;
    if (nWanted > 1) {
        for (std::uint32_t i = 0; i < nWanted; ++i) {
            TGeneratorThreadParam* p = &params[i];
            platform::CThreadHandle h = platform::StartThread(
                [p, &gate] {
                    while (gate.load() == 0) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    if (gate.load() > 0) {
                        GeneratorThreadProc(p);
                    }
                },
                0, priority);
            if (h) {
                handles.push_back(std::move(h));
                started.push_back(p);
            }
        }
    }
    if (started.empty()) {
        gate.store(-1);
        for (auto& h : handles) {
            h.Join();
        }
        handles.clear();
        params[0].m_nThreadCount = 1;
        params[0].m_nThreadIndex = 0;
        GeneratorThreadProc(&params[0]);
        started.push_back(&params[0]);
    } else {
        for (std::size_t i = 0; i < started.size(); ++i) {
            started[i]->m_nThreadCount = started.size();
            started[i]->m_nThreadIndex = i;
        }
        gate.store(1);
        std::vector<const platform::CThreadHandle*> waitList;
        for (auto& h : handles) {
            waitList.push_back(&h);
        }
        while (!platform::WaitForAllThreads(waitList, 1000)) {
        }
        for (auto& h : handles) {
            h.Join();
        }
    }
    TLevelOutcome outcome;
    for (TGeneratorThreadParam* p : started) {
        if (p->m_nResult != 1) {
            outcome.m_nResult = p->m_nResult;
        }
    }
    outcome.m_nNewResults = newResults.load();
    outcome.m_bAllDecided = allDecided.load() != 0;
    return outcome;
}

std::wstring WithSuffix(const std::wstring& path, const wchar_t* suffix)
{
    return path + suffix;
}

bool ReadLevelFile(const std::wstring& path, std::uint32_t& nLevel)
{
    FILE* f = platform::OpenFile(path, "rb");
    if (f == nullptr) {
        return false;
    }
    std::uint8_t b[4];
    const bool ok = std::fread(b, 1, 4, f) == 4;
    std::fclose(f);
    nLevel = static_cast<std::uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
    return ok;
}

// Settings the driver changes for its run, restored whatever the outcome.
struct TSettingsRestore {
    TSettings m_saved = g_Settings;
    ~TSettingsRestore()
    {
        g_Settings.UseDataPackedForRandomAccess = m_saved.UseDataPackedForRandomAccess;
        g_Settings.GlobalRegisterForceDiskAccess = m_saved.GlobalRegisterForceDiskAccess;
        g_Settings.PrecalcLimitBytes = m_saved.PrecalcLimitBytes;
    }
};

// The generation counter of the register cache, raised for the run.
struct TGenerationCounter {
    TGenerationCounter()
    {
        if (TGlobalRegisterCache* c = GetGlobalRegisterCache()) {
            c->m_nGenerationCounter.fetch_add(1);
        }
    }
    ~TGenerationCounter()
    {
        if (TGlobalRegisterCache* c = GetGlobalRegisterCache()) {
            c->m_nGenerationCounter.fetch_sub(1);
        }
    }
};

constexpr TLanguageText kTextCompressionError = {L"Wystąpił błąd podczas kompresji danych",
                                                  L"An error occurred during data compression",
                                                  L"An error occurred during data compression"};

// The random-access LZW copy of a finished data file (types of five or more men): one- or
// two-byte elements as header bit 2 says. A failure is reported and changes nothing else.
void WritePackedLZWCopy(const std::wstring& dataPath)
{
    const int nHeader = ReadFirstFileByte(dataPath);
    if (nHeader < 0) {
        return;
    }
    std::wstring packedPath;
    GetPackedFileName(dataPath, packedPath, true);
    const std::uint32_t nElement = (nHeader & 4) != 0 ? 2 : 1;
    std::error_code error;
    const std::uint64_t nSize = std::filesystem::file_size(std::filesystem::path(dataPath), error);
    FILE* f = error ? nullptr : platform::OpenFile(dataPath, "rb");
    bool bDone = false;
    if (f != nullptr) {
        if (nElement == 2) {
            RandomAccessLZWBuffer::CLZWWriter16 writer;
            bDone = writer.WritePackedFileFromFile(packedPath, f, nSize / 2, static_cast<std::uint16_t>(nHeader));
        } else {
            RandomAccessLZWBuffer::CLZWWriter8 writer;
            bDone = writer.WritePackedFileFromFile(packedPath, f, nSize, static_cast<std::uint16_t>(nHeader));
        }
        std::fclose(f);
    }
    if (!bDone) {
        platform::GetUiHost().ShowMessage(GetLanguageText(kTextCompressionError), GetLanguageText(kCaptionInformation),
                                          platform::UiIcon::Information);
    }
}

platform::UiAnswer Ask(const std::wstring& text, platform::UiButtons buttons, platform::UiAnswer defaultAnswer)
{
    return platform::GetUiHost().AskQuestion(text, GetLanguageText(kCaptionQuestion), buttons, defaultAnswer);
}

}  // namespace

bool WidenValuesFile(TGlobalRegister& reg, const std::wstring& valuesPath, std::uint64_t nCount, std::uint8_t nHeader)
{
    if (!reg.FlushDetails(true)) {
        return false;
    }
    reg.CloseDetailsFile();
    if (!ConvertByteFileToWordFile(valuesPath, valuesPath + L".BAK")) {
        reg.OpenDetailsFile(valuesPath, nCount);
        return false;
    }
    if (reg.OpenDetailsFile(valuesPath, 2 * nCount) == nullptr) {
        return false;
    }
    reg.m_nElementSize = 2;
    return reg.SetBitData(0, static_cast<std::uint16_t>(4 | (nHeader & 3))) && reg.FlushDetails(true);
}

bool CompressDataToLZ4eFile(const std::uint8_t* pData, std::uint64_t nSize, const std::wstring& path)
{
    TByteBuffer chunk;
    if (!CompressLZ4e(std::span<const std::uint8_t>(pData, static_cast<std::size_t>(nSize)), chunk) || chunk.empty()) {
        return false;
    }
    if (!WriteWholeFile(path, chunk.data(), chunk.size())) {
        platform::RemoveFile(path);
        return false;
    }
    return true;
}

std::int8_t GeneratePrecalculatedData(TGlobalRegister& reg, TChessProblem& problem, TGenerationProgress pfnProgress,
                                      std::uint32_t nThreads)
{
    TSettingsRestore restore;
    TGenerationCounter counter;
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache != nullptr) {
        pCache->UnloadRegisters(false);
    }
    if (g_Settings.UseDataPackedForRandomAccess != 0) {
        const auto a = Ask(GetLanguageText(kTextPackedSlows), platform::UiButtons::YesNoCancel, platform::UiAnswer::Cancel);
        if (a == platform::UiAnswer::No) {
            return -1;
        }
        if (a == platform::UiAnswer::Cancel) {
            g_Settings.UseDataPackedForRandomAccess = 0;
        }
    }
    if (g_Settings.GlobalRegisterForceDiskAccess) {
        const auto a = Ask(GetLanguageText(kTextDiskSlows), platform::UiButtons::YesNoCancel, platform::UiAnswer::Cancel);
        if (a == platform::UiAnswer::No) {
            return -1;
        }
        if (a == platform::UiAnswer::Cancel) {
            g_Settings.GlobalRegisterForceDiskAccess = false;
        }
    }
    if (!g_Settings.PrecalcPath.empty()) {
        const auto a = Ask(GetLanguageText(kTextPrecalcPath) + g_Settings.PrecalcPath + GetLanguageText(kTextContinue),
                           platform::UiButtons::YesNo, platform::UiAnswer::Yes);
        if (a != platform::UiAnswer::Yes) {
            return -1;
        }
    }
    const std::uint64_t nPhysical = platform::GetPhysicalMemoryBytes();
    g_Settings.PrecalcLimitBytes = nPhysical / 10 * 9;
    {
        platform::CCriticalSectionScope lock(GetGenerationErrorLock());
        GetGenerationErrorList().clear();
    }
    if (pCache != nullptr) {
        pCache->UnloadRegisters(false);
    }

    problem.EnsureSearchContext();
    TChessboard& root = *problem.m_pRootBoard;
    root.Heur = 0;
    reg.m_bUnderGeneration = 1;
    bool bRootHasPawns = false;
    for (const std::uint8_t code : root.squares) {
        bRootHasPawns |= code == WHITE_PAWN || IsBlackPawnCode(code);
    }

    // The type of the sample position: a custom type when the lookups fix men of it.
    DetectSingleQueenMate(root);
    CSquareSet fixedList, secondList;
    const std::uint64_t nTypeCode = GetPositionTypeCodeForLookup(root, fixedList, secondList);
    if (fixedList.m_nCount != 0) {
        bool bFreeBlackPawn = false;
        for (std::uint8_t s = 0; s < 64; ++s) {
            bFreeBlackPawn |= IsBlackPawnCode(root.squares[s]) && !fixedList.Contains(s);
        }
        const bool bFullAnalysis =
            bFreeBlackPawn && Ask(GetLanguageText(kTextShortAnalysis), platform::UiButtons::YesNo,
                                  platform::UiAnswer::Yes) == platform::UiAnswer::No;
        reg.SetCustomType(nTypeCode, root, fixedList, bFullAnalysis);
        reg.m_bFullAnalysis = bFullAnalysis ? 1 : 0;
        reg.m_bHasPawns = bRootHasPawns ? 1 : 0;
        reg.m_bPawnSquares48 = reg.m_bHasPawns;
        reg.m_bUnderGeneration = 1;
        reg.m_nStorageKind = kStoragePlainArray;
        if (reg.GetPositionCount() > nPhysical / 4 * 3 || !reg.AllocateGenerationArray(255)) {
            return 0;
        }
        problem.m_chRequestedSolveMode = 1;
        std::set<std::uint8_t> fixedSquares(reg.m_setFixedSquares), capturable;
        for (std::uint8_t i = 0; i < secondList.m_nCount; ++i) {
            capturable.insert(secondList.m_aSquares[i]);
        }
        const std::int8_t nResult = GenerateCustomTypeData(reg, problem, fixedSquares, capturable, pfnProgress);
        reg.m_bUnderGeneration = 0;
        return nResult;
    }
    if (nTypeCode == 0) {
        return 0;  // no table type: too many men and no blocked position
    }
    if (reg.m_sTypeName.empty() || reg.m_nTypeCode != nTypeCode) {
        reg.SetPlainType(nTypeCode);
    }
    const std::uint8_t nMen = reg.GetMenCount();
    // Bit mode for the largest types: two bits per index mark what is decided, the mate
    // lengths go to the values file as they are found.
    const bool bBitMode = nMen >= 6 || reg.m_sTypeName == "PPp" || reg.m_b2BitMode;
    reg.m_bUnderGeneration = 1;
    reg.m_nStorageKind = kStoragePlainArray;
    reg.m_nElementSize = 1;
    if (reg.m_bHasPawns) {
        reg.m_bPawnSquares48 = 1;
    }
    const std::uint64_t nCount = reg.GetPositionCount();
    const std::uint64_t nBytes = bBitMode ? (nCount + 3) / 4 : nCount;
    const std::uint64_t nLimit = nPhysical / 4 * 3;
    if (!bBitMode && nCount > nLimit) {
        return 0;
    }
    const std::uint8_t nHeader = static_cast<std::uint8_t>((reg.m_bCombinationMode ? 2 : 0) | (reg.m_bHasPawns ? 1 : 0));

    const std::wstring dataPath = reg.GetFileName(kPrecalcFileData, false, 0);
    const std::wstring valuesPath = reg.GetFileName(kPrecalcFileData, true, 0);
    const std::wstring pendingPath = WithSuffix(dataPath, L".SAVE_PENDING");
    const std::wstring levelPath = WithSuffix(dataPath, L".iter");
    platform::CreateDirectories(std::filesystem::path(dataPath).parent_path().wstring());
    if (platform::FileExists(pendingPath)) {
        platform::GetUiHost().ShowMessage(L"The following file exists: " + pendingPath +
                                              L"\n\nThis indicates a failure during save.\nGeneration cannot be continued.",
                                          GetLanguageText(kCaptionInformation), platform::UiIcon::Information);
        return -1;
    }
    const std::int16_t nBound = static_cast<std::int16_t>(2 * MaxMateOfSubTypes(reg, root) - 1);
    std::uint8_t* pData = nullptr;
    if (bBitMode) {
        if (!reg.AllocateGenerationBits()) {
            if (pCache != nullptr) {
                pCache->UnloadRegisters(false);
            }
            if (!reg.AllocateGenerationBits()) {
                platform::GetUiHost().ShowMessage(L"Not enough memory to allocate buffer for data generation.",
                                                  GetLanguageText(kCaptionInformation), platform::UiIcon::Information);
                return 0;
            }
        }
        if (reg.OpenDetailsFile(valuesPath, nCount) == nullptr) {
            reg.Unload();
            platform::GetUiHost().ShowMessage(L"Cannot create file (not enough disk space?)",
                                              GetLanguageText(kCaptionInformation), platform::UiIcon::Information);
            return 0;
        }
        // A values file widened by an earlier run of this generation keeps two bytes per index.
        const int nValuesHeader = ReadFirstFileByte(valuesPath);
        if (nValuesHeader >= 0 && (nValuesHeader & 4) != 0) {
            reg.m_nElementSize = 2;
        }
        pData = reg.GetTwoBitData();
    } else {
        if (!reg.AllocateGenerationArray(kUndecided)) {
            return 0;
        }
        pData = reg.GetPlainData();
        pData[0] = nHeader;
    }
    // The first byte as written to D: the header, in bit mode in its two low bits.
    auto applyHeader = [&] { pData[0] = bBitMode ? static_cast<std::uint8_t>((pData[0] & 0xFC) | nHeader) : nHeader; };

    std::uint32_t nLevel = 1;
    bool bRerun = false;  // the first level runs again over its own results
    const std::uint32_t nHighest = bBitMode ? 32767 : 255;
    if (FILE* f = platform::OpenFile(dataPath, "rb")) {
        const bool bWhole = std::fread(pData, 1, static_cast<std::size_t>(nBytes), f) == nBytes;
        std::fclose(f);
        // The level file names the last completed level; one beyond the last level a run
        // reaches is damaged, and so is a short data file.
        std::uint32_t nDone = 0;
        if (!bWhole || !ReadLevelFile(levelPath, nDone) || nDone > nHighest) {
            WriteGuiLog("%s", ("Generation of position type " + reg.m_sTypeName + " cannot resume: " +
                               platform::WideToUtf8(dataPath) + " or its level file is short or damaged")
                                  .c_str());
            return 0;
        }
        std::wstring question = GetLanguageText(kTextResume1) + std::to_wstring(nDone / 2 + 1) + GetLanguageText(kTextResume2);
        const auto a = Ask(question, platform::UiButtons::YesNoCancel, platform::UiAnswer::Yes);
        if (a == platform::UiAnswer::Cancel) {
            return -1;
        }
        // "No" runs the last level again over the data as read (in bit mode with the values
        // file as it is): its decided indexes are kept and only the undecided ones examined.
        nLevel = a == platform::UiAnswer::Yes ? nDone + 1 : (nDone == 0 ? 1 : nDone);
        bRerun = a != platform::UiAnswer::Yes;
        if (bBitMode) {
            pData[0] &= 0xFC;  // index 0 is never a position: its bits carry the header only
        } else {
            pData[0] = nHeader;
        }
    }

    alignas(64) std::atomic<std::uint64_t> lastProgress{platform::GetTickCount64() - 10000};
    while (nLevel <= nHighest) {
        const TLevelOutcome outcome =
            RunLevel(reg, problem, static_cast<std::uint16_t>(nLevel), nBound, pfnProgress, lastProgress, nThreads);
        if (outcome.m_nResult != 1) {
            if (outcome.m_nResult < 0) {
                return -1;
            }
            const std::vector<std::wstring> errors = GetGenerationErrors();
            const std::wstring first = errors.empty() ? std::wstring() : errors.front();
            const std::wstring caption = GetLanguageText(kTextGenerationError) + first + L"\n";
            if (nLevel <= 1) {
                platform::GetUiHost().ShowMessage(first, caption, platform::UiIcon::Information);
            } else if (Ask(caption + GetLanguageText(kTextRemovePartial), platform::UiButtons::YesNo,
                           platform::UiAnswer::No) == platform::UiAnswer::Yes) {
                reg.Unload();
                platform::RemoveFile(dataPath);
                if (bBitMode) {
                    platform::RemoveFile(valuesPath);
                }
            }
            return 0;
        }
        if (bBitMode) {
            if (nLevel == 1 && nHeader != 0 && !reg.SetBitData(0, nHeader)) {
                return 0;
            }
            if (!reg.FlushDetails(true)) {
                return 0;
            }
            platform::RemoveFile(WithSuffix(dataPath, L".BAK"));
        }
        // Save: the marker exists only while D is rewritten.
        {
            TemporaryFileGuard marker(platform::WideToUtf8(pendingPath));
            if (!platform::FileExists(pendingPath)) {
                if (FILE* m = platform::OpenFile(pendingPath, "w")) {
                    std::fclose(m);
                }
            }
            if (bBitMode) {
                std::error_code error;
                for (int attempt = 0; attempt < 3; ++attempt) {
                    std::filesystem::rename(std::filesystem::path(dataPath), std::filesystem::path(dataPath + L".BAK"), error);
                    if (!error || !platform::FileExists(dataPath)) {
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
                }
            }
            applyHeader();
            const std::uint8_t aLevel[4] = {static_cast<std::uint8_t>(nLevel), static_cast<std::uint8_t>(nLevel >> 8),
                                            static_cast<std::uint8_t>(nLevel >> 16), static_cast<std::uint8_t>(nLevel >> 24)};
            const std::tuple<std::wstring, const std::uint8_t*, std::uint64_t> files[2] = {
                bBitMode ? std::tuple{levelPath, static_cast<const std::uint8_t*>(aLevel), std::uint64_t{4}}
                         : std::tuple{dataPath, static_cast<const std::uint8_t*>(pData), nBytes},
                bBitMode ? std::tuple{dataPath, static_cast<const std::uint8_t*>(pData), nBytes}
                         : std::tuple{levelPath, static_cast<const std::uint8_t*>(aLevel), std::uint64_t{4}}};
            for (const auto& [path, pBytes, nSize] : files) {
                bool bOpened = false;
                if (!WriteWholeFile(path, pBytes, nSize, &bOpened)) {
                    if (!bBitMode) {
                        platform::GetUiHost().ShowMessage(
                            (bOpened ? L"Error writing to file: " : L"Cannot open file to write: ") + path,
                            GetLanguageText(kCaptionError), platform::UiIcon::Error);
                    }
                    return 0;
                }
            }
            if (bBitMode) {
                pData[0] &= 0xFC;
                // Mates of 255 moves are written now: longer ones need two bytes per index.
                if (reg.m_nElementSize == 1 && (nLevel == 509 || nLevel == 510) &&
                    !WidenValuesFile(reg, valuesPath, nCount, nHeader)) {
                    return 0;
                }
            }
        }
        if (pCache != nullptr) {
            pCache->DropRegisterForPosition(root);
        }
        if (nLevel == 255 && outcome.m_bAllDecided && !bBitMode) {
            break;
        }
        // A level run again finds nothing new by construction: it does not end the run.
        if (outcome.m_nNewResults == 0 && !bRerun && static_cast<std::int32_t>(nLevel) > nBound + 2) {
            if (bBitMode) {
                break;
            }
            nLevel = 254;
        }
        bRerun = false;
        ++nLevel;
    }
    reg.m_bUnderGeneration = 0;
    if (bBitMode) {
        // D becomes the values, the two-bit states are kept as D + ".BIT_DATA".
        reg.Unload();
        if (pCache != nullptr) {
            pCache->DropRegisterForPosition(root);
        }
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(dataPath), std::filesystem::path(dataPath + L".BIT_DATA"), error);
        if (!error) {
            std::filesystem::rename(std::filesystem::path(valuesPath), std::filesystem::path(dataPath), error);
        }
        if (!error && nMen >= 5) {
            WritePackedLZWCopy(dataPath);
        }
        return 1;
    }
    if (nMen <= 5) {
        CompressDataToLZ4eFile(pData, nCount, WithSuffix(dataPath, L".lz4"));
    }
    if (pCache != nullptr) {
        pCache->DropRegisterForPosition(root);
    }
    if (nMen >= 5) {
        WritePackedLZWCopy(dataPath);
    }
    return 1;
}
