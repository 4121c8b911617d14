#pragma once
// Mate grades and threats of a position, asked outside the search proper (the board
// display, move texts, result reports). Every routine works on copies in the ply slots of
// the position's search context and leaves the position itself as it was.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/move.h"

inline constexpr uint8_t MATE_GRADE_NONE = 0;
inline constexpr uint8_t MATE_GRADE_PLAIN = 1;
inline constexpr uint8_t MATE_GRADE_MODEL = 2;
inline constexpr uint8_t MATE_GRADE_IDEAL = 3;

// One threatening White move with its long-notation text.
struct TThreatMove {
    TMove move;
    std::string text;
};

// Threats by their length in plies (1, 3, 5, 7: mate in plies / 2 + 1 moves). The caller
// owns the map and may pass it to several calls; moves are appended.
struct TThreatMap : std::map<uint16_t, std::vector<TThreatMove>> {};

// White to move: White mates at once, or promotes to a queen that Black cannot take.
bool HasMateInOneOrSafeQueenPromotion(TChessboard& position);
