// Cloning a search context for a worker, the search data's copy rules and the split-node
// lookup.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "core/chessboard.h"
#include "parallel/position_with_context.h"
#include "parallel/search_context.h"

TEST(SearchContextClone, SlotsEqualExceptTheirContext) {
    TPositionWithContext owner;
    TSearchContext* ctx = owner->context;
    ctx->m_pPlySlots[7].squares[12] = WHITE_ROOK;
    ctx->m_pPlySlots[7].pliesLeft = 6;
    ctx->m_SearchData.m_nThreadIndex = 3;
    ctx->m_SearchData.m_Answer.AddMove(TMove{12, 20, 0, 0});
    ctx->m_KeySquare = 44;
    TChessboard worker;
    std::unique_ptr<TSearchContext> pClone(ctx->Clone(&worker));
    worker.context = pClone.get();
    TSearchContext* clone = worker.context;
    for (uint16_t i = 0; i < TSearchData::PLY_SLOTS; ++i) {
        EXPECT_EQ(clone->m_pPlySlots[i].context, clone);
        TChessboard a = ctx->m_pPlySlots[i], b = clone->m_pPlySlots[i];
        a.context = b.context = nullptr;
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
    EXPECT_EQ(clone->m_SearchData.m_nThreadIndex, 3);
    EXPECT_EQ(clone->m_SearchData.m_Answer.size(), 1u);
    EXPECT_EQ(clone->m_SearchData.m_pOwnerPos, &worker);
    EXPECT_EQ(clone->m_SearchData.m_pRootPos, &worker);
    EXPECT_EQ(clone->m_KeySquare, 44);
}

TEST(SearchContextClone, CopyRules) {
    TSearchData d;
    d.m_Answer.AddMove(TMove{1, 2, 0, 0});
    std::vector<int8_t> results = {-2, 1};
    d.m_pRootMoveResults = &results;
    TMove list[1] = {};
    d.m_aPathMoves[5] = list;
    TSearchData& same = d;
    d = same;  // self-assignment keeps the vectors
    EXPECT_EQ(d.m_Answer.size(), 1u);
    TSearchData copy(d);
    EXPECT_NE(copy.m_pRootMoveResults, &results);  // a duplicate of its own
    EXPECT_EQ(*copy.m_pRootMoveResults, results);
    EXPECT_EQ(copy.m_aPathMoves[5], nullptr);
    delete copy.m_pRootMoveResults;
    copy.m_pRootMoveResults = nullptr;
    // The per-ply reset leaves the repetition marks alone.
    d.m_aRepetitionMark[4] = 9;
    d.ResetPerPlyTables();
    EXPECT_EQ(d.m_aRepetitionMark[4], 9);
    EXPECT_EQ(d.m_pRootMoveResults, nullptr);
    EXPECT_EQ(d.m_aPathIndex[4], 0xFF);
}

TEST(SearchContextClone, NextSplitNode) {
    TSearchData d;
    int a = 0, b = 0;
    d.m_mapSplitNodes[10] = &a;
    d.m_mapSplitNodes[20] = &b;
    EXPECT_EQ(d.FindNextSplitNode(5), &a);
    EXPECT_EQ(d.FindNextSplitNode(10), &b);
    EXPECT_EQ(d.FindNextSplitNode(20), nullptr);
}
