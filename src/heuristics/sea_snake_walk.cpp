#include "heuristics/sea_snake_walk.h"

#include "core/chessboard.h"
#include "core/locks.h"
#include "registers/king_route_map.h"
#include "search/king_route_search.h"

// Minimal form: a breadth-first shortest walk over the open squares of the walk table (at
// most 22 steps); the square map of the entry, which the sea-snake builders fill, is not
// consulted yet.
int FindWhiteKingWalkToSquare(const TChessboard&, std::int8_t fromFile, std::int8_t fromRank, std::int8_t toFile,
                              std::int8_t toRank, const std::int8_t* pWalkTable, std::uint8_t* pWalk,
                              const TKingRouteMap* pEntry, int nBound)
{
    if (fromFile == toFile && fromRank == toRank) {
        pWalk[0] = MakeSquare(fromFile, fromRank);
        return 1;
    }
    std::uint8_t aRoute[24];
    int nSteps = 0;
    if (pEntry != nullptr) {
        CRwSpinLockSharedGuard guard(pEntry->m_RouteCacheLock);
        nSteps = FindKingRoute(fromFile, fromRank, toFile, toRank, pWalkTable, aRoute, nBound);
    } else {
        nSteps = FindKingRoute(fromFile, fromRank, toFile, toRank, pWalkTable, aRoute, nBound);
    }
    if (nSteps < 0) {
        return -1;
    }
    for (int i = 0; i <= nSteps; ++i) {
        pWalk[i] = aRoute[i];
    }
    return nSteps + 1;
}
