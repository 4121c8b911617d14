// The sea-snake region cache: keys of reduced positions, stores that keep or replace
// entries, region extension, the corner rule, and concurrent use.
#include "registers/global/sea_snake_cache.h"

#include "core/locks.h"
#include "parallel/search_context.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

std::uint8_t Sq(const char* s) { return MakeSquare(s[0] - 'a', s[1] - '1'); }

TChessboard Board(const std::string& sFEN)
{
    TChessboard board;
    EXPECT_TRUE(board.SetFromFEN(sFEN, nullptr, nullptr)) << sFEN;
    board.pliesLeft = board.rootPlies = 15;
    return board;
}

// Every square open but the d-file: two halves the king cannot cross.
std::array<std::int8_t, 64> SplitWalkTable()
{
    std::array<std::int8_t, 64> walk;
    walk.fill(1);
    for (int r = 0; r < 8; ++r) {
        walk[MakeSquare(3, r)] = 0;
    }
    return walk;
}

// A position with its own context whose sea-snake record names the pendulum squares.
struct TSnakePosition {
    TSnakePosition(const std::string& sFEN, std::uint8_t nPendulum2, std::uint8_t nPendulum1, std::uint8_t nPiece)
        : board(Board(sFEN))
    {
        context = std::make_unique<TSearchContext>(&board);
        board.context = context.get();
        context->m_SeaSnake.m_chPendulum2 = nPendulum2;
        context->m_SeaSnake.m_chPendulum1 = nPendulum1;
        context->m_SeaSnake.m_chPieceCode = nPiece;
        context->m_SeaSnake.m_chApproach = Sq("a1");
    }
    TChessboard board;
    std::unique_ptr<TSearchContext> context;
};

}  // namespace

TEST(SeaSnakeRegionCache, PositionsDifferingInTheKingAndTheSnakeShareOneEntry)
{
    const auto walk = SplitWalkTable();
    SeaSnakeRegionCache cache;
    TSnakePosition a("7k/6bp/8/8/8/8/8/K7 w - - 0 1", Sq("g7"), Sq("h6"), BLACK_BISHOP);
    TSnakePosition b("7k/7p/7b/8/8/8/8/1K6 w - - 0 1", Sq("g7"), Sq("h6"), BLACK_BISHOP);
    cache.Store(a.board, walk.data(), 255, 255, Sq("a1"), {});
    SeaSnakeRegionInfo* pA = cache.Find(a.board, 255, 255);
    ASSERT_NE(pA, nullptr);
    EXPECT_EQ(cache.Find(b.board, 255, 255), pA);
    EXPECT_EQ(cache.GetEntryCount(), 1u);

    // The snake on neither pendulum square and not found elsewhere: the key keeps it.
    TSnakePosition c("5b1k/7p/8/8/8/8/8/K7 w - - 0 1", Sq("g7"), Sq("h6"), BLACK_BISHOP);
    TChessboardRegisterItem key;
    EXPECT_FALSE(MakeSeaSnakeRegionKey(c.board, 255, 255, key));
    EXPECT_EQ(key.m_aSquares[Sq("f8")], BLACK_BISHOP);
    EXPECT_EQ(key.m_aSquares[Sq("a1")], 0);
    cache.Store(c.board, walk.data(), 255, 255, Sq("a1"), {});
    TSnakePosition d("7k/4b2p/8/8/8/8/8/K7 w - - 0 1", Sq("g7"), Sq("h6"), BLACK_BISHOP);
    EXPECT_EQ(cache.Find(d.board, 255, 255), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 2u);
}

