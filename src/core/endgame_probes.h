#pragma once
// Board tests of small endings that let the black make-move prune a move after which
// White cannot force mate. All read the position only; they are called with White to
// move, on the material their caller has established.
#include <cstdint>

#include "core/chessboard.h"

// The square of the first white pawn from a1 on; NO_SQUARE when White has none.
uint8_t FindFirstWhitePawn(const TChessboard& position);
// A bishop on `bishop` does not control the promotion corner of a rook pawn on pawnFile.
inline constexpr bool IsWrongBishopFor(uint8_t bishop, int pawnFile) {
    return SquareColor(bishop) != ((pawnFile - 1) & 1);
}

// King and pawn against the bare king: true when White cannot win.
bool IsKPvKDrawn(const TChessboard& position);
// King, bishop and pawn against the bare king: true when drawn (wrong rook pawn).
bool IsKBPvKDrawn(const TChessboard& position);
// True when some white pawn can capture now, en passant included.
bool CanWhitePawnCapture(const TChessboard& position);
// p: the square of a white rook pawn. True when two black pawns could come to the file
// beside the rook file with the captures White's material allows.
bool CanBlackPawnsReachFileBesideRookPawn(const TChessboard& position, uint8_t p);
