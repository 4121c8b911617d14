#pragma once
// Static tests on positions that the make-moves ask while they keep the ending flags.
#include <cstdint>

struct TChessboard;

// Every white pawn stands on the edge file (a or h) of the first one found a1..h8, or
// White has no pawn.
bool AreAllWhitePawnsOnOneRookFile(const TChessboard& position);
// A black pawn stands on the file, on ranks 2 to 7.
bool HasBlackPawnOnFile(const TChessboard& position, int file);
// No white pawn can promote or come near the black king within the moves left.
bool AreWhitePawnsTooSlowToHelp(const TChessboard& position);

// For a black king off the edge: the number F of its neighbours that hold no black piece
// and are not attacked by a white rook, bishop or knight (from the cached squares: the
// caller ensures the cache is valid), the white king or a white pawn; queens are not
// looked at. With F = 2, *pDiagonal := the two squares lie on one diagonal; with F = 3,
// *pRank := the three squares are one whole rank of the king's 3 x 3 block.
int MapBlackKingFlightSquares(const TChessboard& position, uint8_t* pDiagonal, uint8_t* pRank);
