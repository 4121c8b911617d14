#pragma once
// The record of one chess problem and the live state of its analysis. One record is
// shared by the GUI thread, the solve thread and every search thread of a run.
#include "registers/global/sea_snake_cache.h"
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/chessboard.h"
#include "core/move.h"
#include "platform/sync.h"
#include "problems/sort_indications.h"
#include "problems/variant.h"
#include "registers/temporary_register.h"
#include "registers/global/stored_position_key.h"

// Allocation failures met by lookups that must not fail the search; never reset.
extern std::atomic<uint64_t> AllocationFailureCount;

// Problem types (m_chType).
inline constexpr uint8_t PROBLEM_DIRECT_MATE = 1;  // "#"
inline constexpr uint8_t PROBLEM_SELFMATE = 2;     // "s#"
inline constexpr uint8_t PROBLEM_NO_STIPULATION = 4;

// Bits of the option word m_nOptions.
inline constexpr uint32_t OPTION_NOMIRROR = 0x1;
inline constexpr uint32_t OPTION_ALLSOLUTIONS = 0x2;
inline constexpr uint32_t OPTION_ANSWER_GIVEN = 0x4;
inline constexpr uint32_t OPTION_STOPONDUAL = 0x8;
inline constexpr uint32_t OPTION_STOPON3SOL = 0x10;
inline constexpr uint32_t OPTION_USEMAINVARIANTASSORTINDICATIONS = 0x20;
inline constexpr uint32_t OPTION_NOGLOBREG = 0x40;
inline constexpr uint32_t OPTION_SAFEMODE = 0x80;
inline constexpr uint32_t OPTION_MIRRORONLY = 0x100;
inline constexpr uint32_t OPTION_EXPECTEDSORTWHITEMOVES = 0x200;
inline constexpr uint32_t OPTION_EXPECTEDSORTWHITEMOVESONLY = 0x400;
inline constexpr uint32_t OPTION_GUICHECKBESTDEFENCE = 0x800;
inline constexpr uint32_t OPTION_GUICHECK = 0x1000;
inline constexpr uint32_t OPTION_REQUIRESSYZYGY = 0x2000;
inline constexpr uint32_t OPTION_ALLSOLUTIONSREQUIRESSYZYGY = 0x4000;
inline constexpr uint32_t OPTION_STOPON4SOL = 0x8000;
inline constexpr uint32_t OPTION_HYBRIDBRUTEFORCE = 0x10000;
inline constexpr uint32_t OPTION_BRUTEFORCE = 0x20000;
inline constexpr uint32_t OPTION_USEPREDEFINEDSETTINGS = 0x40000;

// Solve states (m_chSolveState).
inline constexpr uint8_t SOLVE_RUN = 0;
inline constexpr uint8_t SOLVE_PAUSE = 1;
inline constexpr uint8_t SOLVE_SKIP = 2;
inline constexpr uint8_t SOLVE_STOP = 3;
// The solve value that aims a state at every thread.
inline constexpr int16_t SOLVE_ALL_THREADS = -1;

// Bits of the solve mode m_chSolveMode.
inline constexpr uint8_t SOLVE_MODE_FIRST_SOLUTION = 0x1;
inline constexpr uint8_t SOLVE_MODE_ALL_SOLUTIONS = 0x2;
inline constexpr uint8_t SOLVE_MODE_MULTITHREADED_ROOT = 0x4;
inline constexpr uint8_t SOLVE_MODE_KEEP_ONCE = 0x8;

// Thread priority of a solve thread (the Windows value of "below normal").
inline constexpr int32_t SOLVE_THREAD_PRIORITY_BELOW_NORMAL = -1;

// The skip value that stands for the middle of the stipulation.
inline constexpr uint16_t SKIP_LEVEL_MIDDLE = 599;

// Settings the engine forces on a run.
struct TEngineOverrides {
    int8_t m_chSafeMode = 0;             // positive = safe mode
    int8_t m_chMultithreadingLevels = -1;  // negative = none
    int8_t m_chSchedulerLevels = -1;       // negative = none
    int64_t m_nThreads = 0;                // positive = use it; INT64_MAX = all physical cores
};

// Positions searched below one root move.
struct TRootMoveStats {
    uint64_t m_nPositions = 0;
};

// One entry of the list given to MarkBusiestRootMove.
struct TRootMoveRecord {
    TMove m_move;
    uint64_t m_nPositions;  // positions searched for the move
    int32_t m_nValue;
    uint8_t m_bFlag;
};

