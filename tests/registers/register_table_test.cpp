#include "registers/register_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace {

TChessboardRegisterItem KeyFromWords(std::initializer_list<uint64_t> words) {
    TChessboardRegisterItem key{};
    int i = 0;
    for (uint64_t w : words) std::memcpy(key.m_aSquares + 8 * i++, &w, 8);
    return key;
}

// Keys that all fall into bucket 0 of a table of up to 64 buckets: every byte sum term is a
// multiple of 64 when byte 7 (weight 64) holds the value.
TChessboardRegisterItem CollidingKey(uint8_t nValue) {
    TChessboardRegisterItem key{};
    key.m_aSquares[7] = nValue;
    return key;
}

TChessboardRegisterItem RandomKey(std::mt19937_64& rng) {
    TChessboardRegisterItem key{};
    for (int i = 0; i < 8; ++i) {
        uint64_t w = rng();
        std::memcpy(key.m_aSquares + 8 * i, &w, 8);
    }
    return key;
}

struct CBudgetGuard {
    explicit CBudgetGuard(int64_t n) { g_nRegisterAllocationBudget = n; }
    ~CBudgetGuard() { g_nRegisterAllocationBudget = -1; }
};

}  // namespace

TEST(RegisterKey, HashWeightsAreSquaresOfThePosition) {
    TChessboardRegisterItem key{};
    EXPECT_EQ(ComputePositionHash(key), 0u);
    key.m_aSquares[0] = 1;
    EXPECT_EQ(ComputePositionHash(key), 1u);
    key.m_aSquares[63] = 2;
    EXPECT_EQ(ComputePositionHash(key), 1u + 2u * 4096u);
    std::memset(key.m_aSquares, 0xFF, 64);
    EXPECT_EQ(ComputePositionHash(key), 22807200u);
}

TEST(RegisterKey, OrderIsSignedWordByWord) {
    // Keys differing only in byte 63 are distinct; the top bit of a word makes it smaller.
    TChessboardRegisterItem a{}, b{};
    b.m_aSquares[63] = 1;
    EXPECT_LT(CompareRegisterKeys(a, b), 0);
    EXPECT_FALSE(a == b);
    TChessboardRegisterItem negative = KeyFromWords({0x8000000000000000ull});
    TChessboardRegisterItem positive = KeyFromWords({1});
    EXPECT_LT(CompareRegisterKeys(negative, positive), 0);
    // 2^62 against -2^62: the wrapped difference would say the reverse; the order must be
    // transitive, so the plain signed comparison holds.
    TChessboardRegisterItem big = KeyFromWords({uint64_t(1) << 62});
    TChessboardRegisterItem small = KeyFromWords({uint64_t(-(int64_t(1) << 62))});
    EXPECT_LT(CompareRegisterKeys(small, big), 0);
    EXPECT_GT(CompareRegisterKeys(big, small), 0);
    // The first differing word decides, whatever the later words hold.
    TChessboardRegisterItem c = KeyFromWords({5, 0xFFFFFFFFFFFFFFFFull});
    TChessboardRegisterItem d = KeyFromWords({6, 0});
    EXPECT_LT(CompareRegisterKeys(c, d), 0);
    EXPECT_EQ(CompareRegisterKeys(c, c), 0);
}

TEST(RegisterTable, EmptyTableAndEmptyBucketAnswerNone) {
    TRegisterCombinedMap map;
    TChessboardRegisterItem key = CollidingKey(3);
    EXPECT_EQ(map.FindItem(key, ComputePositionHash(key)), nullptr);
    bool bAdded = true;
    EXPECT_EQ(map.FindOrAddItem(key, ComputePositionHash(key), bAdded), nullptr);
    EXPECT_FALSE(bAdded);
    map.Resize(16, false);
    EXPECT_EQ(map.FindItem(key, ComputePositionHash(key)), nullptr);
    EXPECT_EQ(map.m_pBuckets[0], 0u);
}

