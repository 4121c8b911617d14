#pragma once
// The mate test of the rules: the side to move is in check and has no legal reply.
#include "core/chessboard.h"

// The side to move is mated. White's replies are tried with the outside-search make-move
// on copies linked to the position (the search's own refuses some legal moves under its
// heuristics, which would make a position with an escape look like mate); Black's escape
// is the static escape test. The position is left as it was.
bool IsCheckmate(TChessboard& position);