TEST(SeaSnakeRegionCache, KeyWithoutARecordTakesTheOfficerOnTheGivenSquares)
{
    const TChessboard board = Board("7k/6r1/8/8/8/8/8/K7 w - - 0 1");
    TChessboardRegisterItem key;
    // A holds nothing, B the rook.
    EXPECT_TRUE(MakeSeaSnakeRegionKey(board, Sq("c3"), Sq("g7"), key));
    EXPECT_EQ(key.m_aSquares[Sq("g7")], 0);
    // Neither square holds it: a rook next to B on a straight step that shares neither file
    // nor rank with A.
    EXPECT_TRUE(MakeSeaSnakeRegionKey(board, Sq("c3"), Sq("g6"), key));
    EXPECT_EQ(key.m_aSquares[Sq("g7")], 0);
    // The rook's step to B shares a file with A: a rook does not swing that way.
    EXPECT_FALSE(MakeSeaSnakeRegionKey(board, Sq("g3"), Sq("g6"), key));
    EXPECT_EQ(key.m_aSquares[Sq("g7")], BLACK_ROOK);
}

TEST(SeaSnakeRegionCache, StoreKeepsAPresentEntryAndTheReplacingStoreOverwrites)
{
    SeaSnakeRegionCache cache;
    TChessboard board = Board("7k/6r1/8/8/8/8/8/K7 w - - 0 1");
    auto first = SplitWalkTable();
    std::array<std::int8_t, 64> second;
    second.fill(1);
    TSeaSnakeSquareMap map1;
    map1[5] = {1, 2, 3};
    cache.Store(board, first.data(), Sq("g7"), 255, Sq("a1"), map1);
    cache.Store(board, second.data(), Sq("g7"), 255, Sq("a1"), {});
    SeaSnakeRegionInfo* pEntry = cache.Find(board, Sq("g7"), 255);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_aMarks[Sq("d4")], 0);  // the first table stayed
    EXPECT_EQ(pEntry->m_mapRouteCache.count(5), 1u);
    EXPECT_EQ(pEntry->m_bShortLine, 0);

    // The sub-searches' store replaces; with 8 plies left the entry is marked short.
    board.pliesLeft = 8;
    StorePatternCacheEntry(cache, board, second.data(), Sq("g7"), 255, Sq("a1"), {});
    EXPECT_EQ(cache.Find(board, Sq("g7"), 255), pEntry);
    EXPECT_GE(pEntry->m_aMarks[Sq("d4")], 1);  // open (the corner rule may mark it 2)
    EXPECT_EQ(pEntry->m_mapRouteCache.size(), 0u);
    EXPECT_EQ(pEntry->m_bShortLine, 1);
    board.pliesLeft = 9;
    StorePatternCacheEntry(cache, board, first.data(), Sq("g7"), 255, Sq("a1"), map1);
    EXPECT_EQ(pEntry->m_aMarks[Sq("d4")], 0);
    EXPECT_EQ(pEntry->m_bShortLine, 0);
    EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST(SeaSnakeRegionCache, FindExtendsTheRegionOnceAndTheCornerRuleMarksTriples)
{
    SeaSnakeRegionCache cache;
    const auto walk = SplitWalkTable();
    TChessboard west = Board("7k/6r1/8/8/8/8/8/K7 w - - 0 1");
    cache.Store(west, walk.data(), Sq("g7"), 255, Sq("a1"), {});
    SeaSnakeRegionInfo* pEntry = cache.Find(west, Sq("g7"), 255);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->m_nRegionCount, 24);  // files a to c
    EXPECT_EQ(pEntry->m_aDistances[Sq("a1")], 1);
    EXPECT_EQ(pEntry->m_aDistances[Sq("c3")], 3);
    EXPECT_EQ(pEntry->m_aNextSteps[Sq("b2")], Sq("a1"));
    // Corner rule around the approach square: a1 alone is nearest, its neighbours marked.
    EXPECT_EQ(pEntry->m_aMarks[Sq("a1")], 1);
    EXPECT_EQ(pEntry->m_aMarks[Sq("a2")], 2);
    EXPECT_EQ(pEntry->m_aMarks[Sq("b1")], 2);
    EXPECT_EQ(pEntry->m_aMarks[Sq("b2")], 2);

    // The king in the other half: its region is added, without a walk to a1.
    TChessboard east = Board("7k/6r1/8/8/8/8/8/7K w - - 0 1");
    ASSERT_EQ(cache.Find(east, Sq("g7"), 255), pEntry);
    EXPECT_EQ(pEntry->m_nRegionCount, 24 + 32);  // files e to h (the walk table opens g7)
    EXPECT_EQ(static_cast<std::int8_t>(pEntry->m_aDistances[Sq("h1")]), -1);
    // All of a triple share the distance -1: all three are marked.
    EXPECT_EQ(pEntry->m_aMarks[Sq("h1")], 2);
    EXPECT_EQ(pEntry->m_aMarks[Sq("h2")], 2);
    EXPECT_EQ(pEntry->m_aMarks[Sq("g1")], 2);
    ASSERT_EQ(cache.Find(east, Sq("g7"), 255), pEntry);
    EXPECT_EQ(pEntry->m_nRegionCount, 24 + 32);
}

