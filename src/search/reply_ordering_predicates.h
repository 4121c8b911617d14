#pragma once
// Predicates that the Black-reply ordering asks about the position after a Black reply.
// None of them changes the position.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The material in which White's answers to a black promotion are examined: White has one
// officer; or two, neither a queen nor a rook; or two against at least four (Black's
// officers, one more with two heavy pieces); else only under SH_KEEPKINGONTHEEDGE with
// black officers and at least three black pawns on the first three ranks.
bool IsPromotionAnswerMaterialCondition(const TChessboard& position);
// How a black pawn's promotion on the file rates for White: 1 or 2 good, 0 or -1 bad.
int8_t RateBlackPromotionOnFile(TChessboard& position, int8_t file, uint8_t mode);
// A white pawn, black pawn or the white king on files file-1..file+1, ranks 1..rankCount.
uint8_t HasPawnOrWhiteKingInLowerRanksNearFile(const TChessboard& position, int8_t file, uint8_t rankCount);
// Listed squares 8..16 whose square one rank below lies within two king steps of the black
// king.
uint8_t CountBlackPawnsPromotingNearBlackKing(const TChessboard& position, const CSmallSquareSet& squares);
// Black's last move took a piece White could not spare (its last rook, or its last officer).
uint8_t DidLastMoveTakeDecisiveWhitePiece(const TChessboard& position);
// The white pawn on (file, rank), on the 6th or 7th rank, can promote without Black being
// able to take it on the way.
uint8_t CanWhitePawnPromoteSafely(TChessboard& position, int8_t file, int8_t rank);
// A square next to the white king that the ordering template would treat as unguarded.
// Answers 0: the test the template asks can never find such a square.
uint8_t HasWhiteKingUnguardedNeighbour(const TChessboard& position);
