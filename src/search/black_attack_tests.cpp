#include "search/black_attack_tests.h"

#include "core/attacks.h"
#include "core/lines.h"

bool IsSquareAttackedByUnpinnedBlackKnight(const TChessboard& position, int8_t file, int8_t rank) {
    if (position.blackKnights == 0) return false;
    uint8_t target = MakeSquare(file, rank);
    uint8_t cls = KnightJumpClass[target];
    for (int i = 0; i < KnightJumpCount[cls]; ++i) {
        uint8_t s = uint8_t(target + KnightJumpOffsets[cls][i]);
        if (position.squares[s] == BLACK_KNIGHT && IsBlackMovePinSafe(position, s, target)) return true;
    }
    return false;
}

namespace {

// On each of the given lines the first piece met: `code` exactly, free to take.
bool IsFirstOnLines(const TChessboard& b, int file, int rank, uint8_t code, bool straight, bool diagonal) {
    static constexpr int8_t kDf[8] = {0, 0, -1, 1, 1, -1, 1, -1}, kDr[8] = {-1, 1, 0, 0, 1, 1, -1, -1};
    uint8_t target = MakeSquare(file, rank);
    for (int i = straight ? 0 : 4; i < (diagonal ? 8 : 4); ++i) {
        uint8_t s = 0;
        if (FindFirstPieceOnRay(b.squares, file, rank, kDf[i], kDr[i], &s) == code && IsBlackMovePinSafe(b, s, target))
            return true;
    }
    return false;
}

}  // namespace

bool IsSquareAttackedByUnpinnedBlackBishop(const TChessboard& position, int8_t file, int8_t rank) {
    return position.blackBishops && IsFirstOnLines(position, file, rank, BLACK_BISHOP, false, true);
}

bool IsSquareAttackedByUnpinnedBlackRook(const TChessboard& position, int8_t file, int8_t rank) {
    return position.blackRooks && IsFirstOnLines(position, file, rank, BLACK_ROOK, true, false);
}

bool IsSquareAttackedByUnpinnedBlackQueen(const TChessboard& position, int8_t file, int8_t rank) {
    return position.blackQueens && IsFirstOnLines(position, file, rank, BLACK_QUEEN, true, true);
}
