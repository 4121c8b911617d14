#pragma once
// The regression test: every problem of a collection is solved as if the user had
// pressed Solve on it; each engine run compares its keys with the problem's answers and
// writes its result line to "RegressionTest.log".
#include <cstdint>
#include <functional>
#include <string>

#include "problems/problem_collection.h"

class TChessProblem;
struct TSolveOutcome;

// Called after each solve of the test with the problem and what its thread found.
using TRegressionSolveReport = std::function<void(TChessProblem&, const TSolveOutcome&)>;

// What a test found, counted by result line.
struct TRegressionSummary {
    size_t m_nOk = 0;
    size_t m_nFailed = 0;         // wrong keys, a replayed main variant that differs, an unsolvable problem
    size_t m_nStopped = 0;        // stopped by the user or the time limit: nothing checked
    size_t m_nInformational = 0;  // no answer to compare with
    size_t m_nSkipped = 0;        // a requirement not met, or a kind of problem not solved yet
};

// Runs the test over the problems in ascending number while RegressionRunning is set
// (the caller sets it; the test clears it at its end). bQuick limits each root solve to
// 64 seconds. bMirror asks for the second, mirrored pass (lines marked M1).
TRegressionSummary RunRegressionTest(const TProblemMap& problems, bool bMirror, bool bQuick,
                                     const TRegressionSolveReport& fnReport);

// The requirement lines of the test.
inline constexpr const char* kRequiresNotSatisfied = "Requires clause not satisfied\n";
inline constexpr const char* kAllSolutionsRequiresNotSatisfied = "AllSolutionsRequires clause not satisfied\n";
inline constexpr const char* kRequiresSyzygyNotSatisfied = "RequiresSyzygy not satisfied\n";
inline constexpr const char* kAllSolutionsRequiresSyzygyNotSatisfied = "AllSolutionsRequiresSyzygy not satisfied\n";

// The line of a problem that the test does not solve: "Test #<n> skipped: " and why.
std::string FormatSkippedLine(uint32_t nProblemId, const std::string& sReason);

// True when precalculated data exist for the material of a REQUIRES text: the white king
// on f8, the black king on h8 and the text's piece letters from a2 onward.
bool HasPrecalculatedDataForMaterial(const std::string& sMaterial);
