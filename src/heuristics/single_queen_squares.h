#pragma once
// Square tests of the single-queen-mate heuristic that its set-up and the board display use.
#include <cstdint>

struct TChessboard;

// The squares passing the single-queen square test, sorted, at most four, one byte each
// (earlier squares in the higher bytes, 0xFF in the high bytes left over); 255 when none.
uint32_t PackSingleQueenSquares(const TChessboard& position);
// Every white piece other than the queens (and other than the pawns when White has no
// queen), the king included, stands on ranks 1-6 right below a black pawn that an unpinned
// black piece other than the king defends.
bool AreWhitePiecesBlockedByDefendedPawns(const TChessboard& position);
