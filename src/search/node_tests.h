#pragma once
// Node tests of the short sub-searches that the make-moves call.
#include <cstdint>

#include "core/move.h"

struct TChessboard;
struct TSeaSnakeInfo;

// With at least 8 plies left, two black officers and one white queen: every black piece
// is blocked (for good when strict) and the other white pieces stand blocked behind black
// pawns, the queen lifted for the test.
bool IsBlackBlockedExceptForWhiteQueen(TChessboard& position, int strict);
// White's checking continuations of the key-figure heuristic; returns how many it stored.
uint8_t CollectKeyFigureContinuations(TChessboard& position, TMove* moves);
// No black man other than the king can move: pawns blocked in front and without captures,
// officers hemmed in by other black men. The scratch record is not used.
bool AreAllBlackPiecesBlocked(const TChessboard& position, void* pScratch = nullptr);
// The stricter form: a black pawn counts as blocked only when no white man can ever
// capture along its file path.
bool AreAllBlackPiecesPermanentlyBlocked(const TChessboard& position, void* pScratch = nullptr);
// The current square of the sea-snake piece of the record; 255 when it is not found.
uint8_t FindSeaSnakePieceSquare(const TChessboard& position, const TSeaSnakeInfo& record);
