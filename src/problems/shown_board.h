#pragma once
// The position shown in the main window and the moves recorded on the user's board: the
// process-wide pointer to the shown position, the recorded moves with their texts per
// problem (the redo list) and their upkeep when a move is made, and numbered move
// sequences played on the board all or nothing.
#include <atomic>
#include <cstdint>
#include <map>
#include <string_view>

#include "core/move.h"

struct TChessboard;

// The position shown in the main window; null when none.
extern std::atomic<TChessboard*> ShownBoard;

// Recorded moves with their texts, by problem number.
extern std::map<int32_t, CMoveRecordVector> MoveRecordMap;

// Edits the recorded moves of a problem (-1: the problem of the shown position) after a
// move was made: the last record goes when its move equals the given one (a move taken
// back and played again); otherwise the records no longer fit the line and all go.
void RemoveLastMoveRecordIfMatches(uint32_t nMove, int32_t nProblem);

// Positions from the one shown in the main window up its parent links, the shown one
// included; 0 when none is shown.
uint32_t CountPositionsInShownLine();

// Plays a numbered sequence such as "1. e4 e5 2. Nf3" move by move, each as a typed move
// (MakeMove) whose recorded moves RemoveLastMoveRecordIfMatches keeps. Returns the last
// position, or null when the text is empty or a move fails; then the ply slots used hold
// again what they held before and the recorded-move map is restored.
TChessboard* PlayMoveSequence(TChessboard* pPosition, std::string_view text);
