#pragma once
// Making moves outside the search: the user's board, solve control, stored lines.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Plays White's move on the position (a fresh copy in a ply slot, parent link set).
// 0 = refused (the position is then partly changed and must be thrown away), 1 = made.
// The score byte of *pMove is set to 1 for an en passant capture, else 0.
uint8_t PlayWhiteMove(TChessboard* pPosition, TMove* pMove);
// Black's counterpart; chKnownLegal has no effect. 0 = refused, 1 = made.
uint8_t PlayBlackMove(TChessboard* pPosition, TMove* pMove, uint8_t chKnownLegal);
