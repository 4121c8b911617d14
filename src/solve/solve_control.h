#pragma once
// Solve control: the process-wide state of solving (the problems whose solve thread
// runs, the regression flags, the time limit), the start of a solve thread and the
// preparation of a position as the start of a task.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/thread.h"

struct TChessboard;
class TChessProblem;

// Set while a regression test runs; clearing it ends the test after its current step.
extern std::atomic<uint8_t> RegressionRunning;
// Set by the regression test thread for its run.
extern std::atomic<uint8_t> RegressionThreadActive;
// Time limit of one root solve in seconds; -1 = none. The quick regression test sets 64.
extern std::atomic<int32_t> SolveTimeLimitSeconds;
// Solve mode of the last start: 0 normal, 1 brute force, 2 hybrid brute force.
extern std::atomic<uint8_t> StartSolveMode;
// The answers of the solved-problems register may be used instead of a search.
extern std::atomic<uint8_t> SolvedProblemsLookupFlag;

// The set of problems whose solve thread runs, and those asked to stop.
void SetProblemRunning(bool bRunning, uint32_t nProblemId);
bool IsProblemBeingSolved(uint32_t nProblemId);
size_t CountRunningProblems();
void MarkProblemStopping(uint32_t nProblemId);

// Prepares a position as the start of a task: plies remaining and at the root := plies,
// the position is derived and checked (ChessException for an invalid position), a mate
// task must not start with the black king in check nor a defence task with the white
// king in check, and the problem's progress counters are reset.
void InitProblemStart(TChessboard& position, uint16_t nPlies, bool bClearHeur,
                      const TChessboard* pMaterialSource);

// Why the problem cannot be solved yet ("Only mate problems (type=1) supported
// currently." for a selfmate or a problem without stipulation); empty for a direct mate.
std::string GetUnsupportedProblemText(const TChessProblem& problem);

// Stack of a solve thread: the deepest recursion of the search is one chain of frames
// per ply, so the stack grows with the stipulation.
size_t GetSolveThreadStackBytes(uint16_t nPlies);

struct TSolveOutcome;
// Starts the problem solve thread for the problem (its root position, its own options)
// and marks the problem as running; the thread fills the outcome (which must outlive
// it). An empty handle when the thread could not start (the problem is then not marked).
platform::CThreadHandle StartProblemSolveThread(TChessProblem& problem, TSolveOutcome& outcome);
