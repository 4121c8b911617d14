#pragma once
// Leaf counts of the move tree (perft) made with the outside-search make-moves: every
// generated move is made on a copy in the next ply slot and counts when it is accepted.
// Shared by the perft tests and bench/perft.
#include <cstdint>
#include <string>

#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "parallel/position_with_context.h"

namespace perft {

inline uint64_t CountLeaves(TChessboard& node, int depth) {
    const bool white = node.IsWhiteToMove();
    uint64_t total = 0;
    TMove moves[256];
    auto visit = [&](uint8_t n) {
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* child = CopyToNextPlySlot(node);
            uint8_t r = white ? PlayWhiteMove(*child, moves[i]) : PlayBlackMove(*child, moves[i], false);
            if (r == MOVE_REFUSED) continue;
            total += depth <= 1 ? 1 : CountLeaves(*child, depth - 1);
        }
    };
    uint8_t checker = white ? node.whiteKingChecker : node.blackKingChecker;
    if (checker != NO_SQUARE) {
        visit(white ? GenerateWhiteCheckEvasions(node, moves) : GenerateBlackCheckEvasions(node, moves));
        return total;
    }
    const uint8_t side = white ? COLOR_WHITE : COLOR_BLACK;
    for (int sq = 0; sq < 64; ++sq) {
        if (!(node.squares[sq] & side)) continue;
        visit(white ? GenerateWhitePieceMoves(node, uint8_t(sq), moves) : GenerateBlackPieceMoves(node, uint8_t(sq), moves));
    }
    return total;
}

// Sets up a root from a FEN (the side to move is honoured; castling rights follow the
// placement, and a root has no en passant); the root needs a search context of its own
// for the ply slots. False when the text is no position.
inline bool SetUpRoot(TChessboard& root, const std::string& fen) {
    if (!root.SetFromFEN(fen, nullptr, nullptr)) return false;
    size_t side = fen.find(' ');
    if (side != std::string::npos) side = fen.find_first_not_of(' ', side);
    bool white = side == std::string::npos || fen[side] != 'b';
    root.pliesLeft = white ? 201 : 200;
    root.rootPlies = root.pliesLeft;
    return true;
}

}  // namespace perft
