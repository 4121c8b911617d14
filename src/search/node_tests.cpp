#include "search/node_tests.h"

// Minimal form: never reports a blocked black camp, so the precalculated-data probe
// falls back to its other tests.
bool IsBlackBlockedExceptForWhiteQueen(TChessboard&, int) { return false; }

// Minimal form: reports no continuation, so the key-figure heuristic switches itself off
// (the search then looks at more moves, never fewer).
uint8_t CollectKeyFigureContinuations(TChessboard&, TMove*) { return 0; }
