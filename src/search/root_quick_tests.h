#pragma once
// The quick tests of the root solves: root moves decided from the register and the short
// solvers alone, and the count behind the thread-count request.
#include <cstdint>

#include "core/move.h"

struct TChessboard;

// White to move: the first move after which every Black reply is shown mated by the quick
// tests (limit plies - 2); all zero when none, or when the run is too short for the
// register or the placement is incomplete.
TMove FindWhiteMoveWithKnownMate(TChessboard& position);
// Black to move: every legal reply shown mated within the limit (0: plies remaining - 1)
// by the register, the short solvers or the precalculated data. 1 all shown, 255 some not
// decided, 0 a reply escapes (register no-mate, a pruned reply) or Black is stalemated.
uint8_t AreAllBlackRepliesMatedByQuickTests(TChessboard& position, uint16_t limit);
// The root solve's quick test of a root move (Black to move after it): 1 proved, 255 not.
uint8_t IsRootMoveProvedByQuickTests(TChessboard& afterMove);
// Moves of the list marked by the heuristics (kind bit 0x80) with a non-zero ordering byte.
uint8_t CountMarkedRootMoves(const TMove* moves, uint8_t count);
