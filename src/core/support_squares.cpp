#include "core/support_squares.h"

#include "core/attackers.h"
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
    auto offer = [&](uint8_t s) { found = IsMoveFreeOfPin<true>(b, s, target); };
    // The king, lifted, onto a square Black does not attack.
    uint8_t king = b.GetWhiteKingSquare();
    if (KingDistance(b.whiteKingFile, b.whiteKingRank, file, rank) == 1) {
        b.squares[king] = 0;
        found = !IsSquareAttackedByBlack(b, file, rank);
        b.squares[king] = WHITE_KING;
    }
    // Pawn steps and double steps.
    if (!found && rank >= 2) {
        uint8_t below = uint8_t(target - 8);
        if (b.squares[below] == WHITE_PAWN)
            offer(below);
        else if (rank == 3 && b.squares[below] == 0 && b.squares[below - 8] == WHITE_PAWN)
            offer(uint8_t(below - 8));
    }
    // Pawn captures, knights and the first slider of each line, each free of a pin.
    uint8_t entry;
    if (!found) found = FindUnpinnedWhiteNonKingAttackerOfSquare(b, file, rank, &entry);
    b.squares[target] = occupant;
    return found;
}
