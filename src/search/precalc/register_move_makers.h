#pragma once
// The move makers of the precalculated data and the successor evaluation of a position
// from the stored values of its successors.
//
// The move makers make one move in place on a copy that the caller has put into the next
// ply slot of the search context and linked to the position before the move. They follow
// the board rules of the search's make-moves (one implementation: core/make_move.cpp,
// policy GlobalRegister) without the registers, the heuristic upkeep and the pruning
// probes, and end in the endgame tails below, which declare lines hopeless once White can
// no longer force mate.
//
// Tails that are proofs (a bare white king, a single white knight or two knights against a
// bare black king) cut in every position. The others (a lone white bishop or knight
// against black men, two knights against black queens and rooks) are estimates: they cut
// only in positions with special heuristics on (Heur != 0), so the tables, computed and
// verified without heuristics, stay exact.
#include <cstdint>

#include "core/move.h"

struct TChessboard;
class TGlobalRegister;

// White to move, in a ply slot of a search context: plies to mate derived from the stored
// values of the successors in the endgame tables (register of the position's type), 0
// when no White move leads to a known mate. The second one tries White's en passant
// captures only.
std::uint16_t DeriveMateByGlobalRegister(TChessboard& position, TGlobalRegister* pRegister);
std::uint16_t DeriveEnPassantMateByGlobalRegister(TChessboard& position, TGlobalRegister* pRegister);

// 1 made, 0 illegal or refused by the tail (the copy is then garbage).
std::uint8_t MakeWhiteMoveForGlobalRegister(TChessboard& position, TMove& move);
// 1 made, 0 illegal (the copy is garbage), 255 made but White can no longer force mate.
std::uint8_t MakeBlackMoveForGlobalRegister(TChessboard& position, TMove& move);

// The tails, called by the shared move maker at the end of an accepted move (plies already
// counted down, the checker of the opponent's king computed).
// White: false refuses the move. It looks only at captures into pawnless endings in which
// White keeps at most two knights.
bool PassesWhiteRegisterEndgameTail(TChessboard& position, bool bCaptured);
// Black: 1 accepted, 255 hopeless for White.
std::uint8_t ApplyBlackRegisterEndgameTail(TChessboard& position, bool bCaptured);
