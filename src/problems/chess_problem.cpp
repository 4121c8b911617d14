#include "problems/chess_problem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "core/chess_exception.h"
#include "core/line_trace.h"
#include "parallel/search_context.h"
#include "platform/clock.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/language.h"
#include "problems/settings.h"

platform::CriticalSection SolutionsLock;

namespace {

// The texts of the problem record.
enum EProblemText : int {
    kTextQuestionCaption,
    kTextTooManyQueensAndPawns,
    kTextContinueAnyway,
};

constexpr TLanguageText kProblemTexts[] = {
    {L"Pytanie", L"Question", L"Питання"},
    {L"Uwaga: Jest więcej niż 9 hetmanów i pionów tego samego koloru. Program poprawnie "
     L"obsługuje tylko pozycje legalne (w których możliwych jest nie więcej niż 218 ruchów); "
     L"w przeciwnym razie jego zachowanie może być nieprzewidywalne.",
     L"Note: There are more than 9 queens and pawns of the same color. Program is able to "
     L"properly handle only legal positions (in which no more than 218 moves are possible); "
     L"otherwise its behaviour may be unpredictable.",
     L"Увага: на дошці більше 9 ферзів і пішаків одного кольору. Програма правильно обробляє "
     L"лише допустимі позиції (у яких можливо не більше 218 ходів); інакше її поведінка може "
     L"бути непередбачуваною."},
    {L"\nCzy mimo to chcesz kontynuować?", L"\nDo you want to continue anyway?",
     L"\nВи все одно бажаєте продовжити?"},
};

const wchar_t* ProblemText(EProblemText id)
{
    return GetLanguageText(kProblemTexts[id]);
}

// Holds the problem's spin flag for the life of a block.
class CSolveStateGuard {
public:
    explicit CSolveStateGuard(TChessProblem& problem) : m_problem(problem) { problem.LockSolveState(); }
    ~CSolveStateGuard() { m_problem.UnlockSolveState(); }
    CSolveStateGuard(const CSolveStateGuard&) = delete;
    CSolveStateGuard& operator=(const CSolveStateGuard&) = delete;

private:
    TChessProblem& m_problem;
};

bool IsMeantFor(int16_t shValue, int16_t shWorker)
{
    return shValue == SOLVE_ALL_THREADS || shValue == shWorker;
}

// A request meant for the worker: the state (tested by isRequest) is read once without the
// spin flag and confirmed, with the value it applies to, under it.
template <class TIsRequest>
bool IsRequestMeantFor(const TChessProblem& problem, int16_t shWorker, TIsRequest isRequest)
{
    if (!isRequest(problem.m_chSolveState.load(std::memory_order_relaxed)))
        return false;
    CSolveStateGuard guard(const_cast<TChessProblem&>(problem));
    return isRequest(problem.m_chSolveState.load(std::memory_order_relaxed))
           && IsMeantFor(problem.m_shSolveValue.load(std::memory_order_relaxed), shWorker);
}

// The line walks of the rules ask the problem whether its root was reached in the game
// line.
[[maybe_unused]] const bool GameLineStartTestInstalled =
    (SetGameLineStartTest([](const TChessProblem& problem) { return problem.IsGameLineStart(); }), true);

}  // namespace

TChessProblem::TChessProblem()
{
    const uint32_t nCores = platform::GetPhysicalCoreCount();
    m_chThreads = static_cast<uint8_t>(std::min<uint32_t>(nCores, 255));
    m_chThreadsInUse = m_chThreads;
    // Minimal form: the root is a single position with its own search context for any
    // thread count; the multithreaded root object replaces it with the multithreaded
    // search. The solve mode already says which root a run will use. The problem file
    // reader frees the context of every problem it loads (ReleaseSearchContext) and a
    // solve makes it again (EnsureSearchContext), so a loaded problem holds only its
    // record and position.
    m_pRootBoard = new TChessboard(true);
    m_chSolveMode = nCores > 1 ? SOLVE_MODE_FIRST_SOLUTION | SOLVE_MODE_MULTITHREADED_ROOT
                               : SOLVE_MODE_FIRST_SOLUTION;
    m_pRootBoard->problem = this;
    m_pRootBoard->pliesLeft = 5;
    m_pRootBoard->rootPlies = 5;
    m_pShownBoard = m_pRootBoard;

    m_chMultithreadingLevels = g_Settings.MultithreadingLevels ? 1 : 0;
    m_bSafeMode = g_Settings.QuickMode ? 0 : 1;
    m_chSchedulerLevels = static_cast<uint8_t>(g_Settings.SchedulerLevels);
    m_bCustomScheduler = g_Settings.CustomScheduler ? 1 : 0;
    m_chMainVariantAsSortIndications = g_Settings.UseMainVariantAsSortIndications;
}

