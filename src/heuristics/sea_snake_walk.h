#pragma once
// The white king's walks of the sea-snake heuristic.
#include <cstdint>

struct TChessboard;
struct TKingRouteMap;

// Length of the white king's shortest walk from (fromFile, fromRank) to (toFile, toRank)
// over the walk table (squares marked 1 or more; the target always allowed), counted in
// squares: 1 when the two coincide. The walk's squares go to pWalk (64 entries, the start
// first, so the second one is the first step). -1 when there is none within nBound steps.
// The entry's square map is read under its lock, taken shared.
int FindWhiteKingWalkToSquare(const TChessboard& position, std::int8_t fromFile, std::int8_t fromRank,
                              std::int8_t toFile, std::int8_t toRank, const std::int8_t* pWalkTable,
                              std::uint8_t* pWalk, const TKingRouteMap* pEntry, int nBound);