// Order of the sea-snake move set: from square, to square, then promotion kind (low five bits).
struct TSeaSnakeMoveLess {
    bool operator()(const TMove& a, const TMove& b) const {
        if (a.from != b.from) return a.from < b.from;
        if (a.to != b.to) return a.to < b.to;
        return (a.kind & MOVE_KIND_MASK) < (b.kind & MOVE_KIND_MASK);
    }
};

// A position remembered during a run: its 64 squares and plies remaining.
using TStoredPosition = std::pair<std::array<uint8_t, 64>, uint16_t>;

// The heuristic state of the position under analysis, kept by the problem so that a later
// run on the same position starts where the user left it (144 bytes).
struct TProblemSnapshot {
    uint8_t m_aSquares[64] = {};
    int8_t m_chLevel = 0;  // +1 a normal run, -1 a White-search run, 0 nothing stored
    uint8_t m_bSafeMode = 0;
    int16_t m_shShortMateDepth = -1;
    uint32_t m_nHeur = 0;
    uint32_t m_nHeurParams = 0;
    // Bytes of the search context: the unblocking list, the key figure, the forced-mate
    // settings.
    uint8_t m_bDLFUEff = 0;
    uint8_t m_nDLFUCount = 0;
    uint8_t m_aDLFUHomeSquares[8] = {};
    uint8_t m_aDLFURootSquares[8] = {};
    uint8_t m_bDLFUPawnListed = 0;
    uint8_t m_bDLFUUseHomeSquares = 0;
    uint8_t m_bApplyDLFUDynamically = 0;
    int8_t m_nKeyWhiteFigureSquare = -1;
    uint8_t m_chFFMKind = 0;
    int8_t m_chVerifyHeuristics = -1;
    uint8_t m_bFFMCustom = 0;
    uint8_t m_bFFMPreliminary = 0;
    uint8_t m_chKeyLine = 255;
    uint8_t m_aReserved1 = 0;
    int16_t m_shKeyDiagonal = -1;
    uint8_t m_aReserved2[36] = {};
};
static_assert(sizeof(TProblemSnapshot) == 144);

class TChessProblem {
public:
    // Node counts recorded per position: keyed by (Heur, HeurParams), then by the 64 squares.
    using TPositionNodeCounts = std::map<std::array<uint8_t, 64>, int64_t>;
    using TNodeStatsMap = std::map<std::pair<int32_t, uint32_t>, TPositionNodeCounts>;
    using TFoundCallback =
        std::function<void(uint32_t nMove, const char* szMoveText, uint32_t nProblemId,
                            const std::wstring& wsDescription)>;
    using TPromptHeuristicsCallback =
        std::function<int(TChessboard* pPosition, int nValue, std::vector<TMove>& moves)>;
    using TPhaseStartCallback = std::function<void(TChessProblem* pProblem, int nThreads)>;

