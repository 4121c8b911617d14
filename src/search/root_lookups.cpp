#include "search/root_lookups.h"

#include "core/line_trace.h"
#include "problems/chess_problem.h"

const TChessboard& GetRootPosition(const TChessboard& position) {
    const TChessboard* p = &position;
    while (p->parent) p = p->parent;
    return *p;
}

TChessboard& GetRootPosition(TChessboard& position) {
    TChessboard* p = &position;
    while (p->parent) p = p->parent;
    return *p;
}

void ListSeaSnakeFigureSquares(const TChessboard& position, uint8_t* list) {
    const TChessProblem* problem = position.problem;
    if (!problem) return;
    const bool bBeforeLastMove = !problem->m_setSeaSnakeMoves.empty();
    for (uint8_t root : problem->m_setSeaSnakeSquares) {
        const uint8_t s = bBeforeLastMove ? TracePieceFromRootSquareBeforeLastMove(position, root)
                                          : TracePieceFromRootSquare(position, root);
        if (s == NO_SQUARE) continue;
        const uint8_t n = list[23];
        bool listed = false;
        for (int i = 0; i < n && !listed; ++i) listed = list[i] == s;
        if (listed || n >= 23) continue;
        list[n] = s;
        list[23] = uint8_t(n + 1);
    }
}

bool IsSeaSnakeMove(const TChessboard& position, uint32_t move) {
    const TChessProblem* problem = position.problem;
    if (!problem || problem->m_setSeaSnakeMoves.empty()) return true;
    return problem->m_setSeaSnakeMoves.count(TMove::FromUint32(move)) != 0;
}
