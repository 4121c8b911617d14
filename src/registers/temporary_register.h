#pragma once
// The registers of solved positions.
//
// TChessboardRegister<bool>: an ordered per-depth map of positions (the solved-positions
// database of a problem), the register lock, the item counters and the memory budget.
// TTemporaryChessboardRegister<0>: adds the hash table that the search probes and fills at
// almost every node. TTemporaryChessboardRegister<1>: the same layout for the sub-registers
// of the aggregated register (results valid only under one state of the special
// heuristics). TAggregatedTemporaryChessboardRegister: the temporary register of a problem.
//
// Lock order: the sub-register insert section, then the register lock, then a table lock.
// The clean-up critical section is taken before any of the register's locks. No lock is
// held while the register calls out (message boxes, clean-up from an insert).
//
// Lookup codes (one byte): 0 no mate, 1 mate, 2 mate known only in more plies than asked,
// 254 unknown, 255 doubtful (only a sub-register knows: no mate under this heuristic state).
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/locks.h"
#include "core/move.h"
#include "platform/sync.h"
#include "registers/register_table.h"

struct TChessboard;
struct TRegisterLoadStatistics;
class TChessProblem;
class TAggregatedTemporaryChessboardRegister;

inline constexpr uint8_t REGISTER_NO_MATE = 0;
inline constexpr uint8_t REGISTER_MATE = 1;
inline constexpr uint8_t REGISTER_LONGER_MATE = 2;
inline constexpr uint8_t REGISTER_UNKNOWN = 254;
inline constexpr uint8_t REGISTER_DOUBTFUL = 255;

inline constexpr uint16_t kSubproblemInfoConstant = 986;

// The value stored for a position in the depth map.
template <class TFlag>
struct TSubproblemRegisterInfo {
    uint16_t m_nPlies = 0;
    uint16_t m_nConstant = kSubproblemInfoConstant;
    uint32_t m_nExtra = 0;  // first move of the stored solution, 0 when none was given
    TFlag m_bFlag{};
    uint8_t m_aReserved[3] = {0, 0, 0};
};
static_assert(sizeof(TSubproblemRegisterInfo<bool>) == 12);

// One stored outcome of a whole problem (date, time, solving time, constant).
struct TSolvedProblemOutcome {
    uint32_t m_nDate = 0;          // year * 10,000 + month * 100 + day, local time
    uint32_t m_nTime = 0;          // hour * 10,000 + minute * 100 + second
    uint32_t m_nSolvingMs = 0;
    uint32_t m_nConstant = kSubproblemInfoConstant;
};

// The stored outcome of the whole problem (48 bytes on disk).
struct TSolvedProblemSummary {
    int16_t m_shPlies = 0;
    uint8_t m_bNoSolution = 0;
    uint8_t m_bSolved = 0;
    TSolvedProblemOutcome m_NoSolution;
    uint32_t m_nKeyMoveFlag = 0;
    uint8_t m_aKeyMove[3] = {0, 0, 0};  // from, to, kind
    uint8_t m_chReserved = 0;
    TSolvedProblemOutcome m_Solved;
    int32_t m_nSolutionMoves = 0;
};
static_assert(sizeof(TSolvedProblemSummary) == 48);

// The heuristic key of a position: (HeurParams << 32) | Heur.
inline int64_t MakeHeuristicKey(uint32_t nHeur, uint32_t nHeurParams) {
    return int64_t((uint64_t(nHeurParams) << 32) | nHeur);
}

template <class TFlag>
class TChessboardRegister {
public:
    using TInfo = TSubproblemRegisterInfo<TFlag>;
    using TPositionMap = std::map<TChessboardRegisterItem, TInfo, CRegisterKeyLess>;
    using TDepthMap = std::map<uint16_t, TPositionMap>;

    TChessboardRegister();
    virtual ~TChessboardRegister() = default;
    TChessboardRegister(const TChessboardRegister&) = delete;
    TChessboardRegister& operator=(const TChessboardRegister&) = delete;

