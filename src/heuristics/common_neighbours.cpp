#include "heuristics/common_neighbours.h"

#include "core/attacks.h"
#include "core/chessboard.h"

void ListCommonNeighbourSquares(uint8_t a, uint8_t b, CSmallSquareSet& out) {
    out.Clear();
    auto adjacent = [](int s, int t) {
        int df = AbsOf(FileOf(uint8_t(s)) - FileOf(uint8_t(t))), dr = AbsOf(RankOf(uint8_t(s)) - RankOf(uint8_t(t)));
        return s != t && df <= 1 && dr <= 1;
    };
    for (int s = 0; s < 64; ++s)
        if (adjacent(s, a) && adjacent(s, b)) out.Insert(uint8_t(s));
}
