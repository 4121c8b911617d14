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

// Runs the test over the problems in ascending number while RegressionRunning is set
// (the caller sets it; the test clears it at its end). bQuick limits each root solve to
// 64 seconds. bMirror asks for the second, mirrored pass.
void RunRegressionTest(const TProblemMap& problems, bool bMirror, bool bQuick,
                       const TRegressionSolveReport& fnReport);

// The requirement lines of the test.
inline constexpr const char* kRequiresNotSatisfied = "Requires clause not satisfied\n";
inline constexpr const char* kAllSolutionsRequiresNotSatisfied = "AllSolutionsRequires clause not satisfied\n";
inline constexpr const char* kRequiresSyzygyNotSatisfied = "RequiresSyzygy not satisfied\n";
inline constexpr const char* kAllSolutionsRequiresSyzygyNotSatisfied = "AllSolutionsRequiresSyzygy not satisfied\n";

// True when precalculated data exist for the material of a REQUIRES text: the white king
// on f8, the black king on h8 and the text's piece letters from a2 onward.
bool HasPrecalculatedDataForMaterial(const std::string& sMaterial);
