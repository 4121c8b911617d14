#include "solve/engine_run.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>

#include "core/chessboard.h"
#include "core/move_text.h"
#include "parallel/search_context.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "problems/chess_problem.h"
#include "problems/file_utils.h"
#include "problems/problem_collection.h"
#include "problems/settings.h"
#include "registers/do_files.h"
#include "registers/global/engine_run_support.h"
#include "solve/result_texts.h"
#include "solve/root_solve.h"
#include "solve/solve_control.h"
#include "solve/solve_setup.h"

namespace {

constexpr const wchar_t* kRegressionLogName = L"RegressionTest.log";

platform::CriticalSection RootSolveSection;
TRootSolveFunction RootSolveOverride;

platform::CriticalSection RegressionLogSection;
std::function<void(const std::string&)> RegressionLogEcho;

TRootSolveFunction GetRootSolveFunction()
{
    platform::CCriticalSectionScope lock(RootSolveSection);
    if (RootSolveOverride)
        return RootSolveOverride;
    return SolveProblemRoot;
}

// The part of a phase's settings override that the engine run and the preparation read.
TEngineOverrides MakeEngineOverrides(const TRunOverride& phase)
{
    TEngineOverrides overrides;
    overrides.m_chSafeMode = phase.m_chSafeMode;
    overrides.m_chMultithreadingLevels = phase.m_chMultithreadingLevels;
    overrides.m_chSchedulerLevels = phase.m_chSchedulerLevels;
    overrides.m_nThreads = phase.m_nThreads;
    return overrides;
}

}  // namespace

void SetRootSolveFunction(TRootSolveFunction fn)
{
    platform::CCriticalSectionScope lock(RootSolveSection);
    RootSolveOverride = std::move(fn);
}

uint32_t GetRegisterBucketCount(uint16_t nPlies, uint64_t nTempRegLimitMB)
{
    if (nPlies < 15)
        return 16384;
    if (nPlies < 23 || nTempRegLimitMB <= 8192)
        return 524288;
    return 4194304;
}

// ---------------------------------------------------------------------------------------
// Regression lines

std::string FormatThreadLabel(uint8_t chRunFlags, size_t nThreads)
{
    std::string sLabel;
    if (chRunFlags == 1 || chRunFlags == 5)
        sLabel = "SnglSolution,";
    else if (chRunFlags == 2 || chRunFlags == 6)
        sLabel = "AllSolutions,";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%2zuthrd(s)", nThreads);
    return sLabel + buffer;
}

std::string FormatNumberedMoveList(const std::vector<TMove>& moves, const TChessboard& position)
{
    std::string sText;
    for (size_t i = 0; i < moves.size(); ++i) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%zu. ", i + 1);
        sText += buffer;
        sText += GetMoveTextOnPosition(&position, moves[i], false);
        sText += "\n";
    }
    return sText;
}

namespace {

// The answer of the problem is given: its answer section, even an empty one ("no
// solution"), or else the first move of its main variant.
bool IsAnswerGiven(const TRegressionLineInput& in)
{
    return in.m_pAnswers != nullptr && ((in.m_nOptions & OPTION_ANSWER_GIVEN) || !in.m_pAnswers->empty());
}

bool IsCheckable(const TRegressionLineInput& in)
{
    return IsAnswerGiven(in) || (in.m_bHasMainVariant && in.m_bMainVariantHasMove);
}

}  // namespace

ERegressionVerdict GetRegressionVerdict(const TRegressionLineInput& in)
{
    if ((in.m_nOptions & OPTION_EXPECTEDSORTWHITEMOVES) && !in.m_sExpectedSortError.empty())
        return ERegressionVerdict::Failed;
    if (in.m_nOptions & OPTION_EXPECTEDSORTWHITEMOVESONLY)
        return ERegressionVerdict::Ok;
    if (in.m_bStopped)
        return ERegressionVerdict::Stopped;
    if (!IsCheckable(in))
        return ERegressionVerdict::Informational;
    const std::vector<TMove> noMoves;
    const std::vector<TMove>& found = in.m_pFound != nullptr ? *in.m_pFound : noMoves;
    const bool bOk = IsAnswerGiven(in) ? HaveSameMoves(found, in.m_pAnswers->m_vMoves)
                                       : found.size() == 1 && found[0] == in.m_MainVariantFirst;
    return bOk ? ERegressionVerdict::Ok : ERegressionVerdict::Failed;
}

