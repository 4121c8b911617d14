#pragma once
// Routes of single king steps over a map of open squares.
#include <cstdint>

// A shortest route of king steps from (fromFile, fromRank) to (toFile, toRank) over the
// squares whose entry in `open` is positive (the goal is always allowed), of at most `limit`
// steps and at most 22: the route's squares go to `route` (room for 24; the start first,
// then each step, 255 after the last). Returns the number of steps, -1 when there is none.
int FindKingRoute(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank, const int8_t* open,
                  uint8_t* route, int limit);
