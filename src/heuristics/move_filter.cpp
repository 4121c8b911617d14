#include "heuristics/move_filter.h"

#include "core/chessboard.h"
#include "search/move_generation_steps.h"

// Minimal form: keeps every move the move maker accepts, in ScoreAndSortWhiteMoves order;
// no mate is established, no hint given, no re-run asked for.
uint8_t FilterMovesBySpecialHeuristics(TChessboard& position, uint8_t count, TMove* moves, uint8_t* pMateFlag,
                                       uint8_t* pSchedulerHint, uint8_t bShallow, uint8_t* pDLFURerun) {
    (void)bShallow;
    *pMateFlag = 0;
    *pSchedulerHint = 0;
    *pDLFURerun = 0;
    return ScoreAndSortWhiteMoves(position, count, moves);
}
