#pragma once
// The heuristic parameter word: every parameter of the active special heuristics and the
// heuristic state bits carried along the line, packed into 32 bits. Registers key
// positions by (squares, Heur, HeurParams), so states that differ must not share a word.
#include <cstdint>

struct TChessboard;

// Pure function of the record, its problem and its search context. Whoever changes Heur,
// a heuristic parameter or a packed state bit stores the result in HeurParams.
uint32_t ComputeHeurParams(const TChessboard& position);
