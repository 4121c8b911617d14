#include "core/support_squares.h"

#include "core/attacks.h"

// Minimal form: built from the one-line description the callers rely on; castling onto
// the square is not looked at and the flag is not read.
bool CanWhiteSupportSquareNearKing(TChessboard& position, int8_t file, int8_t rank, uint8_t flag) {
    (void)flag;
    TChessboard& b = position;
    uint8_t target = MakeSquare(file, rank);
    uint8_t occupant = b.squares[target];
    b.squares[target] = 0;
    bool found = false;
    auto offer = [&](uint8_t s) {
        if (IsMoveFreeOfPin<true>(b, s, target)) found = true;
        return found;
    };
    // The king, lifted, onto a square Black does not attack.
    uint8_t king = b.GetWhiteKingSquare();
    if (king != target && AbsOf(b.whiteKingFile - file) <= 1 && AbsOf(b.whiteKingRank - rank) <= 1) {
        b.squares[king] = 0;
        found = !IsSquareAttackedByBlack(b, file, rank);
        b.squares[king] = WHITE_KING;
    }
    // Pawns: step, double step, captures.
    if (!found && rank >= 2) {
        uint8_t below = uint8_t(target - 8);
        if (b.squares[below] == WHITE_PAWN)
            offer(below);
        else if (rank == 3 && b.squares[below] == 0 && b.squares[below - 8] == WHITE_PAWN)
            offer(uint8_t(below - 8));
        for (int side = -1; side <= 1 && !found; side += 2) {
            int f = file + side;
            if (f >= 0 && f <= 7 && b.squares[MakeSquare(f, rank - 1)] == WHITE_PAWN) offer(MakeSquare(f, rank - 1));
        }
    }
    if (!found) {
        uint8_t cls = KnightJumpClass[target];
        for (int i = 0; i < KnightJumpCount[cls] && !found; ++i) {
            uint8_t s = uint8_t(target + KnightJumpOffsets[cls][i]);
            if (b.squares[s] == WHITE_KNIGHT) offer(s);
        }
    }
    for (int df = -1; df <= 1 && !found; ++df)
        for (int dr = -1; dr <= 1 && !found; ++dr) {
            if (df == 0 && dr == 0) continue;
            uint8_t s = 0;
            uint8_t code = FindFirstPieceOnRay(b.squares, file, rank, df, dr, &s);
            uint8_t mask = (df == 0 || dr == 0) ? 0x48 : 0x44;
            if ((code & mask) == mask && !(code & COLOR_BLACK)) offer(s);
        }
    b.squares[target] = occupant;
    return found;
}
