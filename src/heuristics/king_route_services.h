#pragma once
// Route helpers of the heuristic set-up over a king route map.
#include <cstdint>

#include "core/chessboard.h"
#include "registers/king_route_map.h"

// The black pawns on the listed squares that the map marks, and those next to them that it
// marks, whose file below them leads through black pawns only to an empty square or the
// white king; each goes once into `out` (24 bytes, the count in byte 23). True when `out`
// is not empty.
bool CollectMobileBlackPawnsNearSquares(const TChessboard& position, uint8_t count, const uint8_t* squares,
                                        const TKingRouteMap& map, uint8_t* out);
// A shortest route of king steps from (fromFile, fromRank) to (toFile, toRank) over the map's
// usable squares (the goal always usable), of at most `limit` steps: its squares go to
// `route` (24 bytes; the start first, then each step), the number of steps is returned,
// -1 when there is none.
int FindWhiteKingRouteOnMap(const TChessboard& position, int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank,
                            const TKingRouteMap& map, uint8_t* route, uint8_t flag, int limit);