TChessProblem::~TChessProblem()
{
    if (m_pRootBoard != nullptr) {
        FreeSearchContext(m_pRootBoard);
        delete m_pRootBoard;
    }
}

void TChessProblem::EnsureSearchContext()
{
    if (m_pRootBoard == nullptr || m_pRootBoard->context != nullptr)
        return;
    m_pRootBoard->context = new TSearchContext(m_pRootBoard);
    m_pRootBoard->context->m_SearchData.m_pOwnerPos = m_pRootBoard;
}

void TChessProblem::ReleaseSearchContext()
{
    // A shown line (the Moves section) lives in the context's ply slots: it keeps them.
    if (m_pRootBoard != nullptr && m_pShownBoard == m_pRootBoard)
        FreeSearchContext(m_pRootBoard);
}

uint32_t TChessProblem::GetRunningRootWorkers() const
{
    // Minimal form: there is no multithreaded root object yet, so no root workers run.
    return 0;
}

// ---------------------------------------------------------------------------------------
// Stipulation

void TChessProblem::SetType(uint8_t chType)
{
    m_chType = chType;
    if (chType == PROBLEM_NO_STIPULATION) {
        m_nPlies = 255;
        m_nMaxPlies = 255;
    }
}

void TChessProblem::SetMateMoves(int n)
{
    m_nPlies = static_cast<uint16_t>(2 * n - 1);
    m_nMaxPlies = m_nPlies;
}

void TChessProblem::SetSelfmateMoves(int n)
{
    m_nPlies = static_cast<uint16_t>(2 * n + 1);
    m_nMaxPlies = m_nPlies;
}

void TChessProblem::AddMoves(int n)
{
    const int64_t nPlies = std::clamp<int64_t>(int64_t{m_nPlies} + 2 * int64_t{n}, 1, 599);
    m_nPlies = static_cast<uint16_t>(nPlies);
    m_nMaxPlies = m_nPlies;
    if (m_pRootBoard != nullptr) {
        m_pRootBoard->pliesLeft = m_nPlies;
        m_pRootBoard->rootPlies = m_nPlies;
    }
}

std::wstring TChessProblem::GetStipulationText() const
{
    switch (m_chType) {
    case PROBLEM_DIRECT_MATE:
        return L"#" + std::to_wstring((m_nPlies + 1) / 2);
    case PROBLEM_SELFMATE:
        return L"s#" + std::to_wstring(m_nPlies / 2);
    case PROBLEM_NO_STIPULATION:
        return {};
    default:
        throw ChessException("Only mate problems (type=1) supported currently.");
    }
}

// ---------------------------------------------------------------------------------------
// Solve state

void TChessProblem::LockSolveState()
{
    while (m_bSpin.exchange(1, std::memory_order_acquire) != 0) {
    }
}

void TChessProblem::UnlockSolveState()
{
    m_bSpin.store(0, std::memory_order_release);
}

bool TChessProblem::TrySetSolveState(uint8_t chState, int16_t shValue)
{
    CSolveStateGuard guard(*this);
    if (m_chSolveState.load(std::memory_order_relaxed) > SOLVE_SKIP)
        return false;
    m_shSolveValue.store(shValue, std::memory_order_relaxed);
    m_chSolveState.store(chState, std::memory_order_relaxed);
    return true;
}

bool TChessProblem::TryRaiseSolveState(uint8_t chState, int16_t shValue)
{
    CSolveStateGuard guard(*this);
    const uint8_t chCurrent = m_chSolveState.load(std::memory_order_relaxed);
    if (chState < chCurrent)
        return false;
    if (chState == chCurrent && shValue != SOLVE_ALL_THREADS
        && shValue != m_shSolveValue.load(std::memory_order_relaxed))
        return false;
    m_shSolveValue.store(shValue, std::memory_order_relaxed);
    m_chSolveState.store(chState, std::memory_order_relaxed);
    return true;
}

