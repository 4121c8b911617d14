#pragma once
// Small operations on White's move lists and on the record of a candidate move's trial.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"
#include "search/move_trial.h"

// The most moves a move list of the search holds; builders stop appending at it.
inline constexpr uint8_t MOVE_LIST_CAPACITY = 248;

// Appends the white king's moves (steps and castling) that end two squares from the black
// king, leaving out those already among the list's first `count` moves. Returns the count.
uint8_t AddWhiteKingMovesToDistanceTwo(const TChessboard& position, TMove* moves, uint8_t count);
// Removes the moves of kings and pawns and of pieces that do not reach the black king's
// zone; the kept moves keep their order. Returns the new count.
uint8_t KeepWhiteMovesReachingBlackKingZone(const TChessboard& position, TMove* moves, uint8_t count);
// The record zeroed, the move stored and both bounds set to 32767.
TMoveTrialRecord* InitMoveTrialRecord(TMoveTrialRecord* record, TMove move);
