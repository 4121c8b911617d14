#pragma once
// The engine run of one problem: register sizing and memory budgets, the run settings,
// the watchdog that enforces the time limit, the root solve, the bookkeeping after it,
// and during a regression test the result line of "RegressionTest.log".
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/move.h"
#include "platform/thread.h"

struct TChessboard;
class TChessProblem;

// The root solve that an engine run calls: root position, plies, key list (filled),
// whether the root may propose another thread count. Result as the root solve's: above 0
// mate, 0 none, -N a proposal of N threads, 127 a required heuristic is missing.
using TRootSolveFunction =
    std::function<int8_t(TChessboard& root, uint16_t nPlies, CMoveVector& keys, bool bProposalAllowed)>;
// Replaces the root solve (an empty function gives the engine's own back); for tests.
void SetRootSolveFunction(TRootSolveFunction fn);

// Settings override of a brute-force phase.
struct TRunOverride {
    int8_t m_chClearRegister = -1;
    int8_t m_chSafeMode = -1;
    int8_t m_chMultithreadingLevels = -1;
    int8_t m_chSchedulerLevels = -1;
    int64_t m_nThreads = -1;
    int8_t m_chNoHeuristics = -1;
    int16_t m_shShortMateDepth = 0;
};
inline constexpr TRunOverride HybridPhaseOneOverride{-1, 1, -1, -1, -1, -1, 0};
inline constexpr TRunOverride BruteForcePhaseOverride{0, 1, 1, 0, INT64_MAX, 1, 2};

// The bucket count of a temporary register for a stipulation: 16,384 below 15 plies;
// 524,288 below 23 plies or when the register limit is at most 8,192 MB; else 4,194,304.
uint32_t GetRegisterBucketCount(uint16_t nPlies, uint64_t nTempRegLimitMB);

// How a regression result line judges a run.
enum class ERegressionVerdict : uint8_t {
    None,           // no line was written
    Ok,             // the keys are the answer
    Failed,         // they are not
    Stopped,        // the run did not finish (the user or the time limit): nothing checked
    Informational,  // nothing to compare with: the keys found are listed
};

// What an engine run reports besides its key list.
struct TEngineRunInfo {
    uint64_t m_nElapsedMs = 0;
    // Date yyyymmdd, time hhmmss, engine version, recorded solving milliseconds of an
    // answer taken from the solved-problems register (zeros when none).
    std::array<uint32_t, 4> m_aStoredAnswer{};
    bool m_bTimeLimitHit = false;
    bool m_bStopped = false;  // stopped from outside (user or time limit), not by a stop rule
    int8_t m_chRootResult = 0;
    ERegressionVerdict m_eVerdict = ERegressionVerdict::None;  // of a regression run's line
};

// Solves the problem from its root once. bRegression: the run belongs to a regression
// test (its result line is written). fnResetClock (may be empty) is called with the
// problem number before the line is written; a false answer drops the line. Exceptions
// of the root solve (an invalid position above all) pass to the caller.
CMoveVector RunEngine(TChessProblem& problem, TEngineRunInfo& info, bool bUseStoredAnswer,
                      uint64_t* pPauseMs, uint32_t nRequiredHeur, bool bRegression,
                      const std::function<bool(uint32_t)>& fnResetClock);

// The brute-force phases (hybrid: a heuristic phase for one solution, then all
// solutions without heuristics). With bRegression nothing is searched (empty result).
CMoveVector RunBruteForcePhases(TChessProblem& problem, TEngineRunInfo& info, bool bRegression);

// The regression result line of one run.
struct TRegressionLineInput {
    uint8_t m_chRunFlags = 0;
    uint32_t m_nThreads = 1;
    uint32_t m_nProblemId = 0;
    int m_nMirrored = 0;
    uint32_t m_nOptions = 0;
    std::string m_sExpectedSortError;  // empty: none
    const CMoveVector* m_pAnswers = nullptr;
    bool m_bHasMainVariant = false;
    bool m_bMainVariantHasMove = false;
    TMove m_MainVariantFirst = {0, 0, 0, 0};
    const std::vector<TMove>* m_pFound = nullptr;
    const TChessboard* m_pRoot = nullptr;
    int64_t m_nElapsedMs = 0;
    bool m_bStopped = false;
};
std::string FormatRegressionLine(const TRegressionLineInput& input);
// The verdict that FormatRegressionLine writes. An answer section without moves (the
// answer-given option set, no moves) is the answer "no solution".
ERegressionVerdict GetRegressionVerdict(const TRegressionLineInput& input);
// "SnglSolution," (run flags 1 or 5), "AllSolutions," (2 or 6) or nothing, then the
// thread count as "%2zdthrd(s)".
std::string FormatThreadLabel(uint8_t chRunFlags, size_t nThreads);
// One line per move: "1. Nb5-d6".
std::string FormatNumberedMoveList(const std::vector<TMove>& moves, const TChessboard& position);

// The start of the log line of a run that the time limit stopped.
inline constexpr const char* kSolvingTimeLimitHitText = "Solving time limit hit: ";

// Appends the text to "RegressionTest.log" in the start directory (dropped when the file
// cannot be opened) and hands it to the echo, when one is set.
void AppendRegressionLog(const std::string& sText);
void SetRegressionLogEcho(std::function<void(const std::string&)> fnEcho);
// Moves "RegressionTest.log" of the start directory to "RegressionTest.log.BAK".
void BackupRegressionLog();

// Watches one root solve: wakes every second and stops every thread of the run (solve
// state 3) when the time limit is exceeded.
class CRunWatchdog {
public:
    CRunWatchdog(TChessProblem& problem, int32_t nLimitSeconds);
    ~CRunWatchdog();
    CRunWatchdog(const CRunWatchdog&) = delete;
    CRunWatchdog& operator=(const CRunWatchdog&) = delete;
    // Ends the watch and waits for the watchdog; true when the limit was hit.
    bool Finish();

private:
    void Watch();

    TChessProblem& m_problem;
    int32_t m_nLimitSeconds;
    std::mutex m_mutex;
    std::condition_variable m_cvWake;
    bool m_bDone = false;
    std::atomic<bool> m_bTimeLimitHit{false};
    platform::CThreadHandle m_thread;  // empty without a limit or when the start failed
};
