#pragma once
// Where the pieces of the root position went: walks of a position's parent chain.
#include <cstdint>

struct TChessboard;
class TChessProblem;

// Whether solving the problem started from a position reached in the game line: its root
// then keeps the moves played before it as its parent chain, and CameFromBlackPawnMove
// walks past the root. The problem code installs the test (thread-safe); without one no
// problem counts as such.
using TGameLineStartTest = bool (*)(const TChessProblem& problem);
void SetGameLineStartTest(TGameLineStartTest pfnTest);

// The square where the piece that stood on `square` at the top of the chain stands now,
// 255 when it was captured on the way. Only from and to of each move are followed.
uint8_t TracePieceFromRootSquare(const TChessboard& position, uint8_t square);
// The same without the position's own last move.
uint8_t TracePieceFromRootSquareBeforeLastMove(const TChessboard& position, uint8_t square);
// True when the black piece on `square` got there by Black moves one of which a black
// pawn made (a promoted piece). Meant for positions after Black's move.
bool CameFromBlackPawnMove(const TChessboard& position, uint8_t square);
