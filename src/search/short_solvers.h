#pragma once
// Short solvers of the mate search that the position core calls.
struct TChessboard;

// White to move: White forces mate in two moves (within 3 plies).
bool IsMateInTwo(TChessboard& position);
