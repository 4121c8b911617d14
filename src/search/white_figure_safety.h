#pragma once
// Whether an attacked white piece can get away: a static estimate, not a search. A move is
// safe when the piece cannot be taken on its new square, or when the exchange Black can
// start there does not win material by the exchange values. Every test leaves the position
// byte for byte as it found it.
#include <cstdint>

#include "core/chessboard.h"

// The white pawn, bishop, rook, queen or knight on the square has a safe move (in check:
// a safe answer to the check); false for the king and for anything else.
bool HasWhitePieceSafeMove(TChessboard& position, uint8_t square);
// White in single check: the piece on the square takes the checker without losing it, or
// interposes where it is not lost. False for the king.
bool HasWhitePieceSafeCheckAnswer(TChessboard& position, uint8_t square);
// The white piece on `from` going to `to` would be lost there (1) or not (0); a move that
// uncovers a check on the black king is safe unless the black king can take.
bool IsWhiteInterpositionRefuted(TChessboard& position, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                 int8_t toRank);
// The white piece on the square has a legal step (sliders: one square; pawns: no double
// step, no en passant; the king onto an unattacked square).
bool IsWhitePieceMobile(TChessboard& position, uint8_t square);
