#pragma once
// Repetition and recurrence tests along the parent chain of a position. They read the chain
// only: no register, no allocation.
#include <cstdint>

struct TChessboard;

// The move that made the position (it must have a parent) is reversible: the piece on its
// to-square is no pawn and the square was empty before, or the move is a pass.
bool IsReversibleMove(const TChessboard& position);
// One side's castling state of the position as seen from the search's start position: 2
// for the rook on a1 (a8) plus 1 for the rook on h1 (h8), each standing there in the start
// position too and untouched since; 0 when the king on e1 (e8) is not the start's or has
// moved. "Untouched": no move of the line from the position up to the top of its chain
// (not examined) ended on the square.
uint8_t GetCastlingCode(const TChessboard& position, bool bWhite);
inline uint8_t BlackCastlingCode(const TChessboard& position) { return GetCastlingCode(position, false); }
// The position repeats an ancestor four, six ... plies up through reversible moves: the
// first ancestor with equal squares and a compatible Black castling state decides (same
// parity of plies, not 0, not above the solve's root plies).
bool IsRepetitionOfAncestor(const TChessboard& position);
// A placement that recurs three, five ... up to nine plies up through reversible moves with
// the other side to move: 0 none, 1 the walk passed nine plies, else the recurring
// ancestor's plies remaining.
uint16_t FindOddRecurrence(const TChessboard& position);
// The base search's repetition walk: the first ancestor four, six ... plies above the child
// (through reversible moves) whose squares and derived castling rights equal the child's;
// null when none.
const TChessboard* FindRepeatedAncestor(const TChessboard& child);
