#pragma once
// Squares next to two squares at once (the king's routes to a square two steps away).
#include <cstdint>

#include "core/move.h"

// Clears the list and stores every square adjacent to both a and b once, in ascending
// order: for two squares two steps apart on a diagonal the middle square, else the two or
// three squares of the middle file or rank that lie on the board.
void ListCommonNeighbourSquares(uint8_t a, uint8_t b, CSmallSquareSet& out);