    uint8_t m_chType = PROBLEM_DIRECT_MATE;
    uint32_t m_nId = 0;            // unique in the collection; also the clock timer's id
    uint16_t m_nPlies = 3;         // #n: 2n-1, s#n: 2n+1; 255 without stipulation
    TChessboard* m_pRootBoard = nullptr;   // owned: the position the engine starts from
    TChessboard* m_pShownBoard = nullptr;  // the root or a position reached from it
    uint8_t m_chThreads = 1;               // threads per multithreading level
    uint8_t m_chMultithreadingLevels = 1;
    uint8_t m_chThreadsInUse = 1;
    std::atomic<uint8_t> m_chThreadsDone{0};  // root workers that have ended
    CMoveVector m_vAnswerMoves;               // the expected key moves
    CMoveVector m_vExpectedSortWhiteMoves;    // the expected order of White's first moves
    uint8_t m_bMirroredRun = 0;
    uint8_t m_bMirroredByTest = 0;
    uint8_t m_bSolvedFilesPending = 0;
    uint32_t m_nOptions = 0;
    int8_t m_chThreadsOption = -1;
    int8_t m_chLevelsOption = -1;
    int16_t m_shSchedulerLevelsOption = -1;
    int16_t m_shLichessLevelsOption = -1;
    int32_t m_nGlobRegMB = -1;
    uint8_t m_bStopRelaxHeuristicsOnFirstSolution = 0;
    std::wstring m_wsDescription;
    uint8_t m_chRequestedSolveMode = 0;  // 1 first solution, 2 all solutions
    uint8_t m_chRequestedThreads = 0;
    std::atomic<uint8_t> m_bStopRelaxingHeuristics{0};
    std::vector<TMove> m_vDefenceMoves;  // with one mark bit each in m_vDefenceMarks
    std::vector<bool> m_vDefenceMarks;
    std::map<uint32_t, TRootMoveStats> m_mapRootMoveStats;
    int16_t m_shGuiCheckDepth = 1;
    uint32_t m_nStartTick = 0;
    TEngineOverrides* m_pEngineOverrides = nullptr;
    CMoveVector m_vSolutions;  // first moves found to be solutions, in the order found
    std::set<TStoredPosition, StoredPositionKeyLess> m_setStoredPositions;
    // The sea-snake heuristic's data, prepared when it is detected: the root squares of the
    // watched figures and the root moves it admits (empty: every move).
    std::set<uint8_t> m_setSeaSnakeSquares;
    std::set<TMove, TSeaSnakeMoveLess> m_setSeaSnakeMoves;
    // The sea-snake region cache of the problem's searches (its own global lock).
    SeaSnakeRegionCache m_SeaSnakeRegionCache;
    std::map<int32_t, std::string> m_mapHeuristicOptions;  // SH bit -> parameters or "OFF"
    std::set<std::string> m_setRequires;
    std::set<std::string> m_setAllSolutionsRequires;
    std::atomic<uint8_t> m_bFilterMark{0};
    // The key-move list of the run (a slot of LiveSolutionsPool), or null.
    TMoveList* m_pLiveSolutions = nullptr;
    std::atomic<int16_t> m_shTablebaseRequests{0};  // online queries still pending
    int16_t m_shShortMateDepth = -1;
    std::atomic<uint64_t> m_nProcessed{0};
    std::atomic<uint64_t> m_nTotal{0};  // changed under m_cs
    uint8_t m_chTotalFactor = 0;
    std::atomic<float> m_fProgress{0.0f};
    std::set<std::pair<int32_t, uint32_t>> m_setWorkItems;  // guarded by m_cs
    platform::CriticalSection m_cs;
    std::string m_sInitialHeuristics = "initial position check pending...";
    uint8_t m_chHybridPhase = 0;  // 0 none, 1 heuristic phase, 2 brute-force phase
    std::atomic<uint8_t> m_bStopRequested{0};

    // The solve state. Written only under the spin flag m_bSpin; the state and its value
    // may be tested without it, but the flag is taken before acting on a state of 2 or
    // above. The skip fields are read and written only under the flag.
    std::atomic<uint8_t> m_bSpin{0};
    std::atomic<uint8_t> m_chSolveState{SOLVE_RUN};
    std::atomic<int16_t> m_shSolveValue{SOLVE_ALL_THREADS};
    std::atomic<uint8_t> m_bFinished{1};  // 0 while a solve thread works on the problem
    uint8_t m_chSavedState = 0;
    int16_t m_shSavedValue = SOLVE_ALL_THREADS;
    uint16_t m_nSkipLevel = 0;
    uint8_t m_chSkipMode = 0;  // 0 skip, 1 exchange with the next move, other: to the end
    uint8_t m_chSkipKind = 0;
    uint32_t m_nSkipMove = 0;

    std::atomic<uint64_t> m_nNodesAtPhaseStart{0};
    std::atomic<uint64_t> m_nNodes{0};          // positions examined in the run
    std::atomic<uint64_t> m_nCreditedNodes{0};  // recorded counts credited for register answers
    std::array<std::atomic<uint64_t>, 600> m_anNodesAtDepth{};
    uint8_t m_chSolveMode = SOLVE_MODE_FIRST_SOLUTION;
    uint8_t m_chKeyLine = 255;
    int16_t m_shKeyDiagonal = -1;
    int32_t m_nThreadPriority = SOLVE_THREAD_PRIORITY_BELOW_NORMAL;
    uint32_t m_nRequiredHeur = 0;
    std::array<uint8_t, 10> m_chStartGeometry{};
    uint8_t m_bSafeMode = 0;
    uint8_t m_chSchedulerLevels = 0;
    uint8_t m_bCustomScheduler = 0;
    uint8_t m_bBlackDefenceRun = 0;  // a reached position, Black to move, is analysed
    uint8_t m_bWhiteSearchRun = 0;   // a reached position, White to move, is solved
    uint8_t m_bSnapshotRestored = 0;
    TProblemSnapshot m_snapCurrent;  // guarded by SnapshotLock
    uint8_t m_bFirstProgress = 0;
    uint8_t m_bProgressFlag = 0;
    uint16_t m_nMaxPlies = 3;
    uint8_t m_bUseCustomShortMateDepth = 1;
    uint8_t m_chMainVariantAsSortIndications = 0;
    std::set<std::wstring> m_setTags;
    std::map<std::wstring, TVariant> m_mapVariants;  // the named variants
    TSortIndications m_SortIndications;           // from the problem file and the dialog
    TSortIndications m_EffectiveSortIndications;  // the ones a run uses
    // Why the root position is no legal set-up (read from a file that holds a position
    // under construction); empty when it is one. Solving such a problem reports this text.
    std::string m_sSetupError;
    uint64_t m_nRunStart = 0;
    uint64_t m_nLastPassTime = 0;
    void* m_pRunData = nullptr;
    TFoundCallback m_fnSolutionFound;
    TFoundCallback m_fnDefenceFound;
    TPromptHeuristicsCallback m_fnPromptHeuristics;
    TPhaseStartCallback m_fnPhaseStart;
    TNodeStatsMap m_mapNodeStats;
    // The temporary register that every thread solving the problem shares, and the
    // register of solved positions reached from the root (kept across runs in files).
    TAggregatedTemporaryChessboardRegister m_TempRegister{this};
    TChessboardRegister<bool> m_SolvedProblemsRegister;