TEST(RegisterTable, NinthKeyConvertsBucketToSortedVector) {
    TRegisterCombinedMap map;
    map.Resize(64, false);
    // Insertion order deliberately not sorted.
    const uint8_t values[9] = {9, 3, 7, 1, 200, 5, 2, 130, 4};
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(map.InsertOrAssign(CollidingKey(values[i]), 100 + i));
    EXPECT_FALSE(IsSortedBucket(map.m_pBuckets[0]));
    EXPECT_EQ(GetFixedBlock(map.m_pBuckets[0])->m_nCount, 8u);
    EXPECT_TRUE(map.InsertOrAssign(CollidingKey(values[8]), 108));
    ASSERT_TRUE(IsSortedBucket(map.m_pBuckets[0]));
    TSortedBucket& vec = *GetSortedBucket(map.m_pBuckets[0]);
    ASSERT_EQ(vec.size(), 9u);
    EXPECT_GE(vec.capacity(), kSortedBucketMinCapacity);
    for (size_t i = 1; i < vec.size(); ++i) EXPECT_LT(CompareRegisterKeys(vec[i - 1].m_Key, vec[i].m_Key), 0);
    // A tenth key equal to one of them only updates its depths.
    EXPECT_FALSE(map.InsertOrAssign(CollidingKey(7), 0x00050003));
    EXPECT_EQ(vec.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        TChessboardRegisterItem key = CollidingKey(values[i]);
        TRegisterTableItem* p = map.FindItem(key, ComputePositionHash(key));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDepths(), values[i] == 7 ? 0x00050003u : uint32_t(100 + i));
    }
    EXPECT_EQ(map.FindItem(CollidingKey(77), 0), nullptr);
    // Bits 48-62 of a bucket word carry nothing and survive every change.
    map.m_pBuckets[1] |= uint64_t(0x1234) << 48;
    TChessboardRegisterItem key1{};
    key1.m_aSquares[0] = 1;  // hash 1
    map.InsertOrAssign(key1, 42);
    EXPECT_EQ((map.m_pBuckets[1] >> 48) & 0x7FFF, 0x1234u);
    EXPECT_EQ(map.FindItem(key1, 1)->GetDepths(), 42u);
}

TEST(RegisterTable, ManyKeysStayFindableThroughResizes) {
    std::mt19937_64 rng(7);
    TRegisterCombinedMap map;
    map.Resize(4, false);  // tiny: buckets turn into vectors quickly
    std::map<TChessboardRegisterItem, uint32_t, CRegisterKeyLess> model;
    for (int i = 0; i < 3000; ++i) {
        TChessboardRegisterItem key = (i % 5 == 0 && !model.empty()) ? model.begin()->first : RandomKey(rng);
        // Sparse keys like real positions: most bytes 0.
        if (i % 2) for (int j = 0; j < 56; ++j) key.m_aSquares[j] &= 0x03;
        uint32_t v = uint32_t(rng());
        map.InsertOrAssign(key, v);
        model[key] = v;
    }
    auto check = [&] {
        ASSERT_EQ(map.CountItems(), model.size());
        for (auto& [key, v] : model) {
            TRegisterTableItem* p = map.FindItem(key, ComputePositionHash(key));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->GetDepths(), v);
        }
    };
    check();
    map.Resize(1024, true);
    check();
    map.Resize(2, true);
    check();
    map.Resize(2, true);  // same size with rehash: kept
    check();
    map.Resize(2, false);  // same size without rehash: emptied
    EXPECT_EQ(map.CountItems(), 0u);
}

