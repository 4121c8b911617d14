#pragma once
// Whether the side to move has a legal checking move, decided without playing moves.
// Every candidate is taken only when it is pin-safe for the mover. The position is the
// same byte for byte on return (pieces lifted for a line walk are put back).
#include <cstdint>

#include "core/chessboard.h"

// Black to move: 1 when Black has a legal move that checks the white king. Black in check:
// the answer of CanBlackGiveCheckOutOfCheck.
uint8_t CanBlackGiveCheck(TChessboard& position);
// White to move: the mirror.
uint8_t CanWhiteGiveCheck(TChessboard& position);
// A black bishop, rook, queen or knight has a direct checking move (no discovered checks,
// no pawns, no castling; check of the black king not looked at).
uint8_t CanBlackPieceGiveCheck(TChessboard& position);
// The queen on the square has a pin-safe move (a quiet move or a capture) after which it
// attacks the other king along a clear line.
uint8_t CanBlackQueenGiveCheck(TChessboard& position, uint8_t queenSquare);
uint8_t CanWhiteQueenGiveCheck(TChessboard& position, uint8_t queenSquare);
// The black pawn on (file, rank) takes the white pawn that has just double-stepped beside
// it, and the capture uncovers a line from a black slider to the white king (through the
// pawn's square, or through the captured pawn's square). The White twin for a white pawn
// on the 5th rank.
uint8_t DoesBlackEnPassantDiscoverCheck(TChessboard& position, int8_t file, int8_t rank);
uint8_t DoesWhiteEnPassantDiscoverCheck(TChessboard& position, int8_t file, int8_t rank);

// The side to move is in check: 1 when one of its answers to the check (a capture of the
// checker, en passant, an interposition, a king step) also checks the other king.
uint8_t CanBlackGiveCheckOutOfCheck(TChessboard& position);
uint8_t CanWhiteGiveCheckOutOfCheck(TChessboard& position);
