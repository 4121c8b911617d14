#pragma once
// The reference pattern of the zugzwang-triangle heuristic: a white queen, the black king on
// one of its diagonals with a black rook between them, and the corner squares from which
// the queen keeps the king in zugzwang while the rook shuffles.
#include <cstdint>
#include <type_traits>

#include "core/chessboard.h"

struct TZugzwangTriangleReference {
    // R (the black king reflected through the queen; 255 no pattern), the corners C1 =
    // (king's file, R's rank) and C2 = (R's file, king's rank) (255 not usable), Q (the
    // queen; 255 when the line test failed).
    uint8_t m_aQueenSquares[4] = {255, 255, 255, 255};
    // The rook and the squares (king's file, rook's rank), (rook's file, king's rank).
    uint8_t m_aRookSquares[3] = {255, 255, 255};
    uint8_t m_chPly = 0;        // set by the caller
    uint8_t m_aSquares[64] = {};  // the reference position, copied in by the caller
    uint8_t m_aFlags[2] = {0, 0};  // set by the caller while the reference is in use
};
static_assert(sizeof(TZugzwangTriangleReference) == 74);
static_assert(std::is_trivially_copyable_v<TZugzwangTriangleReference>);

inline constexpr int ZT_R = 0, ZT_C1 = 1, ZT_C2 = 2, ZT_Q = 3;

// Fills the record from the position with the white queen on queenSquare (the squares,
// the ply byte are the caller's) and returns it.
TZugzwangTriangleReference& BuildZugzwangTriangleReference(TChessboard& position, TZugzwangTriangleReference& ref,
                                                           uint8_t queenSquare);
// With the white queen moved to the square for the test, some square next to the black
// king holds no black piece and is not attacked by White.
bool DoesQueenOnSquareLeaveBlackKingFlight(TChessboard& position, uint8_t square);
// The position matches the reference: one white queen, a black rook, and every square as
// in the reference except where the queen or rook stands on (or left) one of the pattern's
// squares, or black pawns differ.
bool MatchesZugzwangTrianglePattern(const TChessboard& position, const TZugzwangTriangleReference& ref);
