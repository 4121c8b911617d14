#pragma once
// Brute-force answers for the tests: every legal move made with the outside-search
// make-moves, then every reply.
#include <cstdint>

#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/movegen.h"

// Calls visit(child, move) for each legal move of the side to move, made on the next ply
// slot; stops when visit returns true.
template <class FVisit>
void ForEachLegalMove(TChessboard& b, FVisit&& visit) {
    const bool white = b.IsWhiteToMove();
    TMove moves[256];
    for (int sq = 0; sq < 64; ++sq) {
        if (!(b.squares[sq] & (white ? COLOR_WHITE : COLOR_BLACK))) continue;
        uint8_t n = white ? GenerateWhitePieceMoves(b, uint8_t(sq), moves) : GenerateBlackPieceMoves(b, uint8_t(sq), moves);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* child = CopyToNextPlySlot(b);
            TMove m = moves[i];
            uint8_t r = white ? PlayWhiteMove(*child, m) : PlayBlackMove(*child, m, false);
            if (r != MOVE_REFUSED && visit(*child, m)) return;
        }
    }
}

// White to move mates within `moves` moves.
inline bool OracleMates(TChessboard& b, int moves) {
    bool mate = false;
    ForEachLegalMove(b, [&](TChessboard& c, TMove) {
        bool reply = false, refuted = true;
        ForEachLegalMove(c, [&](TChessboard& d, TMove) {
            reply = true;
            refuted = moves > 1 && OracleMates(d, moves - 1);
            return !refuted;
        });
        return mate = reply ? refuted : c.blackKingChecker != NO_SQUARE;
    });
    return mate;
}
