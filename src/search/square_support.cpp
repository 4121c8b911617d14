#include "search/square_support.h"

#include "core/attacks.h"
#include "core/support_squares.h"
#include "core/square_geometry.h"

bool IsSquareDefendedByWhite(const TChessboard& position, int8_t file, int8_t rank) {
    const uint8_t* sq = position.squares;
    uint8_t target = MakeSquare(file, rank);
    if (rank >= 1) {
        if (file > 0 && sq[MakeSquare(file - 1, rank - 1)] == WHITE_PAWN) return true;
        if (file < 7 && sq[MakeSquare(file + 1, rank - 1)] == WHITE_PAWN) return true;
    }
    if (position.whiteKnights) {
        uint8_t cls = KnightJumpClass[target];
        for (int i = 0; i < KnightJumpCount[cls]; ++i)
            if (sq[target + KnightJumpOffsets[cls][i]] == WHITE_KNIGHT) return true;
    }
    auto reaches = [&](uint8_t s, bool diagonalToo) {
        return ReachesAlongClearLine(position, s, target, true, diagonalToo);
    };
    if (position.pieceCacheValid) {
        if (position.whiteQueens && reaches(position.whiteQueenSquare, true)) return true;
        for (int i = 0; i < position.whiteRooks && i < 2; ++i)
            if (reaches(position.whiteRookSquares[i], false)) return true;
        return false;
    }
    for (int s = 0; s < 64; ++s) {
        if (sq[s] == WHITE_QUEEN && reaches(uint8_t(s), true)) return true;
        if (sq[s] == WHITE_ROOK && reaches(uint8_t(s), false)) return true;
    }
    return false;
}

bool CanWhiteSupportSquare(TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    // Minimal form: the larger test is not built yet; it answers as the near-king test
    // does, and fills no list.
    (void)list;
    return CanWhiteSupportSquareNearKing(position, file, rank, 0);
}
