#pragma once
// Whether a black piece can still move, or move without being lost, and neighbour counts.
// None of them changes the position.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// The black piece on (file, rank) has a move (pins honoured; a marked pawn, an empty
// square or a white piece: false).
bool CanBlackPieceOnSquareMove(TChessboard& position, int8_t file, int8_t rank);
// Every knight jump from (file, rank) that stays on the board lands on a black piece (the
// black king counts only with bKingBlocks).
bool IsBlackKnightBlocked(const TChessboard& position, int8_t file, int8_t rank, uint8_t bKingBlocks);
// The black bishop on (file, rank) is shut in by its four diagonal neighbours; *pOut is set
// to 1 on entry. bKingBlocks: the black king counts as a blocker; bNoPawnTest: a white pawn
// the bishop cannot win is not taken as a blocker; bDeeper: a free neighbour is handed to
// the deeper test with deeperArg instead of answering false.
bool IsBlackBishopHemmedIn(TChessboard& position, int8_t file, int8_t rank, uint8_t* pOut, CSmallSquareSet& record,
                           uint8_t bKingBlocks, uint8_t bNoPawnTest, uint8_t bDeeper, uint8_t deeperArg);
// The black piece on a may go to b without being lost at once: the move is pin-safe and b is
// attacked by no unpinned white officer or pawn, or defended by another unpinned black
// piece other than the king.
bool IsBlackMoveDestinationSafe(const TChessboard& position, uint8_t from, uint8_t to);
// The four orthogonal (diagonal) neighbours on the board that hold no piece of the colour
// of the piece on the square (every one for an empty square).
uint8_t CountOrthogonalNeighboursNotOwn(const TChessboard& position, uint8_t square);
uint8_t CountDiagonalNeighboursNotOwn(const TChessboard& position, uint8_t square);
