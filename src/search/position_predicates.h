#pragma once
// Static tests on positions that the make-moves ask while they keep the ending flags.
#include <cstdint>

struct TChessboard;

// Every white pawn stands on the edge file (a or h) of the first one found a1..h8, or
// White has no pawn.
bool AreAllWhitePawnsOnOneRookFile(const TChessboard& position);
// A black pawn stands on the file, on ranks 2 to 7.
bool HasBlackPawnOnFile(const TChessboard& position, int file);
// No white pawn can promote or come near the black king within the moves left.
bool AreWhitePawnsTooSlowToHelp(const TChessboard& position);
