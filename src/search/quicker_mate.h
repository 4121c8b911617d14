#pragma once
// Quicker-mate probes: whether White, to move, mates within fewer plies than remain, by
// the base search with the odd limits 1, 3, 5 ... .
#include <cstdint>

struct TChessboard;

// Limits 1, 3 ... up to min(plies, Depth); the first mate ends the probe. The position, the
// problem's node counter and the probe bookkeeping of the context are as before on return.
template <int Depth>
bool LookForQuickerMate(TChessboard& position);
// The instance for a depth known at run time (odd depths 1-17, an even depth the odd one
// below it; 0 and 19 or more: no probe).
bool LookForQuickerMateToDepth(TChessboard& position, int depth);
// The quicker-mate check of the solving mode (a position below the root, White to move):
// the limit from the problem's setting or the default rule, then the probes.
bool FindQuickerMate(TChessboard& position);
