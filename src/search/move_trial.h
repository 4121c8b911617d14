#pragma once
// Move-trial services that the make-moves call.
struct TChessboard;

// When Black is not in check and the single-queen-mate pattern holds, switches
// SH_SINGLEQUEENMATE on in the position and records the variant in the search context;
// returns whether the heuristic is now on.
bool DetectSingleQueenMate(TChessboard& position);
