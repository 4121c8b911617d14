// King-route steps on a route map: the next square of a path, the parity race to the key
// square, the marked squares near a reference square, and the route helpers beneath them.
#include <gtest/gtest.h>

#include "heuristics/king_route_services.h"
#include "problems/chess_problem.h"
#include "search/king_route_search.h"
#include "search/king_route_steps.h"
#include "search/predicate_test_util.h"

using namespace predicates_test;

namespace {

// Every square usable, distances to the goal by king steps.
void FillOpenMap(TKingRouteMap& map, uint8_t goal) {
    for (int s = 0; s < 64; ++s) {
        map.m_aMarks[s] = 1;
        int df = AbsOf(FileOf(uint8_t(s)) - FileOf(goal)), dr = AbsOf(RankOf(uint8_t(s)) - RankOf(goal));
        map.m_aDistances[s] = uint8_t(df > dr ? df : dr);
    }
}

}  // namespace

TEST(KingRouteSteps, LastStepAndItsEdgeCases) {
    TPositionWithContext b(Fen("7k/8/8/8/8/8/8/K7 w"));
    TKingRouteMap map;
    TRouteSquareList none;
    uint8_t out = 0;
    // No usable neighbour: 255.
    map.m_aMarks[Sq("d5")] = 1;
    EXPECT_EQ(FindKingRouteStep(*b, 1, Sq("d4"), &map, none, 255, &out), NO_SQUARE);
    // The only usable neighbour is the excluded square: 255.
    map.m_aMarks[Sq("c4")] = map.m_aMarks[Sq("d4")] = 1;
    EXPECT_EQ(FindKingRouteStep(*b, 1, Sq("d4"), &map, none, Sq("d5"), &out), NO_SQUARE);

    // Open board towards h8: the first candidate at distance 4 is the detour d5 of the
    // diagonal step to c5.
    FillOpenMap(map, Sq("h8"));
    out = 0;
    EXPECT_EQ(FindKingRouteStep(*b, 1, Sq("d4"), &map, none, 255, &out), Sq("d5"));
    EXPECT_EQ(out, Sq("d5"));
    // Two steps: the first neighbour in scan order is taken.
    out = 0;
    EXPECT_NE(FindKingRouteStep(*b, 2, Sq("d4"), &map, none, 255, &out), NO_SQUARE);
    EXPECT_EQ(out, Sq("c3"));
    // A visited square is not stepped on again.
    TRouteSquareList visited;
    visited.m_aSquares[0] = Sq("c3"), visited.m_nCount = 1;
    FindKingRouteStep(*b, 2, Sq("d4"), &map, visited, 255, &out);
    EXPECT_EQ(out, Sq("c4"));
    // The route cache restricts the first steps from a square.
    {
        std::array<uint8_t, 24> only{};
        only[0] = Sq("e5"), only[23] = 1;
        map.m_mapRouteCache[Sq("d4")] = only;
    }
    FindKingRouteStep(*b, 2, Sq("d4"), &map, none, 255, &out);
    EXPECT_EQ(out, Sq("e5"));
    map.m_mapRouteCache.clear();
    // A stop aimed at every thread ends the search.
    TChessProblem problem;
    (*b).problem = &problem;
    problem.m_chSolveState = SOLVE_STOP;
    EXPECT_EQ(FindKingRouteStep(*b, 2, Sq("d4"), &map, none, 255, &out), NO_SQUARE);
    (*b).problem = nullptr;
}

