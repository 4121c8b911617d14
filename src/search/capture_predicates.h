#pragma once
// What each side attacks and can take: static tests that lift pieces only for the length
// of one query and leave the position byte for byte as they found it.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

// ---------------------------------------------------------------------------------------
// Black captures

// Black, to move, can take on (file, rank): the king onto an uncovered square, an unpinned
// other piece, or en passant; in check from elsewhere only the king.
bool CanBlackCaptureOnSquare(TChessboard& position, int8_t file, int8_t rank);
// The same with the piece on `emptied` lifted for the test (counters and cache too).
bool CanBlackCaptureOnSquareWithSquareEmptied(TChessboard& position, int8_t file, int8_t rank, uint8_t emptied);
// White has exactly one queen or rook, and Black can take it.
bool CanBlackCaptureLoneWhiteHeavyPiece(TChessboard& position);
// After the White move, played in a reduced way (castling rook, en passant, promotion,
// the black king's checker recomputed), Black can take on the square.
bool CanBlackCaptureOnSquareAfterWhiteMove(TChessboard& position, uint8_t square, TMove move);
// The black piece on the square attacks a white bishop, rook, queen or knight.
bool DoesBlackPieceThreatenWhitePiece(const TChessboard& position, uint8_t square);

// Black can take one of White's bishops, rooks, queens and knights (the cached ones while
// the cache is valid); the Except form leaves the one on `except` out.
bool CanBlackCaptureWhiteOfficer(TChessboard& position);
bool CanBlackCaptureWhiteOfficerExcept(TChessboard& position, uint8_t except);
// The same after the piece on `from` went to `to` (a pawn reaching the last rank becomes a
// queen, which is then not counted).
bool CanBlackCaptureWhiteOfficerAfterWhiteMove(TChessboard& position, uint8_t from, uint8_t to);
// Black can take a white queen (a white rook when White has no queen) other than on `except`.
bool CanBlackCaptureWhiteQueenOrRook(TChessboard& position, uint8_t except);
// Black's last move took a bishop or knight from an unguarded edge square to a guarded
// square off the edge (a bishop also gaining diagonal room).
bool DidBlackMinorPieceLeaveEdge(const TChessboard& position);

// ---------------------------------------------------------------------------------------
// White attacks and captures

// IsSquareAttackedByWhiteScanningRays with square e emptied (its byte only).
bool IsSquareAttackedByWhiteWithSquareEmptied(TChessboard& position, int8_t file, int8_t rank, uint8_t e);
// White attacks the square, a line attack passing through White's own pieces other than
// pawns (batteries count).
bool IsSquareAttackedByWhiteIncludingXRay(const TChessboard& position, int8_t file, int8_t rank);
// The white king is in single check by the piece that has just moved, and White can take it.
bool CanWhiteCaptureCheckingPiece(TChessboard& position);
// White can take on the square and keep the capturer (or a capture gives discovered check).
bool CanWhiteCaptureOnSquare(TChessboard& position, int8_t file, int8_t rank);
// An unpinned white bishop or queen (rook or queen) takes on the square and Black cannot
// take back.
bool CanWhiteBishopOrQueenCaptureSafely(TChessboard& position, int8_t file, int8_t rank);
bool CanWhiteRookOrQueenCaptureSafely(TChessboard& position, int8_t file, int8_t rank);
// With the piece on `from` moved to `to` for the test, White's cheapest attacker of the
// target takes there with profit or safely.
bool IsWhiteCaptureGoodAfterMove(TChessboard& position, int8_t file, int8_t rank, uint8_t from, uint8_t to);
// A square next to (file, rank) that no black non-king piece attacks is attacked by the
// white queen and at least one more white piece.
bool HasSquareAroundAttackedByQueenAndSupport(const TChessboard& position, int8_t file, int8_t rank);

// White, to move, can take the black piece on (file, rank) so that Black cannot take back;
// *pEntry receives the capturer's list entry (its square in the low six bits).
bool FindWhiteCapturersOfSquare(TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry);
// White's last move opened a diagonal from its from-square onto the single black queen,
// and White can take her.
bool CanWhiteWinBlackQueenOnVacatedDiagonal(TChessboard& position);
