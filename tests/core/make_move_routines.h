#pragma once
// The make-move routines in the shape that TPositionWithContext::Try calls, for the
// make-move tests that play lines of positions.
#include "core/chessboard.h"
#include "core/make_move.h"
#include "parallel/position_with_context.h"

inline uint8_t SearchWhite(TChessboard& b, TMove& m) { return MakeWhiteMove(b, m); }
inline uint8_t PlayWhite(TChessboard& b, TMove& m) { return PlayWhiteMove(b, m); }
inline uint8_t MateTestWhite(TChessboard& b, TMove& m) { return MakeWhiteMoveForMateTest(b, m); }
inline uint8_t LeanWhite(TChessboard& b, TMove& m) { return PlayWhiteMoveLean(b, m); }
inline uint8_t SearchBlack(TChessboard& b, TMove& m) { return MakeBlackMove(b, m, false); }
inline uint8_t SearchBlackKnownLegal(TChessboard& b, TMove& m) { return MakeBlackMove(b, m, true); }
inline uint8_t PlayBlack(TChessboard& b, TMove& m) { return PlayBlackMove(b, m, false); }
inline uint8_t PlayBlackKnownLegal(TChessboard& b, TMove& m) { return PlayBlackMove(b, m, true); }
inline uint8_t VariantBlack(TChessboard& b, TMove& m) { return PlayVariantBlackMove(b, m, false); }