    // Slot 0: items of the register; slot 1: the secondary count; slot 2: removal of
    // doubtful results nobody uses (nothing here).
    virtual uint32_t GetItemCount() const { return m_nItemCount.load(std::memory_order_relaxed); }
    virtual uint32_t GetSecondaryCount() const { return m_nSecondaryCount.load(std::memory_order_relaxed); }
    virtual uint32_t RemoveDoubtfulFromAll() { return 0; }

    // Memory limit = min(physical memory, TempRegLimitMB MB); usable = 73 % of it;
    // item capacity = usable / 96 bytes.
    void ComputeMemoryLimits();

    // Depth-map inserts: Insert for odd plies (White to move), InsertDefence for even plies.
    // Throw a narrow text when the new result contradicts a stored one.
    void Insert(uint16_t nPlies, const TChessboardRegisterItem& key, bool bThereIsMate,
                const uint32_t* pExtra = nullptr, bool bSave = false);
    void InsertDefence(uint16_t nPlies, const TChessboardRegisterItem& key, bool bThereIsMate,
                       const uint32_t* pExtra = nullptr, bool bSave = false);
    // Depth-map lookups: 0, 1 or 254.
    uint8_t Find(uint16_t nPlies, const TChessboardRegisterItem& key) const;
    uint8_t FindSubproblem(uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t* pExtra = nullptr) const;

    // Empties the depth map, the summary's outcome flags and the solution; counts to 0;
    // results for 3 plies or fewer are accepted again. Returns the old item count.
    uint32_t Clear();

    // --- The solved-positions database of a problem (files under "SolvedProblemsDB",
    // named after the position's identifier; nothing is read or written with m_bNoFiles).
    // Stores a new problem position: the depth map and the summary start empty; with a
    // problem, the problem is told to read the files later (m_bSolvedFilesPending),
    // without one they are read at once.
    void SetProblemPosition(const TChessboard& position, TChessProblem* pProblem);
    // The depth-map file (".cspdb", 76-byte records). Writing stops after 13,797 records
    // (the size the format allows) and then returns false. Reading refuses a damaged file
    // (cut, longer than the format allows, or with records that contradict each other):
    // false, and the register stays as it was.
    bool ReadDatabaseFile();
    bool WriteDatabaseFile();
    // The summary file (".cpdb": the 48-byte summary record and the solution moves).
    bool ReadSummaryFile();
    bool WriteSummaryFile();
    // Stores the outcome of a run for the first solution (no solution within nPlies, or
    // the key move found), respectively of a run for all solutions, and writes the file.
    void RecordNoSolution(int16_t nPlies, const TMove* pKeyMove, uint32_t nSolvingMs);
    void RecordSolution(const CMoveVector& moves, int16_t nPlies, uint32_t nSolvingMs);
    // nPlies with bit 15 set asks only whether the outcome is stored at all.
    bool HasSolutionFor(int16_t nPlies) const;
    bool HasNoSolutionFor(int16_t nPlies) const;
    TSolvedProblemSummary GetSummary() const { return m_Summary; }
    // "1. <move>" for each solution move (with line feeds when bLines, after a first one),
    // appended to sText, or printed to the console when pText is null.
    void PrintSolutionMoves(std::string* pText, bool bLines, const uint8_t* pSquares) const;

    // The register log (aggregated registers only; others log to their owner's, or not).
    void WriteRegisterLog(const char* szText, int nParam1, int nParam2);

    // The aggregated register that runs the clean-up for this one: the owner of a
    // sub-register, the register itself when it is aggregated, else null.
    TAggregatedTemporaryChessboardRegister* GetCleanupRegister();

