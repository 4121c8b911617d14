#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "core/move.h"

TEST(Move, IdentityIgnoresScoreAndMarks) {
    TMove a{12, 28, 0, 5};
    EXPECT_EQ(a, (TMove{12, 28, 0xE0, 200}));
    EXPECT_NE(a, (TMove{12, 20, 0, 5}));
    // The four promotions on one square pair are four moves.
    TMove q{52, 60, 12, 0}, r{52, 60, 8, 0}, b{52, 60, 4, 0}, n{52, 60, 16, 0};
    EXPECT_NE(q, r);
    EXPECT_NE(b, n);
    EXPECT_NE(q, n);
    EXPECT_EQ(q, (TMove{52, 60, 12 | 0x80, 0}));
    EXPECT_EQ(TMove::FromUint32(q.AsUint32()).kind, 12);
    EXPECT_EQ(q.AsUint32() & 0xFF, 52u);
}

TEST(Move, ScoreComparators) {
    TMove list[2] = {{0, 1, 0, 0x80}, {0, 2, 0, 0x7F}};
    std::qsort(list, 2, sizeof(TMove), CompareMoveScoreUnsigned);
    EXPECT_EQ(list[0].score, 0x7F);
    std::qsort(list, 2, sizeof(TMove), CompareMoveScoreSigned);
    EXPECT_EQ(list[0].score, 0x80);
}

TEST(Move, MoveVectorUniqueMode) {
    CMoveVector v;
    v.AddMove({1, 2, 0, 0});
    v.AddMove({1, 2, 0, 9});
    EXPECT_EQ(v.size(), 2u);
    CMoveVector u;
    u.m_bUnique = true;
    u.AddMove({1, 2, 0, 0});
    u.AddMove({1, 2, 0x20, 9});
    u.AddMove({1, 2, 4, 0});
    EXPECT_EQ(u.size(), 2u);
    EXPECT_TRUE(u.Contains(1, 2, 0x84));
    EXPECT_FALSE(u.Contains(1, 2, 8));
    CMoveVector copy;
    copy = u;
    EXPECT_TRUE(copy.m_bUnique);
    EXPECT_EQ(copy.size(), 2u);
    copy.Clear();
    EXPECT_FALSE(copy.m_bUnique);
    EXPECT_TRUE(copy.empty());

    CMoveRecordVector records;
    records.m_bUnique = true;
    AddMoveRecordUnique(records, {{1, 2, 0, 0}, "a1-c1"});
    AddMoveRecordUnique(records, {{1, 2, 0, 3}, "again"});
    ASSERT_EQ(records.m_vRecords.size(), 1u);
    EXPECT_STREQ(records.m_vRecords[0].GetText(), "a1-c1");
}

static CSmallSquareSet SmallSet(std::initializer_list<uint8_t> squares) {
    CSmallSquareSet s;
    for (uint8_t q : squares) s.Insert(q);
    return s;
}

TEST(Move, SmallSquareSet) {
    CSmallSquareSet empty;
    CSmallSquareSet other = SmallSet({5, 3, 9});
    EXPECT_TRUE(empty.Merge(other));
    EXPECT_EQ(empty.m_nCount, 3);
    EXPECT_EQ(empty.m_aSquares[0], 5);
    EXPECT_EQ(empty.m_aSquares[2], 9);
    EXPECT_TRUE(empty.Merge(empty));
    EXPECT_EQ(empty.m_nCount, 3);
    CSmallSquareSet more = SmallSet({3, 7});
    EXPECT_TRUE(empty.Merge(more));
    EXPECT_EQ(empty.m_nCount, 4);
    EXPECT_EQ(empty.m_aSquares[3], 7);

    EXPECT_TRUE(SmallSet({1, 2}) == SmallSet({2, 1}));
    EXPECT_FALSE(SmallSet({1}) == SmallSet({1, 2}));
    EXPECT_TRUE(CSmallSquareSet() == CSmallSquareSet());

    // Insert returns the entry holding the square; a full set refuses new squares.
    CSmallSquareSet full;
    for (uint8_t q = 0; q < 23; ++q) ASSERT_NE(full.Insert(q), nullptr);
    EXPECT_EQ(*full.Insert(4), 4);
    EXPECT_EQ(full.Insert(40), nullptr);
    EXPECT_EQ(full.m_nCount, 23);
    EXPECT_FALSE(full.Contains(40));
    CSmallSquareSet tail = SmallSet({1, 50, 51});
    EXPECT_FALSE(full.Merge(tail));
    EXPECT_EQ(full.m_nCount, 23);

    CSquareSet big;
    for (uint8_t q = 0; q < 64; ++q) ASSERT_NE(big.Insert(q), nullptr);
    EXPECT_EQ(big.Insert(200), nullptr);
    EXPECT_TRUE(big.Contains(63));
    big.Clear();
    EXPECT_FALSE(big.Contains(0));
}

struct TTestItem {
    uint8_t key[64];
    uint16_t mate, noMate;
};

