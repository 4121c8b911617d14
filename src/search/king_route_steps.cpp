#include "search/king_route_steps.h"

#include "core/attacks.h"
#include "heuristics/king_route_services.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "search/king_route_search.h"
#include "core/square_geometry.h"

namespace {

// The problem's solve state is at least `level` and aimed at every thread or this one.
bool IsStateRaisedForThread(const TChessboard& b, uint8_t level) {
    const TChessProblem* problem = b.problem;
    if (!problem || problem->m_chSolveState.load(std::memory_order_relaxed) < level) return false;
    const int16_t target = problem->m_shSolveValue.load(std::memory_order_relaxed);
    return target == SOLVE_ALL_THREADS || (b.context && target == b.context->m_SearchData.m_nThreadIndex);
}

bool IsUsable(const TKingRouteMap& map, int file, int rank) {
    return IsOnBoard(file, rank) && map.m_aMarks[MakeSquare(file, rank)] > 0;
}

// A square next to both d and m (one king step apart) that the map marks usable, 255 none.
uint8_t FindDetourSquare(const TKingRouteMap& map, uint8_t d, uint8_t m) {
    const int df = FileOf(d), dr = RankOf(d), mf = FileOf(m), mr = RankOf(m);
    auto usable = [&](int f, int r) { return IsUsable(map, f, r) ? MakeSquare(f, r) : NO_SQUARE; };
    uint8_t x = NO_SQUARE;
    if (df == mf) {
        if (df > 0 && (x = usable(df - 1, dr)) != NO_SQUARE) return x;
        if (df > 0 && (x = usable(mf - 1, mr)) != NO_SQUARE) return x;
        if (df < 7 && (x = usable(df + 1, dr)) != NO_SQUARE) return x;
        if (df < 7 && (x = usable(mf + 1, mr)) != NO_SQUARE) return x;
    } else if (dr == mr) {
        if (dr > 0 && (x = usable(df, dr - 1)) != NO_SQUARE) return x;
        if (dr > 0 && (x = usable(mf, mr - 1)) != NO_SQUARE) return x;
        if (dr < 7 && (x = usable(df, dr + 1)) != NO_SQUARE) return x;
        if (dr < 7 && (x = usable(mf, mr + 1)) != NO_SQUARE) return x;
    } else {
        if ((x = usable(df, mr)) != NO_SQUARE) return x;
        if ((x = usable(mf, dr)) != NO_SQUARE) return x;
    }
    return NO_SQUARE;
}

bool IsListed(const uint8_t* squares, int count, uint8_t s) {
    for (int i = 0; i < count; ++i)
        if (squares[i] == s) return true;
    return false;
}

}  // namespace

