#pragma once
// Problems set up from a FEN for the root solves (TPositionWithContext with TProblemRoot),
// and a brute-force oracle of the keys of a #n that plays every line with the
// outside-search move makers (no search code).
#include <algorithm>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/move.h"
#include "core/movegen.h"
#include "core/position_test_util.h"
#include "parallel/position_with_context.h"
#include "problems/chess_problem.h"

inline std::vector<std::string> SortedTexts(const CMoveVector& v) {
    std::vector<std::string> out;
    for (const TMove& m : v) out.push_back(MoveText(m));
    std::sort(out.begin(), out.end());
    return out;
}

namespace oracle {

inline uint8_t AllMoves(const TChessboard& b, bool white, TMove* moves) {
    uint8_t n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (white && (b.squares[sq] & COLOR_WHITE)) n = uint8_t(n + GenerateWhitePieceMoves(b, uint8_t(sq), moves + n));
        if (!white && (b.squares[sq] & COLOR_BLACK)) n = uint8_t(n + GenerateBlackPieceMoves(b, uint8_t(sq), moves + n));
    }
    return n;
}

// Calls fn(position after the move, move) for each legal move of the side in b, in the
// order of AllMoves, until fn answers true; answers whether it did. b must stay valid: it
// is the parent of the positions handed to fn.
template <typename F>
inline bool AnyLegalMove(TChessboard& b, bool white, F fn) {
    TMove moves[256];
    const uint8_t n = AllMoves(b, white, moves);
    for (uint8_t i = 0; i < n; ++i) {
        TChessboard c = b;
        c.parent = &b;
        c.context = nullptr;
        TMove m = moves[i];
        if ((white ? PlayWhiteMove(c, m) : PlayBlackMove(c, m)) == MOVE_REFUSED) continue;
        if (fn(c, moves[i])) return true;
    }
    return false;
}

inline bool BlackInCheck(const TChessboard& b) { return b.blackKingChecker != NO_SQUARE; }

bool WhiteMates(TChessboard& b, int moves);

// Black to move after a White move: every reply loses within `moves` more White moves.
inline bool AllRepliesLose(TChessboard& b, int moves) {
    bool any = false;
    const bool refuted = AnyLegalMove(b, false, [&](TChessboard& c, TMove) {
        any = true;
        return moves == 0 || !WhiteMates(c, moves);
    });
    return !refuted && (any || BlackInCheck(b));
}

inline bool WhiteMates(TChessboard& b, int moves) {
    return AnyLegalMove(b, true, [&](TChessboard& c, TMove) { return AllRepliesLose(c, moves - 1); });
}

// The keys of a #n from b (White to move).
inline std::vector<std::string> Keys(TChessboard b, int moves) {
    b.context = nullptr;
    b.problem = nullptr;
    std::vector<std::string> keys;
    AnyLegalMove(b, true, [&](TChessboard& c, TMove m) {
        if (AllRepliesLose(c, moves - 1)) keys.push_back(MoveText(m));
        return false;
    });
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

}  // namespace oracle
