#pragma once
// Quick mate verdicts of the endgame tables (GetMaterialMateVerdict) and the plain
// mate-in-two test they use.
#include <cstdint>

struct TChessboard;

// Whether the material alone settles if White, to move, mates: 0 no mate, 1 mate (a
// short mate test found it), 255 no verdict (the endgame tables must be looked up).
uint8_t GetMaterialMateVerdict(TChessboard& position);

// White to move: a White move accepted by the search's make-move after which every Black
// reply it accepts is answered by a mate in one, or which mates at once.
bool WhiteHasPlainMateInTwo(TChessboard& position);
