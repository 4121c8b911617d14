#include "heuristics/king_route_services.h"

#include "core/attacks.h"
#include "search/king_route_search.h"

// Minimal form: follows the service's description (marked listed squares and their marked
// neighbours; the file below through black pawns only to an empty square or the white
// king); the set-up's further filters are not applied.
bool CollectMobileBlackPawnsNearSquares(const TChessboard& b, uint8_t count, const uint8_t* squares,
                                        const TKingRouteMap& map, uint8_t* out) {
    out[23] = 0;
    auto consider = [&](uint8_t p) {
        if (!IsBlackPawnCode(b.squares[p]) || map.m_aMarks[p] == 0) return;
        for (int i = 0; i < out[23]; ++i)
            if (out[i] == p) return;
        for (int s = p - 8; s >= 0; s -= 8) {
            const uint8_t code = b.squares[s];
            if (IsBlackPawnCode(code)) continue;
            if ((code == 0 || code == WHITE_KING) && out[23] < 23) out[out[23]++] = p;
            return;
        }
    };
    for (int i = 0; i < count; ++i) {
        const uint8_t q = squares[i];
        if (q >= 64) continue;
        consider(q);
        for (int k = 0; k < 8; ++k) {
            const int f = FileOf(q) + KingDirectionFile[k], r = RankOf(q) + KingDirectionRank[k];
            if (IsOnBoard(f, r)) consider(MakeSquare(f, r));
        }
    }
    return out[23] != 0;
}

// Minimal form: a breadth-first shortest route over the usable squares; the flag and the
// route cache are not used.
int FindWhiteKingRouteOnMap(const TChessboard&, int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank,
                            const TKingRouteMap& map, uint8_t* route, uint8_t, int limit) {
    return FindKingRoute(fromFile, fromRank, toFile, toRank, map.m_aMarks, route, limit);
}