    TChessProblem();
    ~TChessProblem();
    TChessProblem(const TChessProblem&) = delete;
    TChessProblem& operator=(const TChessProblem&) = delete;

    // Accessors.
    uint32_t GetId() const { return m_nId; }
    uint8_t GetType() const { return m_chType; }
    TChessboard* GetRootBoard() const { return m_pRootBoard; }
    TChessboard* GetShownBoard() const { return m_pShownBoard; }
    const std::wstring& GetDescription() const { return m_wsDescription; }
    uint32_t GetOptions() const { return m_nOptions; }
    uint8_t GetThreadsInUse() const { return m_chThreadsInUse; }
    bool UsesPredefinedSettings() const { return (m_nOptions & OPTION_USEPREDEFINEDSETTINGS) != 0; }
    uint32_t GetRunningRootWorkers() const;

    // Solving started from a position reached in the game line: the root keeps the moves
    // played before it as its parent chain.
    bool IsGameLineStart() const { return m_bWhiteSearchRun || m_bBlackDefenceRun; }

    // The variant named by the main-variant name of the current language, or null.
    TVariant* FindMainVariant();

    // Stipulation.
    void SetType(uint8_t chType);
    void SetMateMoves(int n);
    void SetSelfmateMoves(int n);
    // Adds n moves (2n plies), keeping the plies within 1...599.
    void AddMoves(int n);
    void ResetMaxPlies() { m_nMaxPlies = m_nPlies; }
    // "#3", "s#2" or empty; throws ChessException "Only mate problems (type=1)
    // supported currently." for an unknown type.
    std::wstring GetStipulationText() const;

    // Solve state.
    void LockSolveState();
    void UnlockSolveState();
    // Sets the state unless a stop is in force.
    bool TrySetSolveState(uint8_t chState, int16_t shValue);
    // Raises the state; refused below the current state, and at the same state unless the
    // value is -1 or the current one.
    bool TryRaiseSolveState(uint8_t chState, int16_t shValue);
    void RequestStop();
    void ClearSkipRequest();
    // Pause of all threads (-1) or of one worker; Resume returns from a pause to run.
    void RequestPause(int16_t shValue);
    void Resume();
    // Stores a skip request: the current state and value are saved, state 2 is set.
    void RequestSkip(int16_t shValue, uint16_t nSkipLevel, uint8_t chSkipMode,
                     uint8_t chSkipKind, uint32_t nSkipMove);
    // The searches' tests of the state for one worker (its index).
    bool IsStopMeantFor(int16_t shWorker) const;
    bool IsPauseMeantFor(int16_t shWorker) const;
    bool IsSkipMeantFor(int16_t shWorker) const;
    // Sleeps in steps of 100 ms while a pause is meant for the worker; true when a stop
    // meant for it ended the wait.
    bool WaitWhilePaused(int16_t shWorker);
    // After a skip request has been carried out: returns to the saved state; false when a
    // stop came first (the state stays 3).
    bool RestoreSavedSolveState();
    // A worker that stopped itself ends: back to run unless a stop for all threads is in force.
    void EndWorkerStop();
    // The stop command: marks the request, asks for the stop and waits, calling pump
    // (dispatching window messages) between tests, until no solve thread works on the problem.
    void StopAndWait(const std::function<void()>& pump);

