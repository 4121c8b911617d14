#include "search/king_route_search.h"

#include "core/chessboard.h"

// Minimal form: a breadth-first search over the open squares; the recursive search with
// its usability test of the route is not built.
int FindKingRoute(int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank, const int8_t* open,
                  uint8_t* route, int limit) {
    route[0] = route[1] = 255;
    if (!IsOnBoard(fromFile, fromRank) || !IsOnBoard(toFile, toRank)) return -1;
    const uint8_t from = MakeSquare(fromFile, fromRank), to = MakeSquare(toFile, toRank);
    if (limit > 22) limit = 22;
    uint8_t previous[64], depth[64], queue[64];
    for (int i = 0; i < 64; ++i) previous[i] = 255, depth[i] = 255;
    int head = 0, tail = 0;
    queue[tail++] = from;
    depth[from] = 0;
    while (head < tail && depth[to] == 255) {
        const uint8_t s = queue[head++];
        if (depth[s] >= limit) continue;
        for (int k = 0; k < 8; ++k) {
            const int f = FileOf(s) + KingDirectionFile[k], r = RankOf(s) + KingDirectionRank[k];
            if (!IsOnBoard(f, r)) continue;
            const uint8_t t = MakeSquare(f, r);
            if (depth[t] != 255 || (t != to && open[t] <= 0)) continue;
            depth[t] = uint8_t(depth[s] + 1);
            previous[t] = s;
            queue[tail++] = t;
        }
    }
    if (depth[to] == 255) return -1;
    const int steps = depth[to];
    for (int i = steps, s = to; i >= 0; --i, s = previous[s]) route[i] = uint8_t(s);
    if (steps + 1 < 24) route[steps + 1] = 255;
    return steps;
}