void TChessProblem::RequestStop()
{
    CSolveStateGuard guard(*this);
    m_shSolveValue.store(SOLVE_ALL_THREADS, std::memory_order_relaxed);
    m_chSolveState.store(SOLVE_STOP, std::memory_order_relaxed);
}

void TChessProblem::ClearSkipRequest()
{
    CSolveStateGuard guard(*this);
    if (m_chSolveState.load(std::memory_order_relaxed) == SOLVE_SKIP)
        m_chSolveState.store(SOLVE_RUN, std::memory_order_relaxed);
}

void TChessProblem::RequestPause(int16_t shValue)
{
    CSolveStateGuard guard(*this);
    // A stop is final for the run; a pending skip is replaced, its saved state stays.
    if (m_chSolveState.load(std::memory_order_relaxed) == SOLVE_STOP)
        return;
    m_shSolveValue.store(shValue, std::memory_order_relaxed);
    m_chSolveState.store(SOLVE_PAUSE, std::memory_order_relaxed);
}

void TChessProblem::Resume()
{
    CSolveStateGuard guard(*this);
    if (m_chSolveState.load(std::memory_order_relaxed) != SOLVE_PAUSE)
        return;
    m_shSolveValue.store(SOLVE_ALL_THREADS, std::memory_order_relaxed);
    m_chSolveState.store(SOLVE_RUN, std::memory_order_relaxed);
}

void TChessProblem::RequestSkip(int16_t shValue, uint16_t nSkipLevel, uint8_t chSkipMode,
                                uint8_t chSkipKind, uint32_t nSkipMove)
{
    CSolveStateGuard guard(*this);
    const uint8_t chCurrent = m_chSolveState.load(std::memory_order_relaxed);
    if (chCurrent == SOLVE_STOP)
        return;
    // A second skip before the first was carried out keeps the state saved by the first,
    // so that the search returns to the state in force before any skip.
    if (chCurrent != SOLVE_SKIP) {
        m_chSavedState = chCurrent;
        m_shSavedValue = m_shSolveValue.load(std::memory_order_relaxed);
    }
    m_shSolveValue.store(shValue, std::memory_order_relaxed);
    m_nSkipLevel = nSkipLevel == SKIP_LEVEL_MIDDLE ? static_cast<uint16_t>((m_nPlies + 1) / 2)
                                                   : nSkipLevel;
    m_chSkipMode = chSkipMode;
    m_chSkipKind = chSkipKind;
    if (chSkipKind == 0)
        m_nSkipMove = nSkipMove;
    m_chSolveState.store(SOLVE_SKIP, std::memory_order_relaxed);
}

bool TChessProblem::IsStopMeantFor(int16_t shWorker) const
{
    return IsRequestMeantFor(*this, shWorker, [](uint8_t chState) { return chState > SOLVE_SKIP; });
}

bool TChessProblem::IsPauseMeantFor(int16_t shWorker) const
{
    return IsRequestMeantFor(*this, shWorker, [](uint8_t chState) { return chState == SOLVE_PAUSE; });
}

bool TChessProblem::IsSkipMeantFor(int16_t shWorker) const
{
    return IsRequestMeantFor(*this, shWorker, [](uint8_t chState) { return chState == SOLVE_SKIP; });
}

bool TChessProblem::WaitWhilePaused(int16_t shWorker)
{
    while (IsPauseMeantFor(shWorker))
        platform::Sleep(100);
    return IsStopMeantFor(shWorker);
}

bool TChessProblem::RestoreSavedSolveState()
{
    CSolveStateGuard guard(*this);
    if (m_chSolveState.load(std::memory_order_relaxed) > SOLVE_SKIP)
        return false;
    m_shSolveValue.store(m_shSavedValue, std::memory_order_relaxed);
    m_chSolveState.store(m_chSavedState, std::memory_order_relaxed);
    return true;
}

void TChessProblem::EndWorkerStop()
{
    CSolveStateGuard guard(*this);
    if (m_chSolveState.load(std::memory_order_relaxed) == SOLVE_STOP
        && m_shSolveValue.load(std::memory_order_relaxed) == SOLVE_ALL_THREADS)
        return;
    m_shSolveValue.store(SOLVE_ALL_THREADS, std::memory_order_relaxed);
    m_chSolveState.store(SOLVE_RUN, std::memory_order_relaxed);
}