    // Progress.
    void AddWorkItem(int32_t a, uint32_t b);
    void AdvanceProgress();
    // Starts a phase: clears the stop and filter flags, the progress counters and work items.
    void StartPhase();
    void RecordPositionNodeCount(const TChessboard& position, int32_t a, uint32_t b,
                                 int64_t nStartCount);
    void ClearPositionNodeCounts();
    // When the position was recorded under (heur, heurParams), adds its recorded count to
    // m_nCreditedNodes and returns true. Reads the map without a lock: it must not change
    // while searches run.
    bool AddRecordedPositionNodeCount(const TChessboard& position, uint32_t heur, uint32_t heurParams);

    // Defence moves.
    void SetMoveMark(TMove move, bool bBit);
    bool RemoveMarkedMove(TMove move);
    void PushFrontDefenceMove(TMove move);
    void ClearDefenceMoves();
    void MarkBusiestRootMove(const std::vector<TRootMoveRecord>& records);

    // Solutions: records a found first move once (safe from any thread) and applies the
    // stop rules of the option word.
    void AddSolutionMove(TMove move);
    // A copy of the solutions found so far, taken under the solutions' lock.
    std::vector<TMove> CopySolutions() const;

    // Known compositions: the root placement is a key of one of the known-composition
    // tables.
    bool IsKnownComposition() const;
    // Adds the predefined solution lines and position moves of the root placement to
    // m_EffectiveSortIndications; the number of lines read as variants. A failure is shown
    // to the user and ends the reading.
    int ApplyPredefinedSortIndications();
    int ApplyPredefinedIndications() { return ApplyPredefinedSortIndications(); }

    // Board transformations of the root position: every piece n files towards h (n -7..7,
    // negative towards a) or one rank up (n = 8) or down (n = -8), pieces pushed off the
    // board are dropped; a quarter turn clockwise; mirrored top to bottom with the colours
    // exchanged. Each re-derives the position and tells the solved-problems register.
    void ShiftBoard(int8_t n);
    void RotateBoard();
    void SwapColours();

    // Run checks and waits.
    // Warns about more than nine queens and pawns of one colour; false when the user
    // declined to go on. Without bAsk the note goes to the standard output.
    bool ConfirmQueenAndPawnCount(bool bAsk);
    uint32_t StampSolveStartTick();
    // Waits, in steps of 100 ms up to nLimitMs, while more than nBound online queries of
    // the problem are pending; true when none is pending at the end.
    bool WaitForPendingQueries(uint32_t nLimitMs, int16_t nBound);

    // Run preparation (problem_run.cpp).
    // Keeps the heuristic state of the position (taken anew unless a normal run's snapshot
    // of these squares exists, or a White-search run would replace a normal run's).
    void StoreCurrentPosition(const TChessboard& position);
    // Puts a stored heuristic state back on the position: false when nothing is stored or
    // the squares differ (the problem's safe mode and short-mate depth are set anyway).
    bool RestoreCurrentPosition(TChessboard& position);
    // Settles scheduler, solve mode, thread count and multithreading levels for a run
    // (nThreads 0: the problem's own count) and returns the root position.
    TChessboard* PrepareForSolving(uint8_t nThreads);
    // The root's search context and ply slots of a loaded problem exist only while it is
    // worked on: a solve, a generation or a shown line of moves makes them, the end of a
    // solve frees them.
    void EnsureSearchContext();
    // Frees the root's search context unless the shown position lies in its ply slots.
    void ReleaseSearchContext();
    // Rebuilds the root for the thread count (0: the physical cores, at most 255); the
    // problem's THREADS option wins. The squares and the solve-mode bits are kept.
    void SetThreadCount(uint8_t nThreads);
    // Puts the problem's heuristic options (m_mapHeuristicOptions) on the position.
    void ApplyHeuristicOptions(TChessboard& position);
    // Positions remembered as mates in the given plies, put back into the temporary
    // register after it has been emptied.
    void StorePosition(const uint8_t* pSquares, uint16_t nPlies);
    void ReinsertStoredPositionsIntoRegister(const TChessboard& position);
    // Checks White's first moves (in the order the search takes them) against the
    // expected order; the first differing expected move is marked and a stop requested.
    // With a position the moves are first passed through the heuristic move filter.
    void CompareExpectedSortWhiteMoves(const TMove* pMoves, size_t nCount, TChessboard* pPosition);
    // "ExpectedSortWhiteMoves failed: move " + the number of the first marked expected
    // move (its mark is taken off), or empty.
    std::string GetExpectedSortFailure();

private:
    int PositionOfDefenceMove(TMove move) const;
};

// Serialises AddSolutionMove for all problems.
extern platform::CriticalSection SolutionsLock;
// Serialises the heuristic snapshots of all problems.
extern platform::CriticalSection SnapshotLock;
