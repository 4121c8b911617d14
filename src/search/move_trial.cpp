#include "search/move_trial.h"

#include "core/chessboard.h"
#include "heuristics/heuristic_bits.h"

// Minimal form: the pattern is never recognised; the heuristic stays as it was.
bool DetectSingleQueenMate(TChessboard& position) { return (position.Heur & SH_SINGLEQUEENMATE) != 0; }