static TTestItem ItemWithFirstWord(int64_t w) {
    TTestItem item{};
    uint64_t u = uint64_t(w);
    for (int i = 0; i < 8; ++i) item.key[i] = uint8_t(u >> (8 * i));
    return item;
}

TEST(Move, RegisterKeyOrderIsSignedAndTransitive) {
    TTestItem plus = ItemWithFirstWord(int64_t(1) << 62), minus = ItemWithFirstWord(-(int64_t(1) << 62));
    EXPECT_GT(CompareRegisterKeys(&plus, &minus), 0);
    EXPECT_LT(CompareRegisterKeys(&minus, &plus), 0);
    // Three keys that the wrapped difference would order in a cycle.
    TTestItem a = ItemWithFirstWord(0), b = ItemWithFirstWord(int64_t(3) << 61), c = ItemWithFirstWord(-(int64_t(3) << 61));
    EXPECT_LT(CompareRegisterKeys(&a, &b), 0);
    EXPECT_LT(CompareRegisterKeys(&c, &a), 0);
    EXPECT_LT(CompareRegisterKeys(&c, &b), 0);
    // Later words decide only when the earlier ones agree.
    TTestItem x = a, y = a;
    x.key[63] = 1;
    EXPECT_GT(CompareRegisterKeys(&x, &y), 0);
    EXPECT_EQ(CompareRegisterKeys(&y, &y), 0);
}

TEST(Move, LowerBoundFindsEveryKeyOfASortedRun) {
    std::mt19937_64 rng(7);
    std::vector<TTestItem> run;
    for (int i = 0; i < 300; ++i) {
        TTestItem item{};
        for (int w = 0; w < 8; ++w) {
            uint64_t v = (w == 0) ? rng() : rng() % 3;  // ties in later words
            std::memcpy(item.key + 8 * w, &v, 8);
        }
        run.push_back(item);
    }
    std::sort(run.begin(), run.end(), [](const TTestItem& l, const TTestItem& r) { return CompareRegisterKeys(&l, &r) < 0; });
    TTestItem* first = run.data();
    TTestItem* last = first + run.size();
    EXPECT_EQ(LowerBoundRegisterItem(first, first, run[0].key), first);
    for (size_t i = 0; i < run.size(); ++i) {
        TTestItem* found = LowerBoundRegisterItem(first, last, run[i].key);
        ASSERT_NE(found, last);
        EXPECT_EQ(CompareRegisterKeys(found, &run[i]), 0);
        EXPECT_TRUE(found == first || CompareRegisterKeys(found - 1, &run[i]) < 0);
    }
    TTestItem top = ItemWithFirstWord(INT64_MAX);
    std::memset(top.key + 8, 0xFF, 56);
    top.key[63] = 0x7F;
    EXPECT_EQ(LowerBoundRegisterItem(first, last, top.key), last);
}

TEST(Move, MoveListPoolClaimAndRelease) {
    TLiveSolutionsPool pool;
    TMoveList* lists[4];
    for (auto& l : lists) {
        l = pool.Claim();
        ASSERT_NE(l, nullptr);
    }
    EXPECT_EQ(pool.Claim(), nullptr);
    EXPECT_EQ(pool.m_nInUse.load(), 4u);
    lists[2]->Append({1, 2, 0, 0});
    pool.Release(lists[2]);
    TMoveList* again = pool.Claim();
    EXPECT_EQ(again, lists[2]);
    EXPECT_EQ(again->GetPublishedCount(), 0u);
    EXPECT_FALSE(again->Contains({1, 2, 0, 0}));
    for (auto& l : lists) pool.Release(l);
    EXPECT_EQ(pool.m_nInUse.load(), 0u);
}

TEST(Move, MoveListIsBounded) {
    TMoveList list;
    for (uint32_t i = 0; i < TMoveList::CAPACITY; ++i) ASSERT_TRUE(list.Append({uint8_t(i % 64), uint8_t(i / 64), 0, 0}));
    EXPECT_FALSE(list.Append({63, 63, 0, 0}));
    EXPECT_EQ(list.GetPublishedCount(), 255u);
    EXPECT_TRUE(list.Contains({62, 3, 0, 0}));
    EXPECT_FALSE(list.Contains({63, 63, 0, 0}));
}

TEST(MoveListConcurrency, ReadersSeeOnlyPublishedMoves) {
    TMoveList list;
    std::atomic<bool> done{false};
    std::vector<std::thread> readers;
    std::atomic<int> bad{0};
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            while (!done.load()) {
                uint32_t n = list.GetPublishedCount();
                for (uint32_t i = 0; i < n; ++i)
                    if (list.moves[i].from != uint8_t(i % 64) || list.moves[i].to != uint8_t(i / 64 + 1)) ++bad;
                (void)list.Contains({0, 1, 0, 0});
            }
        });
    }
    for (uint32_t i = 0; i < TMoveList::CAPACITY; ++i) list.Append({uint8_t(i % 64), uint8_t(i / 64 + 1), 0, 0});
    done = true;
    for (auto& r : readers) r.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(list.GetPublishedCount(), TMoveList::CAPACITY);
}