std::string FormatRegressionLine(const TRegressionLineInput& in)
{
    const std::string sLabel = FormatThreadLabel(in.m_chRunFlags, in.m_nThreads);
    char szSuffix[16];
    std::snprintf(szSuffix, sizeof szSuffix, " M%d", in.m_nMirrored);
    const long long nElapsed = static_cast<long long>(in.m_nElapsedMs);
    const std::vector<TMove> noMoves;
    const std::vector<TMove>& found = in.m_pFound != nullptr ? *in.m_pFound : noMoves;
    char buffer[512];

    if ((in.m_nOptions & OPTION_EXPECTEDSORTWHITEMOVES) && !in.m_sExpectedSortError.empty()) {
        std::snprintf(buffer, sizeof buffer, "[%s] Test #%u%s failed: ", sLabel.c_str(), in.m_nProblemId, szSuffix);
        return buffer + in.m_sExpectedSortError + "\n";
    }
    if (in.m_nOptions & OPTION_EXPECTEDSORTWHITEMOVESONLY) {
        std::snprintf(buffer, sizeof buffer, "[%s] Test #%u%s ok (%lld msec) - ExpectedSortWhiteMovesOnly.\n",
                      sLabel.c_str(), in.m_nProblemId, szSuffix, nElapsed);
        return buffer;
    }

    // Without an answer only the main variant's first move can be checked; a problem that
    // gives neither has nothing to compare and gets the informational line.
    const bool bCheckable = IsCheckable(in);
    std::string sFoundText;
    for (size_t i = 0; i < found.size(); ++i) {
        if (i != 0)
            sFoundText += ", ";
        sFoundText += GetMoveTextOnPosition(in.m_pRoot, found[i], true);
    }

    switch (GetRegressionVerdict(in)) {
    case ERegressionVerdict::Stopped: {
        // A stopped run has not finished its search: it neither passes nor fails.
        std::snprintf(buffer, sizeof buffer, "[%s] %s%u%s stopped (%lld msec)", sLabel.c_str(),
                      bCheckable ? "Test #" : "Prob.#", in.m_nProblemId, szSuffix, nElapsed);
        std::string sLine = buffer;
        if (!found.empty())
            sLine += " - found so far: " + sFoundText;
        return sLine + ".\n";
    }
    case ERegressionVerdict::Ok:
        std::snprintf(buffer, sizeof buffer, "[%s] Test #%u%s ok (%lld msec).\n", sLabel.c_str(), in.m_nProblemId,
                      szSuffix, nElapsed);
        return buffer;
    case ERegressionVerdict::Failed: {
        std::vector<TMove> expected;
        if (IsAnswerGiven(in))
            expected = in.m_pAnswers->m_vMoves;
        else
            expected.push_back(in.m_MainVariantFirst);
        TChessboard empty;
        const TChessboard& root = in.m_pRoot != nullptr ? *in.m_pRoot : empty;
        std::snprintf(buffer, sizeof buffer, "[%s] Test #%u%s failed:\n\tfound:\n", sLabel.c_str(),
                      in.m_nProblemId, szSuffix);
        return buffer + FormatNumberedMoveList(found, root) + "\tshould be:\n" +
               FormatNumberedMoveList(expected, root);
    }
    case ERegressionVerdict::Informational:
    case ERegressionVerdict::None:
        break;
    }
    std::snprintf(buffer, sizeof buffer, "[%s] Prob.#%u%s ", sLabel.c_str(), in.m_nProblemId, szSuffix);
    std::string sLine = buffer;
    sLine += found.empty() ? std::string("No solution") : sFoundText;
    std::snprintf(buffer, sizeof buffer, " (%lld msec).\n", nElapsed);
    return sLine + buffer;
}

