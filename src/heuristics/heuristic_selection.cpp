#include "heuristics/heuristic_selection.h"

#include "core/chessboard.h"
#include "search/move_generation_steps.h"

// Minimal form: no heuristic is selected (Heur and HeurParams stay 0, the search is
// exhaustive); every legal root move is kept, in ScoreAndSortWhiteMoves order; nothing is
// established.
uint8_t PrepareRootMoves(TChessboard& root, uint8_t count, TMove* moves, TMove* pEstablished,
                         uint8_t* pEstablishedCount) {
    (void)pEstablished;
    *pEstablishedCount = 0;
    root.Heur = 0;
    root.HeurParams = 0;
    return ScoreAndSortWhiteMoves(root, count, moves);
}

// Minimal form: without heuristics there is nothing to relax.
uint8_t CountSpecialHeuristicsRelaxations(TChessboard& root) {
    (void)root;
    return 0;
}

// Minimal form: no relaxation step exists.
bool TryRelaxSpecialHeuristics(TChessboard& root) {
    (void)root;
    return false;
}
