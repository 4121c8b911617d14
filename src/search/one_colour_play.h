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

// The marker of one-colour play in register keys: while the position's one-colour mode is
// 1 or 2, a marker piece stands on the first empty square among (mode & 1), +2, +4, ... for
// the life of the object. Its code is a black bishop carrying the pawn mark, which no real
// position holds, so that a marked key never equals the key of an ordinary position with a
// black bishop on that square.
inline constexpr uint8_t ONE_COLOUR_MARKER = BLACK_BISHOP | PAWN_MARK;

class COneColourMarker {
public:
    explicit COneColourMarker(TChessboard& board);
    ~COneColourMarker() {
        if (m_chSquare != NO_SQUARE) m_rBoard.squares[m_chSquare] = 0;
    }
    COneColourMarker(const COneColourMarker&) = delete;
    COneColourMarker& operator=(const COneColourMarker&) = delete;

    TChessboard& m_rBoard;
    uint8_t m_chSquare = NO_SQUARE;
};