void AppendRegressionLog(const std::string& sText)
{
    platform::CCriticalSectionScope lock(RegressionLogSection);
    const std::wstring wsPath = platform::BuildPath(kRegressionLogName);
    if (FILE* pFile = platform::OpenFile(wsPath, "a")) {
        std::fwrite(sText.data(), 1, sText.size(), pFile);
        std::fclose(pFile);
    }
    if (RegressionLogEcho)
        RegressionLogEcho(sText);
}

void SetRegressionLogEcho(std::function<void(const std::string&)> fnEcho)
{
    platform::CCriticalSectionScope lock(RegressionLogSection);
    RegressionLogEcho = std::move(fnEcho);
}

void BackupRegressionLog()
{
    const std::wstring wsPath = platform::BuildPath(kRegressionLogName);
    platform::RemoveFile(wsPath + L".BAK");
    RotateRegressionLog();
}

// ---------------------------------------------------------------------------------------
// Watchdog

CRunWatchdog::CRunWatchdog(TChessProblem& problem, int32_t nLimitSeconds)
    : m_problem(problem), m_nLimitSeconds(nLimitSeconds)
{
    if (nLimitSeconds < 0)
        return;  // no limit: nothing to watch
    m_thread = platform::StartThread([this] { Watch(); }, 256 * 1024);
}

CRunWatchdog::~CRunWatchdog()
{
    Finish();
}

bool CRunWatchdog::Finish()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bDone = true;
    }
    m_cvWake.notify_all();
    if (!m_thread.IsEmpty())
        m_thread.Join();
    return m_bTimeLimitHit.load();
}

void CRunWatchdog::Watch()
{
    const uint64_t nStart = platform::GetTickCount64();
    const uint64_t nLimitMs = uint64_t(m_nLimitSeconds) * 1000;
    uint64_t nPausedMs = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_bDone)
            return;
        const uint64_t nNow = platform::GetTickCount64();
        const bool bAllPaused = m_problem.m_chSolveState.load() == SOLVE_PAUSE &&
                                m_problem.m_shSolveValue.load() == SOLVE_ALL_THREADS;
        if (bAllPaused) {
            // Time spent paused does not count against the limit.
            m_cvWake.wait_for(lock, std::chrono::seconds(1));
            nPausedMs += platform::GetTickCount64() - nNow;
            continue;
        }
        if (nNow - nStart > nLimitMs + nPausedMs)
            break;
        m_cvWake.wait_for(lock, std::chrono::seconds(1));
    }
    m_bTimeLimitHit.store(true);
    m_problem.RequestStop();
}

// ---------------------------------------------------------------------------------------
// The engine run