    TDepthMap m_mapDepths;
    TChessboardRegisterItem m_ProblemPosition{};
    uint8_t m_bPruneRedundant = 1;
    uint8_t m_bNoFiles = 0;
    std::atomic<uint8_t> m_bKeepThreeMovers{1};
    TSolvedProblemSummary m_Summary;
    CMoveVector m_SolutionMoves;
    std::string m_sDatabasePath;
    std::string m_sSummaryPath;
    std::atomic<uint32_t> m_nItemCount{0};
    std::atomic<uint32_t> m_nSecondaryCount{0};
    mutable CRwSpinLock m_RegisterLock{};
    std::atomic<uint64_t> m_nMemoryLimit{0};
    std::atomic<uint64_t> m_nUsableMemory{0};
    std::atomic<uint32_t> m_nItemCapacity{0};
    TAggregatedTemporaryChessboardRegister* m_pOwner = nullptr;
    // Set by the aggregated register's constructor.
    bool m_bAggregated = false;
    // Stores lost because the register stayed full or memory ran out.
    std::atomic<uint64_t> m_nDroppedStores{0};

protected:
    // True when the register has room for one more item, after one clean-up when it was
    // full.
    bool HasRoomAfterCleanup();
    // Counts a lost store; one lost because memory ran out is logged and starts a clean-up.
    void NoteLostStore(bool bOutOfMemory);

private:
    template <bool bDefence>
    void InsertIntoDepthMap(uint16_t nPlies, const TChessboardRegisterItem& key, bool bThereIsMate,
                            const uint32_t* pExtra, bool bSave);
};

// Defined with the solved-positions database files.
template <>
bool TChessboardRegister<bool>::WriteDatabaseFile();
template <>
bool TChessboardRegister<bool>::ReadDatabaseFile();
template <>
bool TChessboardRegister<bool>::ReadSummaryFile();
template <>
bool TChessboardRegister<bool>::WriteSummaryFile();
template <>
void TChessboardRegister<bool>::SetProblemPosition(const TChessboard& position, TChessProblem* pProblem);
template <>
void TChessboardRegister<bool>::RecordNoSolution(int16_t nPlies, const TMove* pKeyMove, uint32_t nSolvingMs);
template <>
void TChessboardRegister<bool>::RecordSolution(const CMoveVector& moves, int16_t nPlies, uint32_t nSolvingMs);
template <>
bool TChessboardRegister<bool>::HasSolutionFor(int16_t nPlies) const;
template <>
bool TChessboardRegister<bool>::HasNoSolutionFor(int16_t nPlies) const;
template <>
void TChessboardRegister<bool>::PrintSolutionMoves(std::string* pText, bool bLines, const uint8_t* pSquares) const;

extern template class TChessboardRegister<bool>;

template <int N>
class TTemporaryChessboardRegister : public TChessboardRegister<bool> {
public:
    static_assert(N == 0 || N == 1);
    using TBase = TChessboardRegister<bool>;

    TTemporaryChessboardRegister() { m_bNoFiles = 1; }
    ~TTemporaryChessboardRegister() override = default;

    uint32_t GetItemCount() const override { return m_nTableItemCount.load(std::memory_order_relaxed); }

    // --- The own table of a temporary register (N = 0): least mate, greatest no-mate.
    using TBase::Find;
    // The search's store of a result for the position's 64 squares.
    void Insert(uint16_t nPlies, const TChessboard* pPosition, bool bThereIsMate)
        requires(N == 0);
    // The same for a bare key; a contradiction is always resolved in favour of the mate.
    void InsertKey(uint16_t nPlies, const TChessboardRegisterItem& key, bool bThereIsMate)
        requires(N == 0);
    uint8_t Find(uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHash) const
        requires(N == 0);
    uint8_t FindWithLongerMates(uint16_t nPlies, uint16_t nMinPlies, const TChessboardRegisterItem& key,
                                uint32_t nHash) const
        requires(N == 0);

