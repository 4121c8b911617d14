#include "search/position_predicates.h"

#include "core/chessboard.h"

bool AreAllWhitePawnsOnOneRookFile(const TChessboard& b) {
    int file = -1;
    for (int sq = 8; sq < 56; ++sq) {
        if (b.squares[sq] != WHITE_PAWN) continue;
        if (file < 0) {
            file = FileOf(uint8_t(sq));
            if (file != 0 && file != 7) return false;
        } else if (FileOf(uint8_t(sq)) != file) {
            return false;
        }
    }
    return true;
}

bool HasBlackPawnOnFile(const TChessboard& b, int file) {
    for (int rank = 1; rank <= 6; ++rank)
        if (IsBlackPawnCode(b.squares[MakeSquare(file, rank)])) return true;
    return false;
}

// Minimal form: answers that the pawns may still help, so no line is cut for their
// slowness.
bool AreWhitePawnsTooSlowToHelp(const TChessboard&) { return false; }
