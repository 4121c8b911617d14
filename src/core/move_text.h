#pragma once
// Moves as text in long notation: "e2-e4", "Ng1-f3", "d4:e5", "e7-e8Q", "0-0", "0-0-0".
#include <cstdint>
#include <string_view>

#include "core/move.h"

// Writes the long-notation text of the move into buffer (at least 7 bytes) and ends it
// with a zero: the piece letter in front for men other than pawns, from square, ":" for a
// capture or "-", to square, the promotion letter behind (then no letter in front). A
// king move of two or more files becomes "0-0" (to the g file) or "0-0-0"; a pass is "-";
// a square above 63 gives an empty text. Returns the last character written (0 if none).
char MoveToText(TMove move, char* buffer, uint8_t chPieceCode, bool bCapture);

// Parses a long-notation text (blanks around it allowed) into the move; castling "0-0"
// and "0-0-0" go to the king's squares of the side given by bWhite. The score byte is
// set to 0. Throws ChessException "Empty string", "Improper string length" or "Improper
// full description of move", and the figure-letter string exception for a trailing
// letter that names no piece.
void TextToMove(TMove& move, std::string_view text, bool bWhite);