CMoveVector RunEngine(TChessProblem& problem, TEngineRunInfo& info, bool bUseStoredAnswer,
                      uint64_t* pPauseMs, uint32_t nRequiredHeur, bool bRegression,
                      const std::function<bool(uint32_t)>& fnResetClock)
{
    (void)bUseStoredAnswer;  // the solved-problems answers are consulted by the GUI's runs
    info = TEngineRunInfo{};
    CMoveVector result;

    // Run reset: required heuristics, stop request and node counts.
    TScopedInt requiredHeur(&problem.m_nRequiredHeur, nRequiredHeur);
    problem.m_bStopRequested.store(0);
    problem.ClearPositionNodeCounts();
    g_shLastRemovedLevel.store(0);
    problem.m_nRunStart = platform::GetTickCount64();

    // Autosave backup and register size.
    BackupAutoSaveRegisterFile(true);
    problem.m_TempRegister.Resize(GetRegisterBucketCount(problem.m_nPlies, g_Settings.TempRegLimitMB), true);

    // The pass. A problem solved only mirrored is solved by the regression test alone.
    if ((problem.m_nOptions & OPTION_MIRRORONLY) && !bRegression) {
        BackupAutoSaveRegisterFile(true);
        return result;
    }
    TLiveSolutionsLease lease(&LiveSolutionsPool);
    if (problem.m_chSolveMode & SOLVE_MODE_ALL_SOLUTIONS) {
        if (lease.Acquire(&problem.m_pLiveSolutions) == nullptr)
            ShowTooManyProblemsWarning();
    }
    problem.m_bSafeMode = (!g_Settings.QuickMode || (problem.m_nOptions & OPTION_SAFEMODE) ||
                           (problem.m_pEngineOverrides != nullptr && problem.m_pEngineOverrides->m_chSafeMode > 0))
                              ? 1
                              : 0;
    problem.m_bStopRequested.store(0);
    uint8_t nForcedThreads = 0;

    TRegressionLineInput line;
    if (TVariant* pMain = FindMainVariant(problem)) {
        line.m_bHasMainVariant = true;
        if (!pMain->m_vMoves.empty()) {
            line.m_bMainVariantHasMove = true;
            line.m_MainVariantFirst = pMain->m_vMoves[0].m_move;
        }
    }
    line.m_nMirrored = problem.m_bMirroredByTest;
    uint64_t nStart = platform::GetTickCount64();
    uint64_t nPauseMs = pPauseMs != nullptr ? *pPauseMs : 0;
    bool bProposalAllowed = problem.m_chThreadsOption < 0 && problem.m_chHybridPhase < 2;
    int8_t r = 0;

    for (;;) {
        // Preparation (again after an accepted proposal of another thread count).
        if (nForcedThreads != 0 || bRegression)
            problem.PrepareForSolving(nForcedThreads);
        if (problem.m_fnPhaseStart)
            problem.m_fnPhaseStart(&problem, nForcedThreads);
        TChessboard* pRoot = problem.GetRootBoard();

        // The pass runs: the finished flag is down until it ends.
        TScopedByte finished(&problem.m_bFinished, 0);
        if (pRoot->context != nullptr)
            pRoot->context->m_SearchData.m_pRootPos = pRoot;
        {
            CMoveVector none;
            problem.m_vSolutions = none;
        }
        InitProblemStart(*pRoot, problem.m_nPlies, true, nullptr);

        // Scheduler levels.
        if (problem.m_pEngineOverrides != nullptr && problem.m_pEngineOverrides->m_chSchedulerLevels >= 0) {
            problem.m_chSchedulerLevels = static_cast<uint8_t>(problem.m_pEngineOverrides->m_chSchedulerLevels);
        } else {
            const int16_t shValue = problem.m_shSchedulerLevelsOption >= 0 ? problem.m_shSchedulerLevelsOption
                                                                           : g_Settings.SchedulerLevels;
            problem.m_chSchedulerLevels = static_cast<uint8_t>(std::max<int16_t>(0, LimitSchedulerLevels(*pRoot, shValue)));
        }
        if (problem.m_chSchedulerLevels == 0)
            problem.m_bCustomScheduler = 0;

        // Unusual material: the user may decline (the console answers with the default).
        if (!bRegression && !problem.ConfirmQueenAndPawnCount(true))
            return result;

        problem.m_sInitialHeuristics = "initial position check pending...";
        // The progress percentage counts the root moves finished (the root solve sets their
        // number as the total and advances once per finished move).
        problem.m_chTotalFactor = 1;

        // A stop of the previous run (a stop rule, the user, the time limit) is final for
        // that run only: this one starts running.
        problem.LockSolveState();
        problem.m_chSolveState.store(SOLVE_RUN);
        problem.m_shSolveValue.store(SOLVE_ALL_THREADS);
        problem.UnlockSolveState();

        // The root solve under the watchdog; a proposal of another thread count
        // repeats it.
        const TRootSolveFunction fnSolve = GetRootSolveFunction();
        CRunWatchdog watchdog(problem, SolveTimeLimitSeconds.load());
        result.Clear();
        r = fnSolve(*pRoot, problem.m_nPlies, result, bProposalAllowed);
        const bool bStoppedForAll = problem.m_chSolveState.load() == SOLVE_STOP &&
                                    problem.m_shSolveValue.load() == SOLVE_ALL_THREADS;
        if (r < 0 && bProposalAllowed && !bStoppedForAll) {
            // The root proposes N threads: accepted without asking, as a run without a
            // user accepts it. The run is repeated once with that many threads and no
            // further proposal (a second one is not followed).
            watchdog.Finish();
            nForcedThreads = static_cast<uint8_t>(std::min(-int(r), 127));
            bProposalAllowed = false;
            nPauseMs = 0;
            nStart = platform::GetTickCount64();
            continue;
        }
        info.m_bTimeLimitHit = watchdog.Finish();
        break;
    }

    // Bookkeeping: run time, solutions and the root result.
    const uint64_t nRun = platform::GetTickCount64() - nStart;
    problem.m_vSolutions = result;
    info.m_chRootResult = r;
    info.m_bStopped = info.m_bTimeLimitHit || problem.m_bStopRequested.load() != 0;
    info.m_nElapsedMs = nRun > nPauseMs ? nRun - nPauseMs : 0;
    if (pPauseMs != nullptr)
        *pPauseMs = nPauseMs;

    if (r != 127) {
        TChessboard* pRoot = problem.GetRootBoard();
        if (problem.m_nPlies >= 13 && !info.m_bStopped) {
            if (problem.m_chSolveMode & SOLVE_MODE_FIRST_SOLUTION)
                problem.m_SolvedProblemsRegister.RecordNoSolution(static_cast<int16_t>(problem.m_nPlies),
                                                                  result.empty() ? nullptr : &result[0],
                                                                  static_cast<uint32_t>(info.m_nElapsedMs));
            else
                problem.m_SolvedProblemsRegister.RecordSolution(result, static_cast<int16_t>(problem.m_nPlies),
                                                                static_cast<uint32_t>(info.m_nElapsedMs));
        }
        if (bRegression && problem.m_chHybridPhase != 1) {
            ClearDoFileEntries();
            line.m_chRunFlags = problem.m_chSolveMode;
            line.m_nThreads = problem.GetThreadsInUse();
            line.m_nProblemId = problem.GetId();
            line.m_nOptions = problem.m_nOptions;
            if (problem.m_nOptions & OPTION_EXPECTEDSORTWHITEMOVES)
                line.m_sExpectedSortError = problem.GetExpectedSortFailure();
            line.m_pAnswers = &problem.m_vAnswerMoves;
            line.m_pFound = &result.m_vMoves;
            line.m_pRoot = pRoot;
            line.m_nElapsedMs = static_cast<int64_t>(info.m_nElapsedMs);
            line.m_bStopped = info.m_bStopped;
            if (!fnResetClock || fnResetClock(problem.GetId())) {
                info.m_eVerdict = GetRegressionVerdict(line);
                AppendRegressionLog(FormatRegressionLine(line));
            }
        }
    }
    BackupAutoSaveRegisterFile(true);
    return result;
}

