// The register cache: owns every loaded TGlobalRegister, loads a type's register on
// demand, counts its users, remembers types without data, and evicts the least recently
// used registers when the memory budget for precalculated data (PrecalcLimitBytes) is
// short. There is one cache; the main routine creates it and publishes it with
// SetGlobalRegisterCache, and every lookup of precalculated data goes through it.
//
// Locks, always taken in this order: the load lock before the pending and usage locks;
// the map lock before the usage and pending locks; the usage lock before the pending lock.
// A load itself runs without any cache lock apart from its short budget checks.
#pragma once

#include "platform/sync.h"
#include "registers/global/global_register.h"
#include "registers/global/global_register_lookup.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

struct TChessboard;
struct CSquareSet;

class TGlobalRegisterCache {
public:
    struct TUsage {
        std::int32_t m_nUsers = 0;
        std::uint64_t m_nLastUse = 0;  // tick count in milliseconds of the last release
    };
    // One loaded register as the statistics and the eviction see it.
    struct TRegisterInfo {
        std::int64_t m_nMemory = 0;  // -1 for a type without data
        std::int32_t m_nUsers = 0;
        std::uint64_t m_nLastUse = 0;
        TGlobalRegister* m_pRegister = nullptr;
    };

    TGlobalRegisterCache();
    ~TGlobalRegisterCache();
    TGlobalRegisterCache(const TGlobalRegisterCache&) = delete;
    TGlobalRegisterCache& operator=(const TGlobalRegisterCache&) = delete;

    // Counts one more user of a register that has a usage entry (always true, uncounted,
    // during a generation).
    bool AcquireRegister(TGlobalRegister* pRegister);
    bool IsGenerating() const { return m_nGenerationCounter.load() != 0; }
    void MarkGenerationTarget(const std::string& sTypeName, bool bOn);
    // Waits until the register has no users (not during a generation unless forced),
    // removes it from the cache and deletes it.
    void DestroyRegister(TGlobalRegister* pRegister, bool bForce);
    // Unloads the registers without users (bOnlyWithoutUsers), or all and forgets every
    // type (also the types without data).
    void UnloadRegisters(bool bOnlyWithoutUsers);
    // Forgets the type of the position (its register or its "no data" mark).
    void DropRegisterForPosition(const TChessboard& position);
    // Memory held by the loaded registers plus the pending loads of other types. The
    // caller holds the map lock and the pending lock.
    std::uint64_t GetMemoryInUse(std::uint64_t nExceptTypeCode) const;
    // Type name -> figures of every entry of the map.
    void GetStatistics(std::map<std::string, TRegisterInfo>& statistics);
    // Last use -> (register -> figures) of every loaded register.
    void CollectEvictionCandidates(std::map<std::uint64_t, std::map<TGlobalRegister*, TRegisterInfo>>& candidates);
    // The common body of the lookups; bBoardGate applies the plies-and-material gate of
    // GetGlobalRegisterForBoard before a load.
    // A custom code (low bit set) needs the fixed squares of its type for a load.
    TGlobalRegister* LookUp(const TChessboard& position, std::uint64_t nTypeCode, bool bBoardGate,
                            const CSquareSet* pFixedSquares = nullptr);

    // Type code -> register; null marks a type whose load failed.
    std::map<std::uint64_t, TGlobalRegister*> m_mapRegisters;
    std::atomic<std::uint8_t> m_nGenerationCounter{0};
    std::map<std::string, int> m_mapGenerationTargets;
    std::map<TGlobalRegister*, TUsage> m_mapUsage;
    mutable platform::CriticalSection m_usageLock{4000};
    mutable platform::CriticalSection m_mapLock{4000};

    // Counters of the loader's work, for the status tools and the tests.
    std::atomic<std::uint64_t> m_nLoadsStarted{0};
    std::atomic<std::uint64_t> m_nEvictions{0};
};

// The published cache; null before the main routine creates one (lookups then find nothing).
TGlobalRegisterCache* GetGlobalRegisterCache();
void SetGlobalRegisterCache(TGlobalRegisterCache* pCache);

// The process-wide companions of the cache.
platform::CriticalSection& GetGlobalRegisterLoadLock();
platform::CriticalSection& GetGlobalRegisterPendingLock();
platform::CriticalSection& GetGlobalRegisterTargetsLock();
// Number of type codes being loaded now.
std::size_t GetPendingGlobalRegisterLoads();
// Records the size a pending load of the type will need (pending lock held by the caller).
void SetPendingGlobalRegisterSize(std::uint64_t nTypeCode, std::uint64_t nSize);

// Lookups (GetGlobalRegisterForBoard, GetGlobalRegisterForPosition and the release
// MarkGlobalRegisterUsed are declared in global_register_lookup.h). Each returns the
// register of the position's type with one user counted for the caller, loading it when
// needed, or null; the caller releases a register with MarkGlobalRegisterUsed (or through
// a CGlobalRegisterHandle); during a generation nothing is counted unless forced. The
// first argument is not read. This one takes the plain type of the material only.
TGlobalRegister* GetGlobalRegisterForPlainType(const void* pIgnored, const TChessboard& position);

// Holds one use of a register and releases it when it goes.
class CGlobalRegisterHandle {
public:
    CGlobalRegisterHandle() = default;
    explicit CGlobalRegisterHandle(TGlobalRegister* pRegister) : m_pRegister(pRegister) {}
    ~CGlobalRegisterHandle();
    CGlobalRegisterHandle(const CGlobalRegisterHandle&) = delete;
    CGlobalRegisterHandle& operator=(const CGlobalRegisterHandle&) = delete;
    TGlobalRegister* Get() const { return m_pRegister; }
    explicit operator bool() const { return m_pRegister != nullptr; }

    TGlobalRegister* m_pRegister = nullptr;
};
void ReleaseGlobalRegisterHandle(CGlobalRegisterHandle& handle);

// Makes room for nSize bytes in the budget for precalculated data, evicting registers
// without users, least recently used first; false when the room cannot be made.
bool EnsureGlobalRegisterMemory(const void* pIgnored, std::uint64_t nSize, std::uint64_t nTypeCode);
// Memory held by the loaded registers and every pending load (status line).
std::uint64_t GetGlobalRegisterMemoryInUse();
// The same without the pending load of the given type; the caller holds the map lock and
// the pending lock.
std::uint64_t GetGlobalRegisterMemoryInUseExcept(const TGlobalRegisterCache& cache, std::uint64_t nTypeCode);

// The budget check of a load that wants nSize bytes in memory (the load's memory route):
// records nSize as the type's pending size and tells whether it fits, counting the
// process working set when the budget looks short.
bool IsPrecalcMemoryAvailable(std::uint64_t nSize, std::uint64_t nTypeCode);
