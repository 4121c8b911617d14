#pragma once
// Board scans about pawn structures and blockades. They only read the position (the
// bishop test restores what it moves).
#include <cstdint>

#include "core/chessboard.h"

// White bishops trapped, rooks confined and knights whose every jump lands on a frozen
// white pawn (queens, pawns and the king never count).
uint8_t CountBlockedWhitePieces(TChessboard& position);
// A black pawn on the 2nd rank, protected by a black pawn that may take back, has a white
// officer on its promotion square.
bool IsWhiteOfficerBlockadingProtectedPawn(const TChessboard& position);
// (file, rank - 1) holds a white pawn with no white piece beside it and no black piece
// diagonally in front of it.
bool IsLoneWhitePawnWithoutCapture(const TChessboard& position, int8_t file, int8_t rank);
bool HasWhitePawnInRectangle(const TChessboard& position, int8_t firstFile, int8_t firstRank, int8_t lastFile,
                             int8_t lastRank);
// A black pawn on the files, from the rank up to the 7th.
bool HasBlackPawnInFilesFromRank(const TChessboard& position, int8_t firstFile, int8_t firstRank, int8_t lastFile);
// A black bishop (not a queen) stands diagonally next to (file, rank).
bool HasBlackBishopDiagonalNeighbour(const TChessboard& position, int8_t file, int8_t rank);
