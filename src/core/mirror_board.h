#pragma once
// The position seen from Black's side.
struct TChessboard;

// Rewrites the 64 squares mirrored top to bottom (rank r becomes 7 - r) with the colour of
// every man exchanged (a pawn keeps its mark bit). Nothing else changes: the caller
// re-derives the position's other fields.
void MirrorBoardSwapColours(TChessboard& position);
