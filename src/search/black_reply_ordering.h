#pragma once
// Ordering of Black's replies in the Black-to-move nodes.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// Filters and orders the replies (Black to move) in place; returns the new count, whose
// replies are legal, or a negative value when the ordering decided the node (-1 doubtful,
// -2 no mate, -3 and below repetition).
int OrderBlackRepliesVerified(TChessboard& position, uint8_t count, TMove* replies);
// The same for the logging search.
int OrderBlackRepliesVerifiedLog(TChessboard& position, uint8_t count, TMove* replies);
// The short ordering of the short solvers: orders without the heuristic node test and
// without the legality filter; a negative count marks the result as not to be stored.
int OrderBlackRepliesShortUnverified(TChessboard& position, uint8_t count, TMove* replies);
