#include "heuristics/node_test.h"

#include "core/chessboard.h"

// Minimal form: no heuristic test is built yet, so no position is ever doubtful and the
// search goes on everywhere (results stay exact).
int8_t IsMateDoubtfulByHeuristics(TChessboard& position, TMove* pReply) {
    (void)position, (void)pReply;
    return 0;
}

// Minimal form: as IsMateDoubtfulByHeuristics; no reason is written.
int8_t IsMateDoubtfulByHeuristicsLog(TChessboard& position, TMove* pReply) {
    (void)position, (void)pReply;
    return 0;
}
