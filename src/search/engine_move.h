#pragma once
// The engine's move for a position on the board when no mate is asked for: every legal
// move of the side to move is made and valued by material, by the best capture sequence
// left to the opponent and, without a stipulation, by control of the centre.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Exchange value of a piece code (kind bits): king 10, pawn 1, bishop and knight 3, rook 5,
// queen 9, empty 0.
inline int PieceExchangeValue(uint8_t code) { return PieceCaptureWeight[code & KIND_MASK]; }

// The attackers of an attacker list that can really take part: pinned entries do not count,
// nor the entries standing behind a pinned one.
int CountEffectiveAttackers(const uint8_t* list, uint8_t count);

// No piece of the colour (COLOR_BLACK or COLOR_WHITE) is attacked by a cheaper piece or by
// more pieces than defend it.
bool HasNoHangingPiece(const TChessboard& position, uint8_t colourMask);
// The material the side to move wins by its best capture sequence (0 or more), the other
// side answering alike. Moves are made in the ply slots of the position's context, at most
// one per ply the position has left.
int BestWhiteCaptureGain(TChessboard& position);
int BestBlackCaptureGain(TChessboard& position);
// The value of the position after the move for the side that made it: material x 100,
// less the opponent's best capture gain, plus the centre term when at least 236 plies
// are left (positions without a stipulation).
int EvaluateMove(TChessboard& after, TMove move);
// Adds the best-valued legal move of the side to move in `shown` to the vector (the first
// of equal values); nothing when there is none. The shown position and its pass byte stay
// as they are; copies go to the ply slots of its context. Returns the number of moves valued.
uint32_t ChooseEngineMove(const TChessboard& shown, CMoveVector& moves);