CMoveVector RunBruteForcePhases(TChessProblem& problem, TEngineRunInfo& info, bool bRegression)
{
    info = TEngineRunInfo{};
    if (bRegression)
        return {};
    const bool bHybrid = StartSolveMode.load() == 2 || (problem.m_nOptions & OPTION_HYBRIDBRUTEFORCE);
    problem.m_chHybridPhase = bHybrid ? 1 : 0;
    CMoveVector result;
    uint64_t nElapsed = 0;
    // Each phase's overrides live on this stack: the guards put the problem's own back
    // also when a run throws (an invalid position), so no pointer to them outlives them.
    if (bHybrid) {
        TEngineOverrides phaseOne = MakeEngineOverrides(HybridPhaseOneOverride);
        TScopedValue<TEngineOverrides*> overrides(&problem.m_pEngineOverrides, &phaseOne);
        problem.m_chSolveMode = SOLVE_MODE_FIRST_SOLUTION | SOLVE_MODE_KEEP_ONCE;
        uint64_t nPause = 0;
        result = RunEngine(problem, info, SolvedProblemsLookupFlag.load() != 0, &nPause, 0, false, {});
        nElapsed = info.m_nElapsedMs;
        if (info.m_bStopped)
            return result;
    }
    problem.m_chHybridPhase = 2;
    TEngineOverrides bruteForce = MakeEngineOverrides(BruteForcePhaseOverride);
    TScopedValue<TEngineOverrides*> overrides(&problem.m_pEngineOverrides, &bruteForce);
    problem.m_chSolveMode = SOLVE_MODE_ALL_SOLUTIONS | SOLVE_MODE_KEEP_ONCE;
    problem.PrepareForSolving(0);
    result = RunEngine(problem, info, SolvedProblemsLookupFlag.load() != 0, nullptr, 0, false, {});
    info.m_nElapsedMs += nElapsed;
    return result;
}
