#include "core/common_neighbours.h"

#include "core/chessboard.h"
#include "core/square_geometry.h"

void ListCommonNeighbourSquares(uint8_t a, uint8_t b, CSmallSquareSet& out) {
    out.Clear();
    for (uint8_t s = 0; s < 64; ++s)
        if (KingDistance(s, a) == 1 && KingDistance(s, b) == 1) out.Insert(s);
}
