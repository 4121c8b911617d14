#pragma once
// The hash table of a temporary register: a power-of-two array of bucket words, each
// bucket holding the items of one hash value either in a fixed block of eight items or,
// once a ninth distinct key arrives, in a sorted growable vector. The table has no lock of
// its own: the register that owns it guards every call (shared for lookups, exclusive for
// changes); Resize and Rehash need an idle table.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include <boost/container/vector.hpp>

#include "core/move.h"

// The key of the registers: the 64 square bytes of a position (a1 first), opaque to the
// table (callers may mark extra state in them).
struct TChessboardRegisterItem {
    uint8_t m_aSquares[64];
};
static_assert(sizeof(TChessboardRegisterItem) == 64);
static_assert(std::is_trivially_copyable_v<TChessboardRegisterItem>);

// Key order: CompareRegisterKeys of the position core (eight little-endian 64-bit words
// compared from the first as signed values, a total order).
inline int CompareRegisterKeys(const TChessboardRegisterItem& a, const TChessboardRegisterItem& b) {
    return CompareRegisterKeys(static_cast<const void*>(a.m_aSquares), static_cast<const void*>(b.m_aSquares));
}

inline bool AreRegisterKeysEqual(const TChessboardRegisterItem& a, const TChessboardRegisterItem& b) {
    return std::memcmp(a.m_aSquares, b.m_aSquares, 64) == 0;
}

inline bool operator==(const TChessboardRegisterItem& a, const TChessboardRegisterItem& b) {
    return AreRegisterKeysEqual(a, b);
}

// Strict weak ordering for ordered maps keyed by positions.
struct CRegisterKeyLess {
    bool operator()(const TChessboardRegisterItem& a, const TChessboardRegisterItem& b) const {
        return CompareRegisterKeys(a, b) < 0;
    }
};

// Bucket hash: sum over the bytes of (i + 1)^2 * byte[i]; at most 22,807,200, never wraps.
inline uint32_t ComputePositionHash(const TChessboardRegisterItem& key) {
    uint32_t nSum = 0;
    for (uint32_t i = 0; i < 64; ++i) nSum += (i + 1) * (i + 1) * key.m_aSquares[i];
    return nSum;
}

// One item of the table: the key and two depth words in plies (0 = nothing known). Their
// meaning is set by the owning register. Packed to 68 bytes.
struct TRegisterTableItem {
    TChessboardRegisterItem m_Key;
    uint16_t MovesMate;
    uint16_t MovesNoMate;

    // The two depth words as one value: MovesMate low, MovesNoMate high.
    uint32_t GetDepths() const { return uint32_t(MovesMate) | (uint32_t(MovesNoMate) << 16); }
    void SetDepths(uint32_t nValue) {
        MovesMate = uint16_t(nValue);
        MovesNoMate = uint16_t(nValue >> 16);
    }
};
static_assert(sizeof(TRegisterTableItem) == 68);
static_assert(std::is_trivially_copyable_v<TRegisterTableItem>);

// Allocation of the table's memory. Every allocation of the table (nodes, sorted storage,
// bucket arrays) goes through here so that exhausted memory can be simulated: while the
// budget is not negative each allocation spends one unit, and an allocation with no unit
// left fails with bad_alloc. -1 (the default) means no limit.
extern std::atomic<int64_t> g_nRegisterAllocationBudget;
void* AllocateRegisterMemory(size_t nBytes);  // throws std::bad_alloc
void FreeRegisterMemory(void* p) noexcept;

template <class T>
struct CRegisterAllocator {
    using value_type = T;
    CRegisterAllocator() noexcept = default;
    template <class U>
    CRegisterAllocator(const CRegisterAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(AllocateRegisterMemory(n * sizeof(T))); }
    void deallocate(T* p, size_t) noexcept { FreeRegisterMemory(p); }
    template <class U>
    bool operator==(const CRegisterAllocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const CRegisterAllocator<U>&) const noexcept { return false; }
};

// A heavy bucket: items in ascending key order without duplicates. Boost.Container grows
// it to 8/5 of its capacity.
using TSortedBucket = boost::container::vector<TRegisterTableItem, CRegisterAllocator<TRegisterTableItem>>;

// A light bucket: up to eight items in insertion order.
struct TFixedBlock {
    TRegisterTableItem m_aItems[8];
    uint64_t m_nCount;
};

constexpr uint64_t kBucketAddressMask = (uint64_t(1) << 48) - 1;
constexpr uint64_t kBucketVectorForm = uint64_t(1) << 63;
constexpr uint32_t kFixedBlockItems = 8;
constexpr size_t kSortedBucketMinCapacity = 12;

inline void* GetBucketNode(uint64_t nWord) { return reinterpret_cast<void*>(nWord & kBucketAddressMask); }
inline bool IsSortedBucket(uint64_t nWord) { return (nWord & kBucketVectorForm) != 0; }
inline TFixedBlock* GetFixedBlock(uint64_t nWord) { return static_cast<TFixedBlock*>(GetBucketNode(nWord)); }
inline TSortedBucket* GetSortedBucket(uint64_t nWord) { return static_cast<TSortedBucket*>(GetBucketNode(nWord)); }