void TChessProblem::StopAndWait(const std::function<void()>& pump)
{
    m_bStopRequested.store(1);
    RequestStop();
    while (m_bFinished.load() == 0) {
        if (pump)
            pump();
        platform::Sleep(10);
    }
}

// ---------------------------------------------------------------------------------------
// Progress

void TChessProblem::AddWorkItem(int32_t a, uint32_t b)
{
    platform::CCriticalSectionScope lock(m_cs);
    if (m_setWorkItems.insert({a, b}).second)
        m_nTotal.fetch_add(1);
}

void TChessProblem::AdvanceProgress()
{
    if (m_bWhiteSearchRun && m_bFirstProgress)
        return;
    if (m_bBlackDefenceRun)
        return;
    const uint64_t nProcessed = m_nProcessed.fetch_add(1) + 1;
    const uint64_t nTotal = uint64_t{m_chTotalFactor} * m_nTotal.load();
    // Before a phase has set its totals there is nothing to divide by.
    if (nTotal == 0)
        return;
    m_fProgress.store(static_cast<float>(100.0 * static_cast<double>(nProcessed)
                                         / static_cast<double>(nTotal)));
}

void TChessProblem::StartPhase()
{
    m_bStopRequested.store(0);
    m_bStopRelaxingHeuristics.store(0);
    m_bFilterMark.store(0);
    m_chThreadsDone.store(0);
    platform::CCriticalSectionScope lock(m_cs);
    m_nProcessed.store(0);
    m_nTotal.store(1);
    m_fProgress.store(0.0f);
    m_setWorkItems.clear();
}

void TChessProblem::RecordPositionNodeCount(const TChessboard& position, int32_t a, uint32_t b,
                                            int64_t nStartCount)
{
    const uint64_t nNodes = m_nNodes.load();
    if (nNodes == static_cast<uint64_t>(nStartCount))
        return;
    try {
        std::array<uint8_t, 64> key;
        std::memcpy(key.data(), position.squares, 64);
        platform::CCriticalSectionScope lock(m_cs);
        m_mapNodeStats[{a, b}][key] = static_cast<int64_t>(nNodes - static_cast<uint64_t>(nStartCount));
    } catch (const std::bad_alloc&) {
        AllocationFailureCount.fetch_add(1);
    } catch (...) {
    }
}

void TChessProblem::ClearPositionNodeCounts()
{
    platform::CCriticalSectionScope lock(m_cs);
    m_mapNodeStats.clear();
}

// ---------------------------------------------------------------------------------------
// Defence moves

int TChessProblem::PositionOfDefenceMove(TMove move) const
{
    const auto it = std::find(m_vDefenceMoves.begin(), m_vDefenceMoves.end(), move);
    return it == m_vDefenceMoves.end() ? -1 : static_cast<int>(it - m_vDefenceMoves.begin());
}

void TChessProblem::SetMoveMark(TMove move, bool bBit)
{
    const int nPos = PositionOfDefenceMove(move);
    if (nPos < 0) {
        m_vDefenceMoves.push_back(move);
        m_vDefenceMarks.resize(m_vDefenceMoves.size() - 1, false);
        m_vDefenceMarks.push_back(bBit);
        return;
    }
    // A listed move only loses its mark; a clear mark stays clear.
    if (!bBit && static_cast<size_t>(nPos) < m_vDefenceMarks.size())
        m_vDefenceMarks[static_cast<size_t>(nPos)] = false;
}

bool TChessProblem::RemoveMarkedMove(TMove move)
{
    const int nPos = PositionOfDefenceMove(move);
    if (nPos < 0 || static_cast<size_t>(nPos) >= m_vDefenceMarks.size()
        || !m_vDefenceMarks[static_cast<size_t>(nPos)])
        return false;
    m_vDefenceMoves.erase(m_vDefenceMoves.begin() + nPos);
    m_vDefenceMarks.erase(m_vDefenceMarks.begin() + nPos);
    return true;
}

void TChessProblem::PushFrontDefenceMove(TMove move)
{
    if (PositionOfDefenceMove(move) >= 0)
        return;
    // The marks move with their moves: the new first move has a clear mark.
    m_vDefenceMoves.insert(m_vDefenceMoves.begin(), move);
    m_vDefenceMarks.insert(m_vDefenceMarks.begin(), false);
}

