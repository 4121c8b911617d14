#pragma once
// Planning a white king march against a black piece: where a black slider would be safe,
// and which square the white king should head for. Every routine leaves the position as it
// found it; trial moves are made on the next ply slots.
#include <cstdint>

#include "core/chessboard.h"

// The first square on the rays of the black rook, bishop or queen on `square` (straight:
// left, down, up, right; diagonal: down-left, up-left, down-right, up-right) that no
// unpinned white pawn attacks and that no other white piece attacks (those listed in
// `ignored` left out) or that another black piece defends. Lists are 24 bytes, the count
// in byte 23; `ignored` may be null. 255 when there is none.
uint8_t FindSafeSquareForBlackSlider(TChessboard& position, uint8_t square, const uint8_t* ignored,
                                     const uint8_t* excluded);
// The empty squares, not attacked by Black and off the move's path, from which the white
// king lets `move` (from in the low byte, to in the next, kind in the third) lead to mate:
// every Black reply is mated within three plies. With Black to move Black passes first
// (nothing when Black is in check). `list` holds 64 squares, the count in byte 64.
void ListWhiteKingSquaresForMatingMove(TChessboard& position, uint8_t* list, uint32_t move);
// record[0] and record[1] hold squares A and B, one of them a black piece: the square, next
// to the white king first, from which White's capture of that piece on A (or on B) mates.
// 255 when White can take on neither square or no square works.
uint8_t FindWhiteKingSquareForMatingCapture(TChessboard& position, const uint8_t* record);
// With no free square around the black king: a square next to a poorly defended black
// piece beside the king that the white king could use to attack it. 255 when none.
uint8_t FindWhiteKingSquareToAttackCrampingPiece(TChessboard& position);
