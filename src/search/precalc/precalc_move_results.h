#pragma once
// The outcome of every legal move of the shown position by precalculated data, for the
// move panel of the main window.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "core/move.h"

struct TChessboard;
class TGlobalRegister;

// Keys of the result map besides the mate counts (k > 0 White mates in k moves, -k Black
// mates in k moves).
inline constexpr std::int16_t kMoveResultNoMate = 32767;
inline constexpr std::int16_t kMoveResultUndecided = -32768;

// Moves ordered by from square, to square and promotion kind.
struct CMoveResultOrder {
    bool operator()(const TMove& a, const TMove& b) const
    {
        return std::make_tuple(a.from, a.to, a.kind & 0x1F) < std::make_tuple(b.from, b.to, b.kind & 0x1F);
    }
};
using TMoveResultTexts = std::map<TMove, std::string, CMoveResultOrder>;
using TMoveResults = std::map<std::int16_t, TMoveResultTexts>;

// Files every legal move of the side to move under the key of its outcome. The position
// stands in a ply slot of a search context. pRegister is the register of its type or null
// (then this call takes and releases it). True when every outcome rests on decided data.
bool EvaluateMovesByGlobalRegister(TChessboard& position, TGlobalRegister* pRegister, TMoveResults& results);