uint8_t FindKingRouteStep(TChessboard& b, int steps, uint8_t d, const TKingRouteMap* map,
                          const TRouteSquareList& visited, uint8_t excluded, uint8_t* pOut) {
    if (!map || d >= 64 || steps < 1 || IsStateRaisedForThread(b, SOLVE_STOP)) return NO_SQUARE;
    std::array<uint8_t, 24> restriction{};
    bool restricted = false;
    {
        CRwSpinLockSharedGuard shared(&map->m_RouteCacheLock);
        auto it = map->m_mapRouteCache.find(d);
        if (it != map->m_mapRouteCache.end()) restriction = it->second, restricted = true;
    }
    const int df = FileOf(d), dr = RankOf(d);
    if (steps == 1) {
        uint8_t best = NO_SQUARE;
        int bestDistance = 256;
        for (int xf = -1; xf <= 1; ++xf)
            for (int xr = -1; xr <= 1; ++xr) {
                if (xf == 0 && xr == 0) continue;
                if (!IsUsable(*map, df + xf, dr + xr)) continue;
                const uint8_t m = MakeSquare(df + xf, dr + xr);
                if (m == excluded) continue;
                const uint8_t x = FindDetourSquare(*map, d, m);
                if (x == NO_SQUARE) continue;
                uint8_t candidate;
                if (xf != 0 && xr != 0)
                    candidate = x;
                else
                    candidate = SquareColor(x) != SquareColor(d) && map->m_aDistances[x] < map->m_aDistances[m] &&
                                        x != excluded
                                    ? x
                                    : m;
                const int distance = map->m_aDistances[candidate];
                if (distance != 255 && distance < bestDistance) bestDistance = distance, best = candidate;
            }
        if (best != NO_SQUARE && pOut) *pOut = best;
        return best;
    }
    TRouteSquareList path = visited;
    if (!IsListed(path.m_aSquares, path.m_nCount, d) && path.m_nCount < 64) path.m_aSquares[path.m_nCount++] = d;
    const bool blackPawnOnD = b.squares[d] == BLACK_PAWN;
    for (int xf = -1; xf <= 1; ++xf)
        for (int xr = -1; xr <= 1; ++xr) {
            if (xf == 0 && xr == 0) continue;
            const int f = df + xf, r = dr + xr;
            if (!IsOnBoard(f, r)) continue;
            const uint8_t m = MakeSquare(f, r);
            if (restricted && !IsListed(restriction.data(), restriction[23] < 23 ? restriction[23] : 23, m)) continue;
            const bool open = map->m_aMarks[m] > 0 || (blackPawnOnD && xf != 0 && xr == -1 && map->m_aMarks[m] == -1);
            if (!open || IsListed(visited.m_aSquares, visited.m_nCount, m)) continue;
            const uint8_t t = FindKingRouteStep(b, steps - 1, m, map, path, excluded, nullptr);
            if (t != NO_SQUARE) {
                if (pOut) *pOut = m;
                return t;
            }
        }
    return NO_SQUARE;
}