    // --- A sub-register (N = 1): greatest depth with and without the mate flag.
    // Returns false when memory ran out (the result is then lost).
    bool Insert(uint16_t nPlies, const TChessboardRegisterItem& key, bool bThereIsMate)
        requires(N == 1);
    uint8_t FindNoMate(uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHash) const
        requires(N == 1);
    uint8_t FindAtLeast(uint16_t nPlies, uint16_t nMinPlies, const TChessboardRegisterItem& key,
                        uint32_t nHash) const
        requires(N == 1);

    // Empties the table in index order (the bucket array stays with bKeepArray), then the
    // base. At the progress points, unless quiet, the freed items are subtracted from the
    // table item count and from *pOutsideCounter. Returns the number of table items freed.
    uint32_t Clear(bool bKeepArray, std::atomic<uint32_t>* pOutsideCounter, bool bQuiet);
    using TBase::Clear;
    // Resizes the table (no lock: only while nobody uses the register) and recounts it.
    void ResizeTable(uint32_t nBuckets, bool bRehash);
    // Removes the items whose depths are at or below the bounds, under the table lock.
    uint32_t RemoveTableDepthItems(uint16_t nMaxMate, uint16_t nMaxNoMate);

    TRegisterCombinedMap m_Table;
    std::atomic<uint32_t> m_nTableItemCount{0};
    mutable CRwSpinLock m_TableLock{};

protected:
    enum class EStoreResult { Stored, Dropped, OutOfMemory };
    // One store into the table under the exclusive table lock. bMayAdd false: only an
    // existing item is updated. The own table (N = 0) keeps the least mate and the greatest
    // no-mate with the coherence step (none when bAdjust is false); a sub-register keeps
    // both maxima. pAfter, when given, receives the item's depths after the store.
    EStoreResult StoreDepth(uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHash, bool bThereIsMate,
                            bool bMayAdd, bool bAdjust, uint32_t* pAfter);

private:
    // The own table's answer for a depth, with longer mates known from nMinPlies on
    // (UINT16_MAX: none); written for every N so that the explicit instantiation of the
    // sub-register never needs the constrained lookups.
    uint8_t FindInOwnTable(uint16_t nPlies, uint16_t nMinPlies, const TChessboardRegisterItem& key,
                           uint32_t nHash) const;
};

extern template class TTemporaryChessboardRegister<0>;
extern template class TTemporaryChessboardRegister<1>;

class TAggregatedTemporaryChessboardRegister : public TTemporaryChessboardRegister<0> {
public:
    using TSubregister = TTemporaryChessboardRegister<1>;
    using TSubregisterMap = std::map<int64_t, std::unique_ptr<TSubregister>>;

    explicit TAggregatedTemporaryChessboardRegister(TChessProblem* pProblem = nullptr);
    ~TAggregatedTemporaryChessboardRegister() override;

    // Depth map + sub-registers + own table.
    uint32_t GetItemCount() const override;
    uint32_t GetSecondaryCount() const override { return m_nSubregisterItemTotal.load(std::memory_order_relaxed); }
    // Empties the sub-registers of every heuristic key whose use count is 0.
    uint32_t RemoveDoubtfulFromAll() override;

    // Sets the bucket count of the own table and of every sub-register (and of the
    // sub-registers made later). Only while no search runs on the register. Throws
    // ChessException "Out of memory." when no bucket array can be had.
    void Resize(uint32_t nBuckets, bool bRehash);
    // what >= 0: the own table (keeping its array when what > 0); what <= 0: every
    // sub-register is destroyed. The use counts stay.
    void Clear(int8_t chWhat, bool bQuiet);

