#pragma once
// The black king's flight squares as the quick mate tests count them: the white pieces'
// cover without the queens.
#include <cstdint>

struct TChessboard;

// For a black king off the edge: the number F of its neighbours that hold no black piece
// and are not attacked by a white rook, bishop or knight (from the cached squares: the
// caller ensures the cache is valid), the white king or a white pawn; queens are not
// looked at. With F = 2, *pDiagonal := the two squares lie on one diagonal; with F = 3,
// *pRank := the three squares are one whole rank of the king's 3 x 3 block.
int MapBlackKingFlightSquares(const TChessboard& position, uint8_t* pDiagonal, uint8_t* pRank);
