#pragma once
// Tests of the single-queen-mate pattern that the node tests and the board display share.
#include <cstdint>

struct TChessboard;

// The pattern test of SH_SINGLEQUEENMATE for the variant (0 or 1).
bool IsSingleQueenMatePattern(TChessboard& position, uint8_t variant);
// A black piece other than the king (and other than one already on the square) can legally
// move to the square: pins and checks considered, pawns by their steps and captures.
bool CanBlackPieceMoveToSquare(TChessboard& position, int8_t file, int8_t rank);
