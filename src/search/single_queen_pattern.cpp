#include "search/single_queen_pattern.h"

#include "core/chessboard.h"
#include "core/movegen.h"
#include "search/legal_filters.h"

// Minimal form: the pattern is never recognised (the heuristic's pattern test is not built
// yet), so callers fall back to their other tests.
bool IsSingleQueenMatePattern(TChessboard&, uint8_t) { return false; }

bool CanBlackPieceMoveToSquare(TChessboard& position, int8_t file, int8_t rank) {
    const uint8_t target = MakeSquare(file, rank);
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = position.squares[s];
        if (!(code & COLOR_BLACK) || (code & KIND_MASK) == KIND_KING || s == target) continue;
        TMove moves[32];
        uint8_t n = GenerateBlackPieceMoves(position, uint8_t(s), moves);
        n = FilterLegalBlackMoves(position, moves, n);
        for (uint8_t i = 0; i < n; ++i)
            if (moves[i].to == target) return true;
    }
    return false;
}
