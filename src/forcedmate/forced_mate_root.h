#pragma once
// The forced-mate search at the root: the dispatch by the context's forced-mate kind.
struct TChessboard;

// The root position with its current root move stored in the search context: true when a
// forced mate is found for that move.
template <int Mode>
bool RunFindForcedMate(TChessboard& root);