// Lookup helpers of sorted buckets (also used by readers that walk buckets directly).
TRegisterTableItem* FindItemInSortedBucket(TSortedBucket& vec, const TChessboardRegisterItem& key);
inline TRegisterTableItem* GetSortedBucketEnd(TSortedBucket& vec) { return vec.data() + vec.size(); }

// The two process-wide node pools. Each keeps freed nodes for reuse up to its limit
// (4,194,304 nodes, 524,288 on machines with less than 15 GiB of physical memory); the
// pointer list is reserved to the limit so that a push never reallocates. A one-byte spin
// flag guards the push or pop itself.
struct TRegisterNodePoolStats {
    uint64_t m_nFreeBlocks;
    uint64_t m_nFreeVectors;
    uint64_t m_nLimit;
};
TRegisterNodePoolStats GetRegisterNodePoolStats();
TFixedBlock* TakeFixedBlock();           // throws std::bad_alloc
TSortedBucket* TakeSortedBucket();       // throws std::bad_alloc
void ReturnFixedBlock(TFixedBlock* p) noexcept;
void ReturnSortedBucket(TSortedBucket* p) noexcept;
// Frees every pooled node (for tests that measure the pools from a known state).
void ReleasePooledRegisterNodes() noexcept;

struct TRegisterCombinedMap {
    uint64_t* m_pBuckets = nullptr;
    uint32_t m_nBucketCount = 0;
    uint32_t m_nRemovalCursor = 0;
    // Items that a failed rehash could not put back (the register is a cache: a lost item
    // costs time, never correctness). The owner subtracts them from its item count.
    uint64_t m_nDroppedItems = 0;

    TRegisterCombinedMap() = default;
    TRegisterCombinedMap(const TRegisterCombinedMap&) = delete;
    TRegisterCombinedMap& operator=(const TRegisterCombinedMap&) = delete;
    ~TRegisterCombinedMap();

    uint64_t& GetBucket(uint32_t nHash) { return m_pBuckets[nHash & (m_nBucketCount - 1)]; }

    // The item of the key, or null (also when no bucket array exists).
    TRegisterTableItem* FindItem(const TChessboardRegisterItem& key, uint32_t nHash) const;
    // The item of the key; a missing one is added with both depths 0 and bAdded set.
    // Null when no bucket array exists. std::bad_alloc passes on with the table unchanged.
    TRegisterTableItem* FindOrAddItem(const TChessboardRegisterItem& key, uint32_t nHash, bool& bAdded);
    // Stores the 32-bit depth value for the key, adding the item when missing; true when added.
    bool InsertOrAssign(const TChessboardRegisterItem& key, uint32_t nHash, uint32_t nDepths);
    bool InsertOrAssign(const TChessboardRegisterItem& key, uint32_t nDepths) {
        return InsertOrAssign(key, ComputePositionHash(key), nDepths);
    }
    static TRegisterTableItem* FindOrInsertInVector(TSortedBucket& vec, const TChessboardRegisterItem& key,
                                                    bool& bAdded);
    // Turns a full fixed block into a sorted vector. std::bad_alloc leaves the block as it was.
    static void ConvertToVector(uint64_t& nWord);
    // Returns the bucket's node to its pool and leaves the word with address 0, form 0.
    static void FreeBucket(uint64_t& nWord) noexcept;
    static uint32_t CountBucketItems(uint64_t nWord);

    // Resizes the bucket array to n (a power of two). With bRehash the items are kept when
    // possible; otherwise the table is emptied. Throws std::bad_alloc when no array of n
    // words can be had (the table is then left empty, without array).
    void Resize(uint32_t n, bool bRehash);
    bool Rehash(uint32_t n);
    // Empties every bucket in index order. The callback, when given, runs after every
    // 1,024 buckets with the number of items freed since its previous call.
    void ClearAll(const std::function<void(uint32_t)>& fnProgress = {});
    // Releases the bucket array after emptying it.
    void ReleaseArray() noexcept;
    // Removes the items whose MovesMate <= nMaxMate and MovesNoMate <= nMaxNoMate, one pass
    // from the removal cursor; returns the number removed.
    uint32_t RemoveDepthItems(uint16_t nMaxMate, uint16_t nMaxNoMate);

    uint64_t CountItems() const;

    // Register files: writes every item of depth class d (max of the two depths) as a
    // 68-byte record (u16 MovesMate, u16 MovesNoMate, key), to a file (a failed write
    // throws) or into a buffer of nSize bytes at offset nCount. A record is written only
    // when it fits whole; nCount rises by 68 per record; false once the limit is reached.
    bool SaveExact(FILE* pFile, uint64_t nLimit, uint64_t& nCount, int16_t d) const;
    bool SaveExact(uint8_t* pBuffer, uint64_t nSize, uint64_t& nCount, int16_t d) const;

    // Visits every item in bucket index order, then in bucket order (the save order).
    template <class F>
    void ForEachItem(F&& fn) const {
        for (uint32_t b = 0; b < m_nBucketCount; ++b) {
            uint64_t nWord = m_pBuckets[b];
            if (!GetBucketNode(nWord)) continue;
            if (IsSortedBucket(nWord)) {
                for (const TRegisterTableItem& item : *GetSortedBucket(nWord)) fn(item);
            } else {
                TFixedBlock* pBlock = GetFixedBlock(nWord);
                for (uint64_t i = 0; i < pBlock->m_nCount; ++i) fn(pBlock->m_aItems[i]);
            }
        }
    }
};
