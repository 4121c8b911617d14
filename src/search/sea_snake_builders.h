#pragma once
// The builders of the sea-snake heuristic's walk table.
#include <array>
#include <cstdint>
#include <map>

struct TChessboard;

// Builds the white king's walk table (approach square 1, pendulum squares 0, other squares
// closed 0, open 1, open after pawn captures -1) and the square map for the sea-snake
// variant (0, 1, 2 and above), runs the manoeuvre search and writes the turn-back square of
// the thread's sea-snake record (-1 when none is found).
void BuildSeaSnakeWalkTable(TChessboard& position, std::uint8_t nVariant, std::int8_t* pWalkTable,
                            std::map<std::uint8_t, std::array<std::uint8_t, 24>>& squareMap);
