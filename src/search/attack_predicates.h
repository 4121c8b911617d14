#pragma once
// Pawn and bishop attack tests, the white queen-or-rook square, mobility counts, and the
// guards and attackers of a square. A piece counts only when its capture on the tested
// square is pin-safe (IsWhiteMovePinSafe / IsBlackMovePinSafe).
#include <cstdint>

#include "core/chessboard.h"

// Room for any attacker list of one square (at most one entry per square).
inline constexpr int MAX_ATTACKER_ENTRIES = 64;

// A white pawn attacks (file, rank) and its capture there is pin-safe; never on ranks 1-2.
bool IsSquareAttackedByUnpinnedWhitePawn(const TChessboard& position, int8_t file, int8_t rank);
// The same pawns: 255 none, the pawn's square for one, 64 for both.
uint8_t FindUnpinnedWhitePawnAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank);
// A white bishop (not a queen) is the first piece on a diagonal from the square and its
// capture there is pin-safe.
bool IsSquareAttackedByUnpinnedWhiteBishop(const TChessboard& position, int8_t file, int8_t rank);
// The white queen's square, else the first white rook's; 255 when White has neither.
uint8_t GetWhiteQueenOrRookSquare(const TChessboard& position);
// Moves a bishop or rook of that colour would have on the square (its content not read):
// empty squares plus the first piece of the other colour on each line.
uint8_t CountWhiteBishopMobility(const TChessboard& position, uint8_t square);
uint8_t CountBlackBishopMobility(const TChessboard& position, uint8_t square);
uint8_t CountWhiteRookMobility(const TChessboard& position, uint8_t square);
uint8_t CountBlackRookMobility(const TChessboard& position, uint8_t square);

// The first black piece that guards (file, rank): the king on or next to it, pawns,
// knights, diagonal sliders (up-right, up-left, down-right, down-left), straight sliders
// (down, up, left, right). True and its square in *pSquare; else false, *pSquare untouched.
bool FindBlackGuardOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pSquare);
// ListUnpinnedWhiteAttackersOfSquareWithBatteries is a member of the attacker lists
// (core/attackers.h).
// White could take on (file, rank) with squares d and e emptied (counters and cache as for
// captures) and White's check ignored. The position is restored.
bool CanWhiteCaptureOnSquareWithTwoSquaresEmptied(TChessboard& position, int8_t file, int8_t rank, uint8_t d,
                                                  uint8_t e);

// The white pawns beside `target` (left first) that can take the black pawn on it en
// passant: that pawn has just made its double step onto the 5th rank (the position has a
// parent), White is to move, and the capture does not expose the white king. Their
// squares go to `squares`; returns how many (0-2).
uint8_t ListWhiteEnPassantTakers(TChessboard& position, uint8_t target, uint8_t* squares);
// The Black mirror: a white pawn that has just double-stepped onto the 4th rank, Black to
// move (no parent needed), the capture not exposing the black king.
uint8_t ListBlackEnPassantTakers(TChessboard& position, uint8_t target, uint8_t* squares);
