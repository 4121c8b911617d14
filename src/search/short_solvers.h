#pragma once
// The short solvers of the mate search (exhaustive, without heuristics) and the register
// rules that every storing search node shares.
#include <cstdint>

struct TChessboard;

// White to move: White forces mate in two moves (within 3 plies, whatever the plies left).
bool IsMateInTwo(TChessboard& position);
// White to move: mate within min(plies, 5) plies.
bool IsMateInThree(TChessboard& position);
// White to move: mate within 7 plies (below 7 plies left: within them, as IsMateInThree).
bool IsMateInFour(TChessboard& position);

// The position is fully described by its 64 squares: no en passant capture is available and
// the castling rights its placement suggests are the real ones (derived from the run's
// root position and the line). A position without parent passes.
bool IsPlacementComplete(const TChessboard& position);
// The temporary register's answer for the position's squares within the plies (own table):
// REGISTER_MATE, REGISTER_NO_MATE or REGISTER_UNKNOWN. In one-colour play the marker bishop
// stands on the board for the lookup.
uint8_t ProbeTemporaryRegister(TChessboard& position, uint16_t nPlies);
// A result of the position may be stored: deep enough a run, no stop or skip for this
// worker, the branch not cancelled, the placement complete.
bool IsRegisterStoreAllowed(const TChessboard& position);
// Stores mate (or no mate) within the plies, freeing room once when the register is full.
void StoreInTemporaryRegister(TChessboard& position, uint16_t nPlies, bool bMate);
// The search nodes' probe: the own table, then the sub-register of the position's
// heuristics (REGISTER_DOUBTFUL there); the one-colour marker as in the probe above.
uint8_t ProbeTemporaryRegisterWithHeuristics(TChessboard& position, uint16_t nPlies);
// Stores a doubtful result in the sub-register of the position's heuristics.
void StoreDoubtfulInTemporaryRegister(TChessboard& position, uint16_t nPlies);