TEST(SeaSnakeRegionCache, FindOrBuildStoresNothingWhenTheBuilderFindsNoManoeuvre)
{
    SeaSnakeRegionCache cache;
    TSnakePosition a("7k/6bp/8/8/8/8/8/K7 w - - 0 1", Sq("g7"), Sq("h6"), BLACK_BISHOP);
    EXPECT_EQ(cache.FindOrBuild(a.board, 255, 255), nullptr);
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    // With an entry stored, it is found.
    const auto walk = SplitWalkTable();
    cache.Store(a.board, walk.data(), 255, 255, Sq("a1"), {});
    EXPECT_NE(cache.FindOrBuild(a.board, 255, 255), nullptr);
}

TEST(SeaSnakeRegionCacheConcurrency, StoresFindsAndReadersOfSharedEntries)
{
    SeaSnakeRegionCache cache;
    const auto split = SplitWalkTable();
    std::array<std::int8_t, 64> open;
    open.fill(1);
    // Four reduced positions (the rook on g7, b7, g2 or b2), kings anywhere in the west.
    const char* fens[4] = {"7k/6r1/8/8/8/8/8/K7 w - - 0 1", "7k/1r6/8/8/8/8/8/K7 w - - 0 1",
                           "7k/8/8/8/8/8/6r1/K7 w - - 0 1", "7k/8/8/8/8/8/1r6/K7 w - - 0 1"};
    const std::uint8_t rooks[4] = {Sq("g7"), Sq("b7"), Sq("g2"), Sq("b2")};
    std::atomic<int> nBadReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                const int k = (i + t) % 4;
                TChessboard board = Board(fens[k]);
                // Move the white king around the west half.
                board.squares[Sq("a1")] = 0;
                const std::uint8_t king = MakeSquare((i / 4) % 3, (i / 12) % 8);
                if (board.squares[king] != 0) {
                    continue;
                }
                board.squares[king] = WHITE_KING;
                board.whiteKingFile = std::int8_t(FileOf(king));
                board.whiteKingRank = std::int8_t(RankOf(king));
                board.pliesLeft = std::uint16_t(5 + (i % 8));
                switch ((i * 7 + t) % 3) {
                case 0: cache.Store(board, split.data(), rooks[k], 255, Sq("a1"), {}); break;
                case 1: StorePatternCacheEntry(cache, board, (i & 1) ? split.data() : open.data(), rooks[k], 255,
                                               Sq("a1"), {}); break;
                default: break;
                }
                if (SeaSnakeRegionInfo* pEntry = cache.Find(board, rooks[k], 255)) {
                    CRwSpinLockSharedGuard guard(pEntry->m_RouteCacheLock);
                    // Every stored table is one of the two given: d4 closed or open, a1 open.
                    if (pEntry->m_aMarks[Sq("a1")] < 1 || pEntry->m_nRegionCount > 64) {
                        nBadReads.fetch_add(1);
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(nBadReads.load(), 0);
    EXPECT_LE(cache.GetEntryCount(), 4u);
}
