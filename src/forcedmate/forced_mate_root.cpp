#include "forcedmate/forced_mate_root.h"

#include "core/chessboard.h"

// Minimal form: the forced-mate search is never selected (SH_FINDFORCEDMATE stays off), so
// the dispatch finds no forced mate and the move is left to the other passes.
template <int Mode>
bool RunFindForcedMate(TChessboard& root) {
    (void)root;
    return false;
}

template bool RunFindForcedMate<0>(TChessboard&);
