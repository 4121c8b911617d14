// The root object's shared tables and the root worker record.
#include <gtest/gtest.h>

#include "parallel/root_object.h"
#include "parallel/search_context.h"

TEST(RootObject, LowestCompletedPass) {
    TMultithreadedRoot root;
    root.m_vResults = {1, 0};
    root.m_vStartedPasses = {3, 3};
    root.m_vActiveThreads = {0, 0};
    EXPECT_EQ(root.GetLowestCompletedPass(), 255);  // every move decided
    root.m_vResults = {-2, -1};
    root.m_vStartedPasses = {2, 1};
    root.m_vActiveThreads = {0, 1};
    EXPECT_EQ(root.GetLowestCompletedPass(), 0);
    // A move taken by more workers than passes started never wraps round.
    root.m_vResults = {-2};
    root.m_vStartedPasses = {0};
    root.m_vActiveThreads = {2};
    EXPECT_EQ(root.GetLowestCompletedPass(), 0);
}

TEST(RootObject, UniqueRootMovesAndThreadCount) {
    TMultithreadedRoot root;
    root.m_vRootMoves.AddMove(TMove{12, 28, 0, 0});
    root.m_vRootMoves.AddMove(TMove{12, 28, 0, 5});
    EXPECT_EQ(root.m_vRootMoves.size(), 1u);
    root.SetThreadCount(4);
    root.SetThreadCount(8);
    EXPECT_EQ(root.m_nThreadCount, 8);
    EXPECT_EQ(root.m_nPreviousThreadCount, 4);
    EXPECT_EQ(root.m_Root.context->m_SearchData.m_pRootPos, &root.m_Root);
}

TEST(RootObject, WorkerHasItsOwnClone) {
    TMultithreadedRoot root;
    root.m_Root.squares[4] = WHITE_KING;
    TRootThreadParam worker(&root);
    EXPECT_EQ(worker.m_pPosition->squares[4], WHITE_KING);
    ASSERT_NE(worker.m_pPosition->context, nullptr);
    EXPECT_NE(worker.m_pPosition->context, root.m_Root.context);
    EXPECT_EQ(worker.m_pPosition->context->m_SearchData.m_pOwnerPos, worker.m_pPosition);
    EXPECT_EQ(worker.m_nResult, 0);
}
