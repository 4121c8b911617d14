#pragma once
// Questions about the position right after a White move (Black to move): a single legal
// reply, a white piece that alone stops a black promotion, and whether Black can take the
// piece that has just moved. Each leaves the position as it found it.
#include <cstdint>

#include "core/chessboard.h"

// Exactly one of Black's moves is legal, judged statically: king steps onto squares White
// does not attack, other moves by the pin rule; en passant and castling are tried on the
// next ply slot. Whether Black is in check is not looked at (callers ask after quiet moves).
bool HasBlackExactlyOneLegalMove(TChessboard& position);
// The white piece on `square` is the only guard of a promotion square of a black pawn on
// the 2nd rank (no black piece defends it), and every other promotion square of that pawn
// is covered by White and not attacked by an unpinned black officer.
bool DoesWhitePieceStopBlackPromotion(TChessboard& position, uint8_t square);
// Black can take the white piece that has just moved (not a king or pawn, not after a
// capture of an officer, and not while White keeps plenty of heavy material).
bool CanBlackCaptureLastMovedWhitePiece(TChessboard& position);
