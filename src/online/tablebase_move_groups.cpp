#include "online/tablebase_move_groups.h"

#include <algorithm>

#include "core/move_text.h"

namespace {

int16_t TablebaseMoveKey(const TTablebaseMove& entry, bool bWhiteToMove) {
    const int r = entry.m_chCategory;
    const int d = entry.m_shDtm;
    const bool absent = d == TABLEBASE_DTM_NONE;
    if (absent || d == 0) {
        if (r == TABLEBASE_WIN) return bWhiteToMove ? -32767 : 32767;
        if (r == TABLEBASE_LOSS) return bWhiteToMove ? 32767 : -32767;
        if (r == TABLEBASE_DRAW || (d == 0 && r == TABLEBASE_CATEGORY_NONE)) return 0;
        return -32768;
    }
    if (!bWhiteToMove) return int16_t(d);
    int v = -d;
    if (v >= 1 && v <= 32766 && v % 2 == 0) ++v;
    return int16_t(std::clamp(v, -32768, 32767));
}

}  // namespace

bool GroupTablebaseMovesByValue(const TTablebaseAnswer* pAnswer, TTablebaseMoveGroups& groups,
                                const TChessboard& position) {
    if (!pAnswer || pAnswer->m_shMoveCount < 0) return false;
    const bool white = position.IsWhiteToMove();
    const size_t count = std::min(size_t(pAnswer->m_shMoveCount), pAnswer->m_vMoves.size());
    for (size_t i = 0; i < count; ++i) {
        const TTablebaseMove& entry = pAnswer->m_vMoves[i];
        const TMove m = entry.m_move;
        char text[8] = "";
        if (m.from < 64 && m.to < 64) {
            const uint8_t piece = position.squares[m.from];
            const bool capture = (piece & KIND_MASK) == KIND_PAWN ? FileOf(m.from) != FileOf(m.to)
                                                                  : position.squares[m.to] != 0;
            MoveToText(m, text, piece, capture);
        }
        groups[TablebaseMoveKey(entry, white)].push_back({m, text, entry.m_chDtz});
    }
    return true;
}
