#pragma once
// Short notation and move entry on the user's board: the last move written with the
// disambiguation the position needs (TChessboard::GetLastMoveShortNotation and
// FindOtherMovers are members), and typed moves in short or long notation read and played
// with the outside-search make-moves.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/chessboard.h"

// Called once with the move made (its four bytes as one 32-bit value) and -1 (the problem
// shown).
using TMoveMadeCallback = void (*)(uint32_t nMove, int32_t nProblem);

// The from square of the side to move's piece of the kind (or full piece code) that can
// go to the square; with several, the disambiguator (a file letter a-h, else a rank digit;
// a blank or 0 for none) picks one. No pin or check test. Throws ChessException
// "Error in FindPosFrom()" when there is none or no single one.
uint8_t FindPosFrom(const TChessboard& position, uint8_t chKindOrCode, uint8_t to, char chDisambiguator);

// Plays the move typed in short or long notation on the position's next ply slot with the
// outside-search make-moves. Returns the new position, or null when the text is no legal
// move here (nothing thrown). The callback, when given, is told the move.
TChessboard* MakeMove(TChessboard* pPosition, std::string_view text, TMoveMadeCallback pfnCallback);
