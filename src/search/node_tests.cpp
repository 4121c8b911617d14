#include "search/node_tests.h"

#include "parallel/search_context.h"

// Minimal form: never reports a blocked black camp, so the precalculated-data probe
// falls back to its other tests.
bool IsBlackBlockedExceptForWhiteQueen(TChessboard&, int) { return false; }

// Minimal form: reports no continuation, so the key-figure heuristic switches itself off
// (the search then looks at more moves, never fewer).
uint8_t CollectKeyFigureContinuations(TChessboard&, TMove*) { return 0; }

// Minimal form: the blocked-camp tests are not built yet; they report "not blocked", so
// no position gets a custom type of precalculated data through them (it is searched).
bool AreAllBlackPiecesBlocked(const TChessboard&, void*) { return false; }

// Minimal form: as AreAllBlackPiecesBlocked.
bool AreAllBlackPiecesPermanentlyBlocked(const TChessboard&, void*) { return false; }

// Minimal form: the search for the sea-snake piece away from its pendulum squares is not
// built yet; it is reported as not found (the callers then keep it in their keys).
uint8_t FindSeaSnakePieceSquare(const TChessboard&, const TSeaSnakeInfo&) { return 255; }
