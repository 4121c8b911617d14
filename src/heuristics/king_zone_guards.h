#pragma once
// Counts of the heuristic set-up about the fight around the black king.
#include <cstdint>

#include "core/chessboard.h"

// The number of distinct unpinned white pieces other than the king and pawns that attack
// at least one square next to the black king.
uint8_t CountWhitePiecesGuardingBlackKingZone(const TChessboard& position);
// 1 when a black piece other than the king and the pawns has a legal move (with White to
// move, after a White pass on the next ply slot); the black piece that checked the white
// king in the parent of a position reached by a pass also counts. Else 0.
uint8_t HasMobileBlackOfficer(TChessboard& position);
