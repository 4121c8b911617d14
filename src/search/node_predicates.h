#pragma once
// Small questions the search nodes and root solves ask about a position.
#include <cstdint>

struct TChessboard;
class TGlobalRegister;

// White to move after a Black move: the line repeats, count full moves or more back through
// Black checks and non-capturing Black moves with at least one White capture and one white
// knight move, a placement that had Black's pieces where this one has none.
bool RepeatsEarlierPositionWithFewerBlack(TChessboard& position, uint16_t count);
// Black to move: White would mate in one if Black passed (the position itself is tested
// when Black is in check). Uses the next ply slot.
bool MateInOneAfterBlackPass(TChessboard& position);
// Right after a White move: Black can win the piece that moved.
bool IsLastMovedWhitePieceEnPrise(TChessboard& position);
// Stores the precalculated table of the position's material type (its use counted for
// the caller, or null) in *pOut and returns pOut; the caller releases the table with
// MarkGlobalRegisterUsed.
TGlobalRegister** GetGlobalRegisterForBoardOut(const TChessboard& position, TGlobalRegister** pOut);
