#pragma once
// The problem solve thread: prepares the problem for the run, calls the engine run (or
// the brute-force phases) and reports the key moves, the time and how the run ended.
#include <string>

#include "core/move.h"
#include "solve/engine_run.h"

class TChessProblem;

// What one solve thread found; filled by the thread before it ends.
struct TSolveOutcome {
    // Report through the status text and message boxes (a program with a user); without
    // it the thread reports only here (the console program prints the outcome itself).
    bool m_bReportToUser = true;

    CMoveVector m_vKeys;
    std::vector<uint8_t> m_vQualities;  // mate quality of each key
    TEngineRunInfo m_info;
    std::wstring m_wsResultText;        // keys with marks, time, how the run ended
    bool m_bError = false;
    std::string m_sError;               // the exception's text (an invalid position's set-up message)
};

// The text of the exception being handled (call it inside a catch block): what() of a
// standard exception (a ChessException's message among them), else "Unknown error".
std::string GetCurrentExceptionText();

// The thread routine: solves the problem from its root position with the problem's
// options and the requested solve mode and thread count. Never throws.
void ProblemSolveThread(TChessProblem& problem, TSolveOutcome& outcome);
