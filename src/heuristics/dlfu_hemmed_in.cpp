#include "heuristics/dlfu_hemmed_in.h"

#include "search/black_slider_steps.h"

// Minimal form: the three tests answer true only when the piece has no first step at all
// along its lines (every neighbour on them holds a black piece, is off the board or is
// barred by a pin); the deeper look beyond the neighbours is not made yet, so fewer
// figures count as blocked.
bool IsBlackQueenHemmedIn(TChessboard& b, int8_t f, int8_t r, CSmallSquareSet&, TDLFUScratch&) {
    return !CanBlackPieceStepStraight(b, f, r) && !CanBlackPieceStepDiagonally(b, f, r);
}

bool IsBlackRookHemmedIn(TChessboard& b, int8_t f, int8_t r, CSmallSquareSet&, TDLFUScratch&) {
    return !CanBlackPieceStepStraight(b, f, r);
}

bool IsBlackBishopHemmedInBeyondNeighbours(TChessboard& b, int8_t f, int8_t r, CSmallSquareSet&, TDLFUScratch&,
                                           uint8_t) {
    return !CanBlackPieceStepDiagonally(b, f, r);
}
