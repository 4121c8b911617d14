#include "solve/problem_solve_thread.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/chessboard.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/settings.h"
#include "solve/result_texts.h"
#include "solve/solve_control.h"
#include "solve/solve_setup.h"

namespace {

void RunAndReport(TChessProblem& problem, TSolveOutcome& outcome)
{
    const uint32_t nId = problem.GetId();
    TChessboard* pRoot = problem.GetRootBoard();

    // Run settings.
    problem.m_bSafeMode = (!g_Settings.QuickMode || (problem.m_nOptions & OPTION_SAFEMODE) || StartSolveMode.load() != 0)
                              ? 1
                              : 0;
    problem.m_chSchedulerLevels =
        static_cast<uint8_t>(std::max<int16_t>(0, LimitSchedulerLevels(*pRoot, g_Settings.SchedulerLevels)));
    problem.m_bCustomScheduler = g_Settings.CustomScheduler ? 1 : 0;
    problem.m_chMultithreadingLevels = g_Settings.MultithreadingLevels ? 1 : 0;

    // Preparation and the reports of found keys.
    pRoot = problem.PrepareForSolving(0);
    problem.m_fnSolutionFound = [](uint32_t nMove, const char* szText, uint32_t nProblem, const std::wstring&) {
        AddFoundSolutionMove(TMove::FromUint32(nMove), szText, nProblem);
    };
    AddFoundSolutionMove(TMove{0, 0, 0, 0}, nullptr, nId);
    problem.m_SolvedProblemsRegister.SetProblemPosition(*pRoot, &problem);

    // Start: the status line; no hybrid phase yet.
    if (outcome.m_bReportToUser)
        SetStatusText(GetInitialPositionCheckText());
    problem.m_chHybridPhase = 0;

    // The run: the brute-force phases where asked for, else the engine run.
    const bool bRegression = RegressionRunning.load() != 0;
    CMoveVector keys;
    if (StartSolveMode.load() != 0 || (problem.m_nOptions & (OPTION_BRUTEFORCE | OPTION_HYBRIDBRUTEFORCE))) {
        keys = RunBruteForcePhases(problem, outcome.m_info, bRegression);
    } else {
        uint64_t nPauseMs = 0;
        keys = RunEngine(problem, outcome.m_info, SolvedProblemsLookupFlag.load() != 0, &nPauseMs, 0, bRegression,
                         [](uint32_t) { return RegressionRunning.load() != 0; });
    }
    outcome.m_vKeys = keys;

    // The report of the keys and their mate qualities.
    pRoot = problem.GetRootBoard();
    outcome.m_vQualities.clear();
    for (const TMove& key : keys)
        outcome.m_vQualities.push_back(IsMatingWhiteMove(*pRoot, key));
    TSolveResultText text;
    text.m_vKeys = keys.m_vMoves;
    text.m_vQualities = outcome.m_vQualities;
    text.m_nElapsedMs = outcome.m_info.m_nElapsedMs;
    text.m_bStopped = outcome.m_info.m_bStopped;
    text.m_bTimeLimitHit = outcome.m_info.m_bTimeLimitHit;
    if (!keys.empty() && problem.GetType() == PROBLEM_DIRECT_MATE && !bRegression)
        text.m_wsThreatText = FormatKeysThreatText(*pRoot, keys.m_vMoves);
    outcome.m_wsResultText = FormatSolveResultText(*pRoot, text);
    if (outcome.m_bReportToUser)
        SetStatusText(outcome.m_wsResultText);

    // Closing: the problem no longer runs; a time limit hit goes to the regression log,
    // and the user gets the closing messages.
    SetProblemRunning(false, nId);
    const int32_t nLimit = SolveTimeLimitSeconds.load();
    if (outcome.m_info.m_bTimeLimitHit && bRegression && nLimit >= 0)
        AppendRegressionLog(kSolvingTimeLimitHitText + std::to_string(nLimit) + " seconds\n");
    if (!outcome.m_bReportToUser || bRegression)
        return;
    if (keys.empty()) {
        if (!outcome.m_info.m_bStopped)
            platform::GetUiHost().ShowMessage(GetNoSolutionBoxText(pRoot->rootPlies, false, false),
                                              GetMateSearchResultCaption(), platform::UiIcon::Information);
    } else if (keys.size() > 1) {
        platform::GetUiHost().ShowMessage(GetSeveralSolutionsBoxText(problem.m_nOptions, keys.size()),
                                          GetMateSearchResultCaption(), platform::UiIcon::Information);
    }
    if (CurrentProblem != &problem)
        ShowSolveCompletedMessage(problem, keys.m_vMoves, nullptr);
}

}  // namespace

std::string GetCurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

void ProblemSolveThread(TChessProblem& problem, TSolveOutcome& outcome)
{
    std::string sError;
    try {
        RunAndReport(problem, outcome);
        problem.ReleaseSearchContext();  // a loaded problem keeps no search context between runs
        return;
    } catch (...) {
        sError = GetCurrentExceptionText();
    }
    problem.ReleaseSearchContext();
    // Errors: the problem no longer runs; the text goes to the user or the caller.
    outcome.m_bError = true;
    outcome.m_sError = sError;
    SetProblemRunning(false, problem.GetId());
    if (outcome.m_bReportToUser) {
        SetStatusText(L"");
        if (CurrentProblem == &problem)
            platform::GetUiHost().ShowMessage(platform::Utf8ToWide(sError), L"An error occurred",
                                              platform::UiIcon::Warning);
        else
            ShowSolveErrorMessage(problem, sError);
    }
}
