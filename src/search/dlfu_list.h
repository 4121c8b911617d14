#pragma once
// The list of black figures that SH_DONTLETFIGUREUNBLOCK keeps in place: held in the
// position record (the board's list, 255 for a captured figure) and in the search context
// (count, the squares where the figures were added, their squares at the root), in the
// same order. At most eight figures: every operation is bounded by that.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// Appends the black figure on `square` (switching the heuristic on when it is off): the
// list index it got, or 255 when it is listed already, the list is full, or it is (or came
// from) a black pawn while pawns may not be listed. The WithParams twin also recomputes
// HeurParams.
uint8_t AddDLFUSquare(TChessboard& position, uint8_t square);
uint8_t AddDLFUSquareWithParams(TChessboard& position, uint8_t square);
// Removes entry `index` from the context's lists and the position's list, closing the gap;
// an index beyond the count changes nothing.
void RemoveDLFUSquare(TChessboard& position, uint8_t index);
// DLFU is on and the last move ended on the square of a listed figure.
bool IsLastMoveToDLFUSquare(const TChessboard& position);
// A listed figure (not standing on `square`) attacks it and may move there pin-safely.
bool CanDLFUFigureReachSquare(const TChessboard& position, uint8_t square);
// Black's last move completed the blockade of every listed figure. Rewrites the position's
// list with the figures traced through the line.
bool IsDLFUBlockadeCompletedByLastMove(TChessboard& position);
// Figure i can leave its blockade towards the square just vacated (or, failing that, the
// square figure j was added on).
bool CanDLFUFigureUnblockTowards(TChessboard& position, uint8_t i, uint8_t j);
// The figure `piece`, arrived on B (next to its recorded square w) by the step (df, dr),
// can go on from B.
bool CanFigureMoveOnFromSquare(const TChessboard& position, uint8_t w, uint8_t b, uint8_t piece, int8_t df,
                               int8_t dr);

// Switches DLFU on for the position from the context's list, merging the further squares.
void SetDLFUOnPosition(TChessboard& position);
// The listed figures of the kind (as they stood at the root) still blocked in the position;
// at the root the value the set-up recorded.
uint8_t CountBlockedDLFUQueens(TChessboard& position);
uint8_t CountBlockedDLFURooks(TChessboard& position);
uint8_t CountBlockedDLFUBishops(TChessboard& position);
uint8_t CountBlockedDLFUKnights(TChessboard& position);
// The first of the position's eight entries equal to the square; 255 when none.
uint8_t GetDLFUSquareIndex(const TChessboard& position, uint8_t square);
// SH_FINDFORCEDMATE is on and the forced-mate kind is 4 or more.
bool IsForcedMateKindAboveThree(const TChessboard& position);
