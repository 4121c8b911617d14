#include "registers/register_table.h"

#include "platform/system_info.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

std::atomic<int64_t> g_nRegisterAllocationBudget{-1};

void* AllocateRegisterMemory(size_t nBytes) {
    if (g_nRegisterAllocationBudget.load(std::memory_order_relaxed) >= 0 &&
        g_nRegisterAllocationBudget.fetch_sub(1, std::memory_order_relaxed) <= 0) {
        g_nRegisterAllocationBudget.fetch_add(1, std::memory_order_relaxed);
        throw std::bad_alloc();
    }
    void* p = std::malloc(nBytes ? nBytes : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeRegisterMemory(void* p) noexcept { std::free(p); }

// ---------------------------------------------------------------------------------------
// Node pools

namespace {

constexpr uint64_t kPoolLimitLarge = 4194304;
constexpr uint64_t kPoolLimitSmall = 524288;
constexpr uint64_t kPoolSmallMachineBytes = 16106127360ull;  // 15 GiB

template <class TNode>
struct CNodePool {
    std::vector<TNode*> m_vFree;
    uint64_t m_nLimit = 0;
    std::atomic<uint8_t> m_bSpin{0};

    CNodePool() {
        m_nLimit = platform::GetPhysicalMemoryBytes() < kPoolSmallMachineBytes ? kPoolLimitSmall
                                                                              : kPoolLimitLarge;
        m_vFree.reserve(m_nLimit);
    }
    void Lock() {
        while (m_bSpin.exchange(1, std::memory_order_acquire) != 0) {
        }
    }
    void Unlock() { m_bSpin.store(0, std::memory_order_release); }

    TNode* Pop() {
        Lock();
        TNode* p = nullptr;
        if (!m_vFree.empty()) {
            p = m_vFree.back();
            m_vFree.pop_back();
        }
        Unlock();
        return p;
    }
    bool Push(TNode* p) {
        Lock();
        bool bKept = m_vFree.size() < m_nLimit;
        if (bKept) m_vFree.push_back(p);
        Unlock();
        return bKept;
    }
};

// The pools live until the process ends: registers in static objects may still return
// nodes while the program's statics are being destroyed.
CNodePool<TFixedBlock>& GetBlockPool() {
    static CNodePool<TFixedBlock>* pPool = new CNodePool<TFixedBlock>();
    return *pPool;
}

CNodePool<TSortedBucket>& GetVectorPool() {
    static CNodePool<TSortedBucket>* pPool = new CNodePool<TSortedBucket>();
    return *pPool;
}

void DeleteFixedBlock(TFixedBlock* p) noexcept { FreeRegisterMemory(p); }

void DeleteSortedBucket(TSortedBucket* p) noexcept {
    p->~TSortedBucket();
    FreeRegisterMemory(p);
}

}  // namespace

TFixedBlock* TakeFixedBlock() {
    if (TFixedBlock* p = GetBlockPool().Pop()) return p;
    auto* p = static_cast<TFixedBlock*>(AllocateRegisterMemory(sizeof(TFixedBlock)));
    p->m_nCount = 0;
    for (auto& item : p->m_aItems) item.SetDepths(0);
    return p;
}

TSortedBucket* TakeSortedBucket() {
    if (TSortedBucket* p = GetVectorPool().Pop()) return p;
    void* pMem = AllocateRegisterMemory(sizeof(TSortedBucket));
    return new (pMem) TSortedBucket();
}

void ReturnFixedBlock(TFixedBlock* p) noexcept {
    p->m_nCount = 0;
    if (!GetBlockPool().Push(p)) DeleteFixedBlock(p);
}

void ReturnSortedBucket(TSortedBucket* p) noexcept {
    p->clear();  // keeps the item storage for the next user
    if (!GetVectorPool().Push(p)) DeleteSortedBucket(p);
}

TRegisterNodePoolStats GetRegisterNodePoolStats() {
    TRegisterNodePoolStats stats{};
    auto& blocks = GetBlockPool();
    blocks.Lock();
    stats.m_nFreeBlocks = blocks.m_vFree.size();
    stats.m_nLimit = blocks.m_nLimit;
    blocks.Unlock();
    auto& vectors = GetVectorPool();
    vectors.Lock();
    stats.m_nFreeVectors = vectors.m_vFree.size();
    vectors.Unlock();
    return stats;
}

void ReleasePooledRegisterNodes() noexcept {
    while (TFixedBlock* p = GetBlockPool().Pop()) DeleteFixedBlock(p);
    while (TSortedBucket* p = GetVectorPool().Pop()) DeleteSortedBucket(p);
}

// ---------------------------------------------------------------------------------------
// Buckets

namespace {

TSortedBucket::iterator LowerBoundInBucket(TSortedBucket& vec, const TChessboardRegisterItem& key) {
    TRegisterTableItem* p = LowerBoundRegisterItem(vec.data(), vec.data() + vec.size(), key.m_aSquares);
    return vec.begin() + (p - vec.data());
}

inline void SetBucketNode(uint64_t& nWord, const void* p, bool bVector) {
    uint64_t nAddress = reinterpret_cast<uintptr_t>(p);
    nWord = (nWord & ~(kBucketAddressMask | kBucketVectorForm)) | (nAddress & kBucketAddressMask) |
            (bVector ? kBucketVectorForm : 0);
}

}  // namespace

TRegisterTableItem* FindItemInSortedBucket(TSortedBucket& vec, const TChessboardRegisterItem& key) {
    auto it = LowerBoundInBucket(vec, key);
    if (it != vec.end() && AreRegisterKeysEqual(it->m_Key, key)) return &*it;
    return GetSortedBucketEnd(vec);
}

TRegisterCombinedMap::~TRegisterCombinedMap() { ReleaseArray(); }

TRegisterTableItem* TRegisterCombinedMap::FindItem(const TChessboardRegisterItem& key, uint32_t nHash) const {
    if (!m_pBuckets) return nullptr;
    uint64_t nWord = m_pBuckets[nHash & (m_nBucketCount - 1)];
    if (!GetBucketNode(nWord)) return nullptr;
    if (IsSortedBucket(nWord)) {
        TSortedBucket& vec = *GetSortedBucket(nWord);
        TRegisterTableItem* p = FindItemInSortedBucket(vec, key);
        return p == GetSortedBucketEnd(vec) ? nullptr : p;
    }
    TFixedBlock* pBlock = GetFixedBlock(nWord);
    for (uint64_t i = 0; i < pBlock->m_nCount; ++i)
        if (AreRegisterKeysEqual(pBlock->m_aItems[i].m_Key, key)) return &pBlock->m_aItems[i];
    return nullptr;
}

TRegisterTableItem* TRegisterCombinedMap::FindOrInsertInVector(TSortedBucket& vec, const TChessboardRegisterItem& key,
                                                               bool& bAdded) {
    auto it = LowerBoundInBucket(vec, key);
    if (it != vec.end() && AreRegisterKeysEqual(it->m_Key, key)) {
        bAdded = false;
        return &*it;
    }
    TRegisterTableItem item;
    item.m_Key = key;
    item.SetDepths(0);
    it = vec.insert(it, item);  // strong guarantee: unchanged on bad_alloc
    bAdded = true;
    return &*it;
}

void TRegisterCombinedMap::ConvertToVector(uint64_t& nWord) {
    TFixedBlock* pBlock = GetFixedBlock(nWord);
    TSortedBucket* pVec = TakeSortedBucket();
    try {
        if (pVec->capacity() < kSortedBucketMinCapacity) pVec->reserve(kSortedBucketMinCapacity);
    } catch (...) {
        ReturnSortedBucket(pVec);
        throw;
    }
    // The reserved room holds all eight items: no allocation from here on.
    for (uint64_t i = 0; i < pBlock->m_nCount; ++i) {
        const TRegisterTableItem& item = pBlock->m_aItems[i];
        auto it = LowerBoundInBucket(*pVec, item.m_Key);
        if (it != pVec->end() && AreRegisterKeysEqual(it->m_Key, item.m_Key)) continue;
        pVec->insert(it, item);
    }
    SetBucketNode(nWord, pVec, true);
    ReturnFixedBlock(pBlock);
}

TRegisterTableItem* TRegisterCombinedMap::FindOrAddItem(const TChessboardRegisterItem& key, uint32_t nHash,
                                                        bool& bAdded) {
    bAdded = false;
    if (!m_pBuckets) return nullptr;
    uint64_t& nWord = GetBucket(nHash);
    if (IsSortedBucket(nWord)) return FindOrInsertInVector(*GetSortedBucket(nWord), key, bAdded);
    if (!GetBucketNode(nWord)) SetBucketNode(nWord, TakeFixedBlock(), false);
    TFixedBlock* pBlock = GetFixedBlock(nWord);
    for (uint64_t i = 0; i < pBlock->m_nCount; ++i)
        if (AreRegisterKeysEqual(pBlock->m_aItems[i].m_Key, key)) return &pBlock->m_aItems[i];
    if (pBlock->m_nCount < kFixedBlockItems) {
        TRegisterTableItem& item = pBlock->m_aItems[pBlock->m_nCount++];
        item.m_Key = key;
        item.SetDepths(0);
        bAdded = true;
        return &item;
    }
    ConvertToVector(nWord);
    return FindOrInsertInVector(*GetSortedBucket(nWord), key, bAdded);
}

bool TRegisterCombinedMap::InsertOrAssign(const TChessboardRegisterItem& key, uint32_t nHash, uint32_t nDepths) {
    bool bAdded = false;
    TRegisterTableItem* p = FindOrAddItem(key, nHash, bAdded);
    if (p) p->SetDepths(nDepths);
    return bAdded;
}

void TRegisterCombinedMap::FreeBucket(uint64_t& nWord) noexcept {
    void* p = GetBucketNode(nWord);
    if (p) {
        if (IsSortedBucket(nWord))
            ReturnSortedBucket(static_cast<TSortedBucket*>(p));
        else
            ReturnFixedBlock(static_cast<TFixedBlock*>(p));
    }
    nWord &= ~(kBucketAddressMask | kBucketVectorForm);
}

uint32_t TRegisterCombinedMap::CountBucketItems(uint64_t nWord) {
    if (!GetBucketNode(nWord)) return 0;
    if (IsSortedBucket(nWord)) return uint32_t(GetSortedBucket(nWord)->size());
    return uint32_t(GetFixedBlock(nWord)->m_nCount);
}

uint64_t TRegisterCombinedMap::CountItems() const {
    uint64_t n = 0;
    for (uint32_t b = 0; b < m_nBucketCount; ++b) n += CountBucketItems(m_pBuckets[b]);
    return n;
}

void TRegisterCombinedMap::ClearAll(const std::function<void(uint32_t)>& fnProgress) {
    uint32_t nFreedSincePoint = 0;
    for (uint32_t b = 0; b < m_nBucketCount; ++b) {
        nFreedSincePoint += CountBucketItems(m_pBuckets[b]);
        FreeBucket(m_pBuckets[b]);
        if ((b & 1023) == 1023 && fnProgress) {
            fnProgress(nFreedSincePoint);
            nFreedSincePoint = 0;
        }
    }
}

void TRegisterCombinedMap::ReleaseArray() noexcept {
    if (!m_pBuckets) return;
    for (uint32_t b = 0; b < m_nBucketCount; ++b) FreeBucket(m_pBuckets[b]);
    FreeRegisterMemory(m_pBuckets);
    m_pBuckets = nullptr;
    m_nBucketCount = 0;
}

namespace {

uint64_t* AllocateBucketArray(uint32_t n) {
    auto* p = static_cast<uint64_t*>(AllocateRegisterMemory(size_t(n) * sizeof(uint64_t)));
    std::memset(p, 0, size_t(n) * sizeof(uint64_t));
    return p;
}

}  // namespace

void TRegisterCombinedMap::Resize(uint32_t n, bool bRehash) {
    if (m_pBuckets && m_nBucketCount == n) {
        if (!bRehash) ClearAll();
        return;
    }
    if (m_pBuckets && bRehash && Rehash(n)) return;
    ReleaseArray();
    m_pBuckets = AllocateBucketArray(n);
    m_nBucketCount = n;
}

bool TRegisterCombinedMap::Rehash(uint32_t n) {
    uint64_t* pNew = nullptr;
    try {
        pNew = AllocateBucketArray(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    TRegisterCombinedMap target;
    target.m_pBuckets = pNew;
    target.m_nBucketCount = n;
    uint32_t b = 0;
    try {
        for (; b < m_nBucketCount; ++b) {
            uint64_t& nWord = m_pBuckets[b];
            if (!GetBucketNode(nWord)) continue;
            if (IsSortedBucket(nWord)) {
                for (const TRegisterTableItem& item : *GetSortedBucket(nWord))
                    target.InsertOrAssign(item.m_Key, item.GetDepths());
            } else {
                TFixedBlock* pBlock = GetFixedBlock(nWord);
                for (uint64_t i = 0; i < pBlock->m_nCount; ++i)
                    target.InsertOrAssign(pBlock->m_aItems[i].m_Key, pBlock->m_aItems[i].GetDepths());
            }
            FreeBucket(nWord);
        }
    } catch (const std::bad_alloc&) {
        // Put back what already moved. Buckets freed so far need nodes again: each bucket
        // of the new array is emptied before or while its items go back, so that its node
        // returns to the pool for them. When memory stays exhausted an item is dropped after
        // a few tries instead of waiting forever.
        auto putBack = [&](const TRegisterTableItem& item) {
            for (int nTry = 0;; ++nTry) {
                try {
                    InsertOrAssign(item.m_Key, item.GetDepths());
                    return;
                } catch (const std::bad_alloc&) {
                    if (nTry >= 3) {
                        ++m_nDroppedItems;
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        };
        for (uint32_t t = 0; t < target.m_nBucketCount; ++t) {
            uint64_t& nWord = target.m_pBuckets[t];
            if (!GetBucketNode(nWord)) continue;
            if (IsSortedBucket(nWord)) {
                for (const TRegisterTableItem& item : *GetSortedBucket(nWord)) putBack(item);
                FreeBucket(nWord);
            } else {
                TRegisterTableItem aItems[kFixedBlockItems];
                uint64_t nCount = GetFixedBlock(nWord)->m_nCount;
                std::copy_n(GetFixedBlock(nWord)->m_aItems, nCount, aItems);
                FreeBucket(nWord);
                for (uint64_t i = 0; i < nCount; ++i) putBack(aItems[i]);
            }
        }
        return false;  // target's destructor frees its nodes and array
    }
    FreeRegisterMemory(m_pBuckets);
    m_pBuckets = target.m_pBuckets;
    m_nBucketCount = n;
    target.m_pBuckets = nullptr;
    target.m_nBucketCount = 0;
    return true;
}

// ---------------------------------------------------------------------------------------
// Removal pass

namespace {

// Scratch storage of the removal pass: the kept items of a heavy bucket are copied here and
// the two storages are then exchanged. One per thread that runs removal passes.
thread_local TSortedBucket t_Scratch;

inline bool IsRemovable(const TRegisterTableItem& item, uint16_t nMaxMate, uint16_t nMaxNoMate) {
    return item.MovesMate <= nMaxMate && item.MovesNoMate <= nMaxNoMate;
}

uint32_t RemoveFromSortedBucket(TSortedBucket& vec, uint16_t nMaxMate, uint16_t nMaxNoMate) {
    size_t nRemovable = 0;
    for (const TRegisterTableItem& item : vec) nRemovable += IsRemovable(item, nMaxMate, nMaxNoMate);
    if (nRemovable == 0) return 0;
    size_t nOld = vec.size();
    if (nRemovable == nOld) {
        vec.clear();
        if (vec.capacity() > 32) {
            TSortedBucket empty;
            vec.swap(empty);
        }
        return uint32_t(nOld);
    }
    auto eraseInPlace = [&] {
        auto it = std::remove_if(vec.begin(), vec.end(), [&](const TRegisterTableItem& item) {
            return IsRemovable(item, nMaxMate, nMaxNoMate);
        });
        vec.erase(it, vec.end());
    };
    if (nRemovable <= 2) {
        eraseInPlace();
        return uint32_t(nRemovable);
    }
    size_t nKept = nOld - nRemovable;
    try {
        t_Scratch.clear();
        if (t_Scratch.capacity() > 16 * nKept && t_Scratch.capacity() > nKept + 32) {
            TSortedBucket empty;
            t_Scratch.swap(empty);
        }
        if (t_Scratch.capacity() < nKept)
            t_Scratch.reserve(std::min(std::max<size_t>(8, nKept * 3 / 2), vec.capacity()));
    } catch (const std::bad_alloc&) {
        eraseInPlace();
        return uint32_t(nRemovable);
    }
    for (const TRegisterTableItem& item : vec)
        if (!IsRemovable(item, nMaxMate, nMaxNoMate)) t_Scratch.push_back(item);
    vec.swap(t_Scratch);
    return uint32_t(nRemovable);
}

uint32_t RemoveFromFixedBlock(TFixedBlock& block, uint16_t nMaxMate, uint16_t nMaxNoMate) {
    uint64_t nOut = 0;
    for (uint64_t i = 0; i < block.m_nCount; ++i)
        if (!IsRemovable(block.m_aItems[i], nMaxMate, nMaxNoMate)) {
            if (nOut != i) block.m_aItems[nOut] = block.m_aItems[i];
            ++nOut;
        }
    uint32_t nRemoved = uint32_t(block.m_nCount - nOut);
    block.m_nCount = nOut;
    return nRemoved;
}

}  // namespace

uint32_t TRegisterCombinedMap::RemoveDepthItems(uint16_t nMaxMate, uint16_t nMaxNoMate) {
    if (!m_pBuckets) return 0;
    uint64_t nSum = 0;
    uint32_t b = m_nRemovalCursor & (m_nBucketCount - 1);
    for (uint32_t nVisited = 0; nVisited < m_nBucketCount; ++nVisited) {
        uint64_t nWord = m_pBuckets[b];
        if (GetBucketNode(nWord)) {
            if (IsSortedBucket(nWord))
                nSum += RemoveFromSortedBucket(*GetSortedBucket(nWord), nMaxMate, nMaxNoMate);
            else
                nSum += RemoveFromFixedBlock(*GetFixedBlock(nWord), nMaxMate, nMaxNoMate);
        }
        b = (b + 1 == m_nBucketCount) ? 0 : b + 1;
        if (nSum >= 0xFFFFFFFFull) {
            m_nRemovalCursor = b;
            return 0xFFFFFFFFu;
        }
    }
    return uint32_t(nSum);
}
