#pragma once
// Quick mate verdicts of the endgame tables (TChessboard::GetMaterialMateVerdict) and the
// plain mate-in-two test they use.
struct TChessboard;

// White to move: a White move accepted by the search's make-move after which every Black
// reply it accepts is answered by a mate in one, or which mates at once.
bool WhiteHasPlainMateInTwo(TChessboard& position);
