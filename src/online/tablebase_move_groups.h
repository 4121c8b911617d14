#pragma once
// The online tablebase's answer for the move panel: its moves grouped by value.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/move.h"
#include "online/tablebase_answer.h"

// One move of the online tablebase's answer in the move panel: the move, its long-notation
// text and the answer's distance-to-zeroing byte.
struct TTablebaseMoveGroupEntry {
    TMove move;
    std::string text;
    uint8_t chDtz;
};
// The panel's groups by value (the key orders them; see GroupTablebaseMovesByValue).
using TTablebaseMoveGroups = std::map<int16_t, std::vector<TTablebaseMoveGroupEntry>>;

// Appends every move of the answer to the group of its value: the distance to mate seen
// from the side to move in the position (Black: the distance as given; White: negated and
// made odd when even and positive), wins without a distance first (32767), losses without
// one last (-32767), draws 0, no result -32768. False, groups untouched, for a null answer
// or one without a move list.
bool GroupTablebaseMovesByValue(const TTablebaseAnswer* pAnswer, TTablebaseMoveGroups& groups,
                                const TChessboard& position);
