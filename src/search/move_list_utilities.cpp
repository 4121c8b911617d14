#include "search/move_list_utilities.h"

#include <cstring>

#include "core/attacks.h"
#include "search/king_line_tests.h"
#include "core/white_king_moves.h"

uint8_t AddWhiteKingMovesToDistanceTwo(const TChessboard& b, TMove* moves, uint8_t count) {
    TMove king[16];
    const uint8_t n = GenerateWhiteKingMoves(b, b.whiteKingFile, b.whiteKingRank, king);
    uint8_t total = count;
    for (int i = 0; i < n; ++i) {
        const TMove m = king[i];
        const int df = AbsOf(FileOf(m.to) - b.blackKingFile), dr = AbsOf(RankOf(m.to) - b.blackKingRank);
        if ((df > dr ? df : dr) != 2) continue;
        bool listed = false;
        for (int j = 0; j < count && !listed; ++j) listed = moves[j] == m;
        if (listed || total >= MOVE_LIST_CAPACITY) continue;
        moves[total].from = m.from;
        moves[total].to = m.to;
        moves[total].kind = m.kind;
        ++total;
    }
    return total;
}

uint8_t KeepWhiteMovesReachingBlackKingZone(const TChessboard& b, TMove* moves, uint8_t count) {
    for (int i = count - 1; i >= 0; --i) {
        const uint8_t from = moves[i].from;
        if ((b.squares[from] & KIND_MASK) >= KIND_BISHOP && DoesWhitePieceReachBlackKingZone(b, from)) continue;
        for (int j = i; j + 1 < count; ++j) moves[j] = moves[j + 1];
        --count;
    }
    return count;
}

TMoveTrialRecord* InitMoveTrialRecord(TMoveTrialRecord* record, TMove move) {
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->m_Move = move;
    record->m_aBounds[0] = 32767;
    record->m_aBounds[1] = 32767;
    return record;
}