void TChessProblem::ClearDefenceMoves()
{
    m_vDefenceMoves.clear();
    m_vDefenceMarks.clear();
}

void TChessProblem::MarkBusiestRootMove(const std::vector<TRootMoveRecord>& records)
{
    if (records.empty() || !m_vDefenceMoves.empty())
        return;
    m_mapRootMoveStats.clear();
    for (const TRootMoveRecord& record : records) {
        if (record.m_nPositions != 0)
            m_mapRootMoveStats[record.m_move.AsUint32()].m_nPositions = record.m_nPositions;
    }

    size_t nChosen = 0;
    uint64_t nBestCount = records[0].m_nPositions;
    int32_t nChosenValue = 0;
    size_t nLargest = 0;
    int32_t nLargestValue = records[0].m_nValue;
    bool bMetClearFlag = false;
    for (size_t i = 1; i < records.size(); ++i) {
        const TRootMoveRecord& record = records[i];
        if (!bMetClearFlag && record.m_bFlag == 0) {
            // The first later entry with a clear flag is taken whatever its count.
            bMetClearFlag = true;
            nChosen = i;
            nBestCount = record.m_nPositions;
        } else if (record.m_nPositions > nBestCount) {
            nChosen = i;
            nBestCount = record.m_nPositions;
            nChosenValue = record.m_nValue;
        }
        if (record.m_nValue > nLargestValue) {
            nLargest = i;
            nLargestValue = record.m_nValue;
        }
    }
    if (nBestCount == 0)
        return;
    if (nBestCount <= 32 && nLargestValue > 50 && nChosenValue < nLargestValue / 3)
        nChosen = nLargest;
    SetMoveMark(records[nChosen].m_move, true);
}

// ---------------------------------------------------------------------------------------
// Solutions

void TChessProblem::AddSolutionMove(TMove move)
{
    platform::CCriticalSectionScope lock(SolutionsLock);
    if (m_vSolutions.Contains(move))
        return;
    if (m_pLiveSolutions != nullptr)
        m_pLiveSolutions->Append(move);
    m_vSolutions.m_vMoves.push_back(move);

    const size_t nSolutions = m_vSolutions.size();
    const bool bStop = ((m_nOptions & OPTION_STOPONDUAL) && nSolutions > 1)
                       || ((m_nOptions & OPTION_STOPON3SOL) && nSolutions > 2)
                       || ((m_nOptions & OPTION_STOPON4SOL) && nSolutions > 3);
    if (bStop) {
        TChessProblem* pTarget = this;
        if (m_pRootBoard != nullptr && m_pRootBoard->problem != nullptr)
            pTarget = m_pRootBoard->problem;
        pTarget->RequestStop();
    }
}

std::vector<TMove> TChessProblem::CopySolutions() const
{
    platform::CCriticalSectionScope lock(SolutionsLock);
    return m_vSolutions.m_vMoves;
}

// ---------------------------------------------------------------------------------------
// Run checks and waits

bool TChessProblem::ConfirmQueenAndPawnCount(bool bAsk)
{
    const TChessboard* pRoot = m_pRootBoard;
    if (pRoot == nullptr)
        return true;
    if (pRoot->whiteQueens + pRoot->whitePawns <= 9 && pRoot->blackQueens + pRoot->blackPawns <= 9)
        return true;
    const std::wstring wsNote = ProblemText(kTextTooManyQueensAndPawns);
    if (!bAsk) {
        // Narrow text is UTF-8, whatever the C locale says about wide output.
        std::printf("\n%s\n", platform::WideToUtf8(wsNote).c_str());
        return true;
    }
    const platform::UiAnswer answer = platform::GetUiHost().AskQuestion(
        wsNote + ProblemText(kTextContinueAnyway), ProblemText(kTextQuestionCaption),
        platform::UiButtons::YesNo, platform::UiAnswer::Yes);
    return answer != platform::UiAnswer::No;
}

uint32_t TChessProblem::StampSolveStartTick()
{
    m_nStartTick = platform::GetTickCount();
    return m_nStartTick;
}

bool TChessProblem::WaitForPendingQueries(uint32_t nLimitMs, int16_t nBound)
{
    uint32_t nWaited = 0;
    while (m_shTablebaseRequests.load() > nBound && nWaited < nLimitMs) {
        platform::Sleep(100);
        nWaited += 100;
    }
    return m_shTablebaseRequests.load() == 0;
}
