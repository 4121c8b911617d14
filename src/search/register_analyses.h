#pragma once
// Mate proofs from what the search has recorded (the problem's temporary register, the
// precalculated endgame data and the short mate tests) and the defence analyses built on
// them. They never start the multithreaded search and work on copies in the ply slots of
// the position's search context.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

inline constexpr uint8_t REGISTER_PROOF_UNDECIDED = 255;

// A register lookup is worth making: more than 9 plies at the root and more than 2 left
// (or any number inside a quicker-mate search).
bool IsRegisterProbeAllowed(const TChessboard& position);
// The placement describes the position fully (no en passant capture, castling rights as
// the placement implies): only then may the register be asked about it.
bool IsRegisterCompatible(const TChessboard& position);

// Black to move: 1 every Black move is refuted by a recorded mate within the depth (0: the
// plies counter - 1), by a mate in one or by the precalculated data; 0 some move is not
// (or Black is stalemated); 255 undecided.
uint8_t IsBlackMatedByRegisters(TChessboard& position, uint16_t depth = 0);
// White to move: the first White move whose position IsBlackMatedByRegisters proves lost
// for Black within depth - 2 (0: the plies counter); a zero move when none.
void FindWhiteMateMoveByRegisters(TChessboard& position, TMove& out, uint16_t depth = 0);
// White to move, the position itself a recorded mate: every such move (with an array, its
// number in *pCount and the first in out) or the first one (without an array; a zero move
// when none).
void FindWhiteMateMovesByRegisters(TChessboard& position, TMove& out, TMove* pMoves, uint8_t* pCount);
// The register records a mate for the position.
bool IsMateKnownInRegister(TChessboard& position);
// Black to move: the only Black move that is not refuted by a mate in one to four moves;
// 1 with the move in out, 0 when none or more than one holds out.
uint8_t FindOnlyBlackDefence(TChessboard& position, TMove& out);
// Black to move: some Black move leaves White exactly one key move whose line stays
// dual-free to the end.
bool HasDualFreeVariation(TChessboard& position);
// White to move: the move, made, leads to a position with a dual-free variation.
bool IsDualFreeAfterWhiteMove(TChessboard& position, TMove move);
// Black to move: the squares of the black pawns that have a move after which White finds
// no mate within min(plies, 11) (or that the move maker prunes). Sets the position's Heur
// (SH_ASSERTBLACKKINGSURROUNDED when the king has fewer than two free squares and White
// more than one officer, else 0) and HeurParams: callers pass a copy.
void ListBlackPawnsEscapingQuickMate(TChessboard& position, CSmallSquareSet& pawns);