uint8_t EvaluateWhiteKingKeySquareRace(TChessboard& b, const TKingRouteMap* map, int a, uint8_t* pFlag,
                                       uint8_t* pOut) {
    if (!b.context) return 0;
    const TSearchDataBlock& data = b.context->m_SearchData;
    const uint8_t k1 = data.m_chKeySquare1, k2 = data.m_chKeySquare2;
    if (k1 >= 64 || k2 >= 64) return 0;
    const int plies = b.pliesLeft;
    const uint8_t wk = b.GetWhiteKingSquare();
    int u = (b.squares[k1] & COLOR_BLACK) ? 1 : 0;
    if (data.m_bKeySquareParity && a >= 0 && a < 64) u = KingDistance(k1, uint8_t(a)) % 2 == 0 ? 1 : 0;
    if (u == 1 && wk == k2) {
        if (pOut) *pOut = k1;
        return 0;
    }
    const uint8_t parity = uint8_t((u + KingDistance(wk, k2) + plies) & 1);
    if (!map) return parity;

    uint8_t pawns[24] = {};
    const bool f = CollectMobileBlackPawnsNearSquares(b, data.m_nKeySquareWatchCount, data.m_aKeySquareWatch, *map, pawns);
    auto setFlag = [&](uint8_t v) {
        if (pFlag) *pFlag = v;
    };
    bool whitePawnWatched = false;
    for (int i = 0; i < data.m_nKeySquareWatchCount && i < 64; ++i)
        whitePawnWatched |= data.m_aKeySquareWatch[i] < 64 && b.squares[data.m_aKeySquareWatch[i]] == WHITE_PAWN;
    setFlag(whitePawnWatched ? 1 : 0);

    int s;
    uint8_t x;
    const int8_t kf = int8_t(FileOf(wk)), kr = int8_t(RankOf(wk)), tf = int8_t(FileOf(k2)), tr = int8_t(RankOf(k2));
    if (map->m_aDistances[wk] != 255 && map->m_aNextSteps[wk] >= 0) {
        s = map->m_aDistances[wk];
        x = uint8_t(map->m_aNextSteps[wk]);
    } else {
        uint8_t route[24];
        const int r = FindWhiteKingRouteOnMap(b, kf, kr, tf, tr, *map, route, 0, 64);
        if (r < 0) return parity;
        if (r >= 1) {
            bool whitePawnOnRoute = false;
            for (int i = 0; i <= r && i < 24; ++i) whitePawnOnRoute |= b.squares[route[i]] == WHITE_PAWN;
            setFlag(whitePawnOnRoute ? 1 : 0);
            s = r;
            x = route[1];
        } else {
            s = 0;
            x = map->m_aNextSteps[wk] >= 0 ? uint8_t(map->m_aNextSteps[wk]) : NO_SQUARE;
        }
    }
    if (x >= 64) return parity;
    const int m = s - 1;
    if ((u + m + plies) % 2 == 0 && (!f || data.m_bKeySquareRoute)) {
        if (pOut) *pOut = x;
        return 0;
    }
    uint8_t route2[24];
    const int c = FindWhiteKingRouteOnMap(b, kf, kr, tf, tr, *map, route2, 0, 64);
    if (IsStateRaisedForThread(b, SOLVE_SKIP)) return 0;
    uint8_t result = c >= 0 ? 1 : 0;
    for (int i = 1; result && i <= m && i <= c && i < 24; ++i)
        if (map->m_aMarks[route2[i]] == 2) result = 0;
    if (f) {
        bool nearPawn = false;
        for (int i = 0; c >= 0 && i <= c && i < 24 && !nearPawn; ++i)
            for (int j = 0; j < pawns[23] && !nearPawn; ++j) nearPawn = KingDistance(route2[i], pawns[j]) <= 1;
        if (!nearPawn) {
            if (pOut && pawns[23] > 0) {
                uint8_t toPawn[24];
                const int n = FindKingRoute(kf, kr, int8_t(FileOf(pawns[0])), int8_t(RankOf(pawns[0])), map->m_aMarks,
                                            toPawn, 64);
                // The route's square count: more than one square means a first step exists.
                if (n + 1 > 1) *pOut = toPawn[1];
            }
            return 1;
        }
    }
    if (result == 1) {
        const int tries = plies / 2 + 1 < 32 ? plies / 2 + 1 : 32;
        uint8_t o = NO_SQUARE;
        TRouteSquareList empty;
        for (int j = 1; j < tries; ++j) {
            uint8_t first = NO_SQUARE;
            const uint8_t t = FindKingRouteStep(b, j, wk, map, empty, k2, &first);
            if (t == NO_SQUARE) continue;
            o = first;
            if (c >= 1 && o != route2[1]) {
                TRouteSquareList fromKing;
                fromKing.m_aSquares[0] = wk;
                fromKing.m_nCount = 1;
                const uint8_t t2 = FindKingRouteStep(b, j, route2[1], map, fromKing, k2, nullptr);
                if (t2 != NO_SQUARE && KingDistance(t2, t) > 1) o = route2[1];
            }
            break;
        }
        if (pOut) *pOut = o;
        return 1;
    }
    if (pOut) *pOut = c >= 1 ? route2[1] : NO_SQUARE;
    return 0;
}

uint8_t* ListMarkedSquaresAroundSquareNearTarget(uint8_t* list, const uint8_t* record, const TKingRouteMap& map) {
    list[23] = 0;
    const uint8_t centre = record[0], reference = record[2];
    if (centre >= 64 || reference >= 64) return list;
    for (int xf = -1; xf <= 1; ++xf)
        for (int xr = -1; xr <= 1; ++xr) {
            if (xf == 0 && xr == 0) continue;
            const int f = FileOf(centre) + xf, r = RankOf(centre) + xr;
            if (!IsUsable(map, f, r)) continue;
            const uint8_t s = MakeSquare(f, r);
            if (KingDistance(s, reference) != 1 || IsListed(list, list[23], s)) continue;
            list[list[23]++] = s;
        }
    return list;
}
