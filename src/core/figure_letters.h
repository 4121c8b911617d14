#pragma once
// Figure letters of problem texts and FEN: the English letters and the Polish ones
// (G bishop, W rook, H queen, S knight), in either case.
#include <cstdint>

// The piece kind (king 1, pawn 2, bishop 4, rook 8, queen 12, knight 16) of a letter;
// throws ChessException "Unknown figure letter: " followed by the character otherwise.
uint8_t FigureLetterToKind(char letter);