TEST(RegisterTable, RemovalPassCountsAndKeepsTheRest) {
    TRegisterCombinedMap map;
    map.Resize(64, false);
    // Bucket 0: a sorted vector of 20 items with depths (mate, nomate) = (i, 0) for odd i
    // and (0, i) for even i; bucket 1: a fixed block.
    for (uint8_t i = 1; i <= 20; ++i) map.InsertOrAssign(CollidingKey(i), i % 2 ? i : uint32_t(i) << 16);
    TChessboardRegisterItem k1{};
    k1.m_aSquares[0] = 1;
    map.InsertOrAssign(k1, 0x00030003);
    ASSERT_TRUE(IsSortedBucket(map.m_pBuckets[0]));

    // Nothing removable: nothing happens.
    EXPECT_EQ(map.RemoveDepthItems(0, 0), 0u);
    // One or two removable items of a vector are erased in place.
    EXPECT_EQ(map.RemoveDepthItems(2, 2), 2u);  // (1,0) and (0,2)
    EXPECT_EQ(map.CountItems(), 19u);
    // Three or more: copied through the scratch storage.
    EXPECT_EQ(map.RemoveDepthItems(7, 7), 6u);  // 3..8 from the vector, plus the block item (3,3)
    EXPECT_EQ(map.CountItems(), 13u);
    for (uint8_t i = 1; i <= 20; ++i) {
        TChessboardRegisterItem key = CollidingKey(i);
        EXPECT_EQ(map.FindItem(key, ComputePositionHash(key)) != nullptr, i > 7) << int(i);
    }
    const TSortedBucket& vec = *GetSortedBucket(map.m_pBuckets[0]);
    for (size_t i = 1; i < vec.size(); ++i) EXPECT_LT(CompareRegisterKeys(vec[i - 1].m_Key, vec[i].m_Key), 0);
    EXPECT_EQ(GetFixedBlock(map.m_pBuckets[1])->m_nCount, 0u);
    // Everything removable: the vector keeps its node with count 0 and says how many it held.
    EXPECT_EQ(map.RemoveDepthItems(0xFFFF, 0xFFFF), 13u);
    EXPECT_EQ(map.CountItems(), 0u);
    EXPECT_TRUE(IsSortedBucket(map.m_pBuckets[0]));
    // Keys stay findable after being added again to the emptied vector.
    map.InsertOrAssign(CollidingKey(5), 5);
    EXPECT_NE(map.FindItem(CollidingKey(5), ComputePositionHash(CollidingKey(5))), nullptr);
}

TEST(RegisterTable, RemovalOnlyTakesItemsWithBothDepthsAtOrBelowTheBounds) {
    struct TCase {
        uint16_t mate, nomate, maxMate, maxNoMate;
        bool removed;
    };
    const TCase cases[] = {
        {0, 0, 0, 0, true},   {5, 0, 5, 5, true},  {7, 0, 5, 5, false}, {0, 5, 5, 3, false},
        {0, 3, 5, 3, true},   {5, 3, 4, 9, false}, {1, 1, 1, 1, true},  {0xFFFF, 0, 0xFFFF, 0, true},
    };
    for (const TCase& c : cases) {
        TRegisterCombinedMap map;
        map.Resize(8, false);
        map.InsertOrAssign(CollidingKey(1), uint32_t(c.mate) | uint32_t(c.nomate) << 16);
        EXPECT_EQ(map.RemoveDepthItems(c.maxMate, c.maxNoMate), c.removed ? 1u : 0u)
            << c.mate << "/" << c.nomate << " bounds " << c.maxMate << "/" << c.maxNoMate;
    }
}

TEST(RegisterTable, FailedAllocationLeavesTheTableIntact) {
    TRegisterCombinedMap map;
    map.Resize(64, false);
    ReleasePooledRegisterNodes();
    for (uint8_t i = 1; i <= 8; ++i) map.InsertOrAssign(CollidingKey(i), i);
    {
        CBudgetGuard budget(0);  // the conversion to a vector cannot get memory
        EXPECT_THROW(map.InsertOrAssign(CollidingKey(9), 9), std::bad_alloc);
    }
    EXPECT_FALSE(IsSortedBucket(map.m_pBuckets[0]));
    EXPECT_EQ(map.CountItems(), 8u);
    for (uint8_t i = 1; i <= 8; ++i) EXPECT_NE(map.FindItem(CollidingKey(i), ComputePositionHash(CollidingKey(i))), nullptr);
    map.InsertOrAssign(CollidingKey(9), 9);
    EXPECT_EQ(map.CountItems(), 9u);
}

