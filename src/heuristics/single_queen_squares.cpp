#include "heuristics/single_queen_squares.h"

#include "core/attackers.h"
#include "core/chessboard.h"

// Minimal form: no square passes the single-queen square test yet, so the word is 255 (none)
// and the pattern's first variant is never taken.
uint32_t PackSingleQueenSquares(const TChessboard&) { return 255; }

bool AreWhitePiecesBlockedByDefendedPawns(const TChessboard& position) {
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = position.squares[s];
        if (!(code & COLOR_WHITE)) continue;
        const uint8_t kind = code & KIND_MASK;
        if (kind == KIND_QUEEN) continue;
        if (kind == KIND_PAWN && position.whiteQueens == 0) continue;
        if (RankOf(uint8_t(s)) > 5) return false;
        const uint8_t above = uint8_t(s + 8);
        if (!IsBlackPawnCode(position.squares[above])) return false;
        uint8_t entry = 0;
        if (!FindUnpinnedBlackNonKingAttackerOfSquare(position, int8_t(FileOf(above)), int8_t(RankOf(above)), &entry))
            return false;
    }
    return true;
}