    using TTemporaryChessboardRegister<0>::Find;
    using TTemporaryChessboardRegister<0>::Insert;
    uint8_t Find(uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHeur, uint32_t nHeurParams) const;
    uint8_t FindWithLongerMates(uint16_t nPlies, uint16_t nMinPlies, const TChessboardRegisterItem& key,
                                uint32_t nHeur, uint32_t nHeurParams) const;
    uint8_t FindInSubregister(uint16_t nPlies, uint16_t nMinPlies, const TChessboardRegisterItem& key,
                              uint32_t nHeur, uint32_t nHeurParams) const;
    // The least depth (in steps of 2 below nPlies) at which a mate is still known, or the
    // first answer as a signed value when it is no mate (0, -1 doubtful, -2 unknown).
    int16_t FindLeastMateDepth(uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHeur,
                               uint32_t nHeurParams) const;

    void InsertIntoSubregister(uint16_t nPlies, const TChessboardRegisterItem& key, uint32_t nHeur,
                               uint32_t nHeurParams, bool bNoMate);
    void AddSubproblemUse(uint32_t nHeur, uint32_t nHeurParams);
    uint32_t RemoveDoubtful(uint32_t nHeur, uint32_t nHeurParams);
    // Items of depth n and below (sub-registers: mate n, no mate n - 2) go.
    uint32_t RemoveNMovers(uint16_t n);

    // Frees room when the register is full; carries the periodic autosave.
    void EmptySomeDataWhenRegisterFull(bool bLight);

    // Exchanges the whole content of two registers (not their locks and sections).
    // Both must be idle.
    void Swap(TAggregatedTemporaryChessboardRegister& other);
    // Exchanges the tables, the sub-registers and the use counts only. Both must be idle.
    void SwapTables(TAggregatedTemporaryChessboardRegister& other);

    // Appends the two lines of a register log message (when the setting asks for it).
    void AppendRegisterLog(const char* szText, int nParam1, int nParam2);

    // Register files (the writers and loaders live with the file code). SaveExact writes
    // the class d of the own table and then of every sub-register in key order, each after
    // its 12-byte table header; false once the byte limit is reached.
    bool SaveExact(FILE* pFile, uint64_t nLimit, uint64_t& nCount, int16_t d) const;
    bool SaveExact(uint8_t* pBuffer, uint64_t nSize, uint64_t& nCount, int16_t d) const;
    // Loads a register file (plain or compressed) after resizing the tables to nBuckets.
    // False when a record holds an impossible position; throws ChessException with the
    // message for an empty, unreadable, cut or undecodable file, in which case nothing of
    // the file has been stored. LoadWithLog also dumps the decoded stream and logs every
    // record.
    bool Load(FILE* pFile, uint32_t nBuckets, uint64_t nFileLength, TRegisterLoadStatistics* pStats = nullptr);
    bool LoadWithLog(FILE* pFile, uint32_t nBuckets, uint64_t nFileLength,
                     TRegisterLoadStatistics* pStats = nullptr);

    TSubregisterMap m_mapSubregisters;
    std::atomic<uint32_t> m_nSubregisterItemTotal{0};
    std::map<int64_t, int32_t> m_mapUseCounts;
    platform::CriticalSection m_LogSection;
    platform::CriticalSection m_SubregisterInsertSection;
    std::atomic<uint64_t> m_nLastCleanupTick{0};
    TChessProblem* m_pProblem = nullptr;
    uint32_t m_nBucketCountSetting = 0;

private:
    bool LoadRegisterStream(FILE* pFile, uint32_t nBuckets, uint64_t nFileLength, TRegisterLoadStatistics* pStats,
                            bool bLog);
    void EmptySubregister(TSubregister& sub);
    void AutoSave();
};

// Serialises every clean-up (and the autosave inside it) of every register.
platform::CriticalSection& GetRegisterCleanupSection();
// The highest depth at which the last clean-up removed items; 0 at start-up, set to 0
// when an engine run starts and when the register memory ratio changes.
extern std::atomic<int16_t> g_shLastRemovedLevel;
// Item count of the temporary register of the problem being solved, as the last progress
// report of the engine run found it; the progress texts show the register's memory from it.
extern std::atomic<uint32_t> g_nShownRegisterItems;