TEST(RegisterTable, FailedRehashPutsItemsBack) {
    std::mt19937_64 rng(3);
    TRegisterCombinedMap map;
    map.Resize(16, false);  // heavy buckets: sorted vectors
    std::vector<TChessboardRegisterItem> keys;
    for (int i = 0; i < 500; ++i) {
        keys.push_back(RandomKey(rng));
        map.InsertOrAssign(keys.back(), i + 1);
    }
    ReleasePooledRegisterNodes();
    {
        // Enough for the new array and some blocks, far from the hundreds it needs.
        CBudgetGuard budget(40);
        EXPECT_FALSE(map.Rehash(1024));
    }
    EXPECT_EQ(map.m_nBucketCount, 16u);
    // Every item went back (the nodes of the new array are reused for them); none is
    // duplicated or changed.
    EXPECT_EQ(map.m_nDroppedItems, 0u);
    EXPECT_EQ(map.CountItems() + map.m_nDroppedItems, 500u);
    for (size_t i = 0; i < keys.size(); ++i) {
        TRegisterTableItem* p = map.FindItem(keys[i], ComputePositionHash(keys[i]));
        if (p) {
            EXPECT_EQ(p->GetDepths(), i + 1);
        }
    }
    {
        CBudgetGuard budget(0);  // not even the array: the rehash refuses at once
        EXPECT_FALSE(map.Rehash(1024));
    }
    EXPECT_EQ(map.CountItems() + map.m_nDroppedItems, 500u);
    // A resize whose rehash fails empties the table; with no memory left even for the new
    // array it ends without one and says so.
    {
        CBudgetGuard budget(40);
        EXPECT_THROW(map.Resize(1024, true), std::bad_alloc);
    }
    EXPECT_EQ(map.m_nBucketCount, 0u);
    EXPECT_EQ(map.FindItem(keys[0], ComputePositionHash(keys[0])), nullptr);
    map.Resize(1024, true);
    EXPECT_EQ(map.m_nBucketCount, 1024u);
    EXPECT_EQ(map.CountItems(), 0u);
}

TEST(RegisterTable, PoolsRecycleNodes) {
    ReleasePooledRegisterNodes();
    TRegisterNodePoolStats stats = GetRegisterNodePoolStats();
    EXPECT_EQ(stats.m_nFreeBlocks, 0u);
    EXPECT_TRUE(stats.m_nLimit == 4194304u || stats.m_nLimit == 524288u);
    {
        TRegisterCombinedMap map;
        map.Resize(64, false);
        for (uint8_t i = 1; i <= 12; ++i) map.InsertOrAssign(CollidingKey(i), i);  // bucket 0: vector
        TChessboardRegisterItem k1{};
        k1.m_aSquares[0] = 1;
        map.InsertOrAssign(k1, 1);  // bucket 1: block
        map.ClearAll();
        stats = GetRegisterNodePoolStats();
        EXPECT_EQ(stats.m_nFreeBlocks, 1u);
        EXPECT_EQ(stats.m_nFreeVectors, 1u);
        // A pooled block comes back empty; a pooled vector keeps its storage.
        map.InsertOrAssign(k1, 2);
        EXPECT_EQ(GetFixedBlock(map.m_pBuckets[1])->m_nCount, 1u);
        TSortedBucket* pVec = TakeSortedBucket();
        EXPECT_EQ(pVec->size(), 0u);
        EXPECT_GE(pVec->capacity(), 12u);
        ReturnSortedBucket(pVec);
    }
    ReleasePooledRegisterNodes();
}

TEST(RegisterTable, ForEachItemVisitsInBucketThenBucketOrder) {
    TRegisterCombinedMap map;
    map.Resize(64, false);
    TChessboardRegisterItem k1{};
    k1.m_aSquares[0] = 1;
    map.InsertOrAssign(k1, 1);
    map.InsertOrAssign(CollidingKey(5), 2);
    map.InsertOrAssign(CollidingKey(4), 3);
    std::vector<uint32_t> seen;
    map.ForEachItem([&](const TRegisterTableItem& item) { seen.push_back(item.GetDepths()); });
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 3, 1}));
}