TEST(KingRouteSteps, KeySquareRace) {
    TPositionWithContext b(Fen("7k/8/8/8/8/8/8/K7 w"));
    TSearchDataBlock& data = (*b).context->m_SearchData;
    data.m_chKeySquare1 = Sq("c6");
    data.m_chKeySquare2 = Sq("a4");
    uint8_t flag = 9, out = 9;
    // Without a map: the parity of u + distance to K2 + plies (0 + 3 + 9, 0 + 3 + 10).
    (*b).pliesLeft = 9;
    EXPECT_EQ(EvaluateWhiteKingKeySquareRace(*b, nullptr, -1, &flag, &out), 0);
    (*b).pliesLeft = 10;
    EXPECT_EQ(EvaluateWhiteKingKeySquareRace(*b, nullptr, -1, &flag, &out), 1);
    // The parity flag measures K1 against the given square instead: c6-c4 is even, u = 1.
    data.m_bKeySquareParity = 1;
    EXPECT_EQ(EvaluateWhiteKingKeySquareRace(*b, nullptr, Sq("c4"), &flag, &out), 0);
    data.m_bKeySquareParity = 0;

    // On an open map the route a1-a2-a3-a4 decides: m = 2 steps before the goal.
    TKingRouteMap map;
    FillOpenMap(map, Sq("a4"));
    (*b).pliesLeft = 10;
    EXPECT_EQ(EvaluateWhiteKingKeySquareRace(*b, &map, -1, &flag, &out), 0);
    EXPECT_EQ(out, Sq("a2"));
    EXPECT_EQ(flag, 0);
    (*b).pliesLeft = 9;
    EXPECT_EQ(EvaluateWhiteKingKeySquareRace(*b, &map, -1, &flag, &out), 1);

    // A black piece on K1 and the white king on K2: 0, and K1 is the square to go to.
    TPositionWithContext c(Fen("7k/8/2n5/8/K7/8/8/8 w"));
    TSearchDataBlock& d2 = (*c).context->m_SearchData;
    d2.m_chKeySquare1 = Sq("c6");
    d2.m_chKeySquare2 = Sq("a4");
    out = 9;
    EXPECT_EQ(EvaluateWhiteKingKeySquareRace(*c, &map, -1, &flag, &out), 0);
    EXPECT_EQ(out, Sq("c6"));
}

TEST(KingRouteSteps, MarkedSquaresNearTargetAndRouteHelpers) {
    TKingRouteMap map;
    FillOpenMap(map, Sq("h8"));
    map.m_aMarks[Sq("e4")] = 0;
    uint8_t list[24];
    const uint8_t record[3] = {Sq("d4"), 0, Sq("f4")};
    ListMarkedSquaresAroundSquareNearTarget(list, record, map);
    ASSERT_EQ(list[23], 2);
    EXPECT_EQ(list[0], Sq("e3"));
    EXPECT_EQ(list[1], Sq("e5"));

    // Routes go round closed squares; the goal need not be usable; none through a wall.
    int8_t open[64];
    for (int8_t& o : open) o = 1;
    for (int r = 0; r < 7; ++r) open[MakeSquare(3, r)] = 0;  // d1-d7 closed
    uint8_t route[24];
    // Round the wall over d8: six steps up to the 7th rank, d8, six steps down to h1.
    EXPECT_EQ(FindKingRoute(0, 0, 7, 0, open, route, 64), 14);
    EXPECT_EQ(route[0], Sq("a1"));
    EXPECT_EQ(route[7], Sq("d8"));
    EXPECT_EQ(route[14], Sq("h1"));
    for (int i = 1; i <= 14; ++i) EXPECT_LE(KingDistance(route[i - 1], route[i]), 1);
    EXPECT_EQ(FindKingRoute(0, 0, 7, 0, open, route, 13), -1);  // beyond the limit
    open[MakeSquare(3, 7)] = 0;
    EXPECT_EQ(FindKingRoute(0, 0, 7, 0, open, route, 64), -1);
    EXPECT_EQ(FindKingRoute(0, 0, 0, 0, open, route, 64), 0);

    // Mobile black pawns: the one on a marked square whose file leads down to an empty
    // square; not the one walled in by a white pawn.
    TChessboard b = Fen("7k/8/8/p1p5/P7/8/8/K7 b");
    uint8_t squares[2] = {Sq("a5"), Sq("c5")};
    uint8_t out[24];
    EXPECT_TRUE(CollectMobileBlackPawnsNearSquares(b, 2, squares, map, out));
    ASSERT_EQ(out[23], 1);
    EXPECT_EQ(out[0], Sq("c5"));
}
