#pragma once
// Process-wide state of the application shell that the engine reads: the default number
// of solving threads, the time of the last status refresh, the position shown in the main
// window and the recorded moves with their texts per problem.
#include <atomic>
#include <cstdint>
#include <map>

#include "core/move.h"

struct TChessboard;

// Tick count (32-bit, wrapping) of the last status refresh of the main window. Its start
// value lies 3600 ms in the past so that the first refresh is never held back by the
// 500 ms spacing between refreshes.
extern std::atomic<uint32_t> StatusRefreshTime;

// The position shown in the main window; null when none.
extern std::atomic<TChessboard*> ShownBoard;

// Recorded moves with their texts, by problem number.
extern std::map<int32_t, CMoveRecordVector> MoveRecordMap;

// Edits the recorded moves of a problem (-1: the problem of the shown position) after a
// move was made: the last record goes when its move equals the given one (a move taken
// back and played again); otherwise the records no longer fit the line and all go.
void RemoveLastMoveRecordIfMatches(uint32_t nMove, int32_t nProblem);
