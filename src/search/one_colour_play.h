#pragma once
// Tests that decide whether Black's lone bishop may pass instead of moving (one-colour
// play): the bishop is cut off from its king, Black's pawns and White's pawns are frozen on
// the right colours, and White's knights are not needed around the black king.
#include <cstdint>

#include "core/chessboard.h"

// The squares next to the black king that a knight covers: a count (0-2) and up to two
// (file, rank) pairs.
struct TKnightCover {
    uint8_t m_nCount;
    int8_t m_aFile[2];
    int8_t m_aRank[2];
};
TKnightCover ListKingSquaresCoveredByKnight(uint8_t knightSquare, uint8_t kingSquare);
// Every cached white knight covers a square next to the black king that nothing else
// covers (no black officer but a bishop on it, at most one white attacker).
bool AreWhiteKnightsNeededAroundBlackKing(const TChessboard& position);
// The black pawns stand off colour c and are blocked or frozen, and the white pawns stand on
// colour c, blocked or on the 3rd to 5th rank.
bool AreBlackPawnsFitForOneColourPlay(const TChessboard& position, int colour);
// The black bishop on the square is cut off from its king (see the definition file).
bool IsBlackBishopSeparatedFromKing(const TChessboard& position, uint8_t bishopSquare);
// Every cached white knight is the only white guard of a square it must hold near the
// black king.
bool AreWhiteKnightsSoleGuardsNearBlackKing(const TChessboard& position);
