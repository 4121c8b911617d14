#pragma once
// Step-level operations of the white king on a route map: the next square of a path of a
// given length, the parity race to the search data's key square, and the marked squares
// around a square that touch a reference square.
#include <cstdint>

#include "core/chessboard.h"
#include "registers/king_route_map.h"

// Squares already on a path (up to 64, with their count).
struct TRouteSquareList {
    uint8_t m_aSquares[64];
    uint8_t m_nCount = 0;
};

// The square at which a king path of `steps` single steps from `square` over the map's
// usable squares ends (the last step chosen to come closest to the goal by way of a detour
// square); `excluded` is never the last step. The first step goes to *pOut when given.
// 255 when there is none, or when a stop is raised for this thread.
uint8_t FindKingRouteStep(TChessboard& position, int steps, uint8_t square, const TKingRouteMap* map,
                          const TRouteSquareList& visited, uint8_t excluded, uint8_t* pOut);
// The white king's race to the search data's second key square: 1 when the parity of the
// way there (with the first key square's occupant or its distance to `square` when the
// parity flag is set) is against White, 0 when it favours White; *pOut (when given)
// receives the square the king should step to, *pFlag whether a white pawn stands on the
// watched squares or the route. Without a map the parity alone decides.
uint8_t EvaluateWhiteKingKeySquareRace(TChessboard& position, const TKingRouteMap* map, int square, uint8_t* pFlag,
                                       uint8_t* pOut);
// record[0] is the centre, record[2] the reference square: the squares around the centre
// that the map marks usable and that lie next to the reference square go to `list`
// (24 bytes, the count in byte 23). Returns the list.
uint8_t* ListMarkedSquaresAroundSquareNearTarget(uint8_t* list, const uint8_t* record, const TKingRouteMap& map);
