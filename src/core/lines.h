#pragma once
// Line and pin predicates of the search that the position core builds on: black ray
// probes, the strict-betweenness test, the pin-safe move rule and the en passant
// exposure tests. None of them changes the position on return.
#include <cstdint>

#include "core/attacks.h"
#include "core/chessboard.h"
#include "core/move.h"

// From (file + fileStep, rank + rankStep) on, the first occupied square holds a black rook
// or queen (a black bishop or queen); false at another piece or at the edge.
bool IsBlackStraightSliderOnRay(const uint8_t* squares, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep);
bool IsBlackDiagonalSliderOnRay(const uint8_t* squares, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep);

// Square a lies strictly between b and c on the rank, file or diagonal that joins them;
// false when b and c share no line.
bool IsSquareBetween(uint8_t a, uint8_t b, uint8_t c);

// The move of the black (white) piece on `from` to `to` cannot expose its own king: the
// piece is off the king's lines, or on an edge square the line leaves the board behind,
// or it moves along the line, or it is not pinned.
inline bool IsBlackMovePinSafe(const TChessboard& position, uint8_t from, uint8_t to) {
    return IsMoveFreeOfPin<false>(position, from, to);
}
inline bool IsWhiteMovePinSafe(const TChessboard& position, uint8_t from, uint8_t to) {
    return IsMoveFreeOfPin<true>(position, from, to);
}

// A black pawn's en passant capture (from the 4th rank onto the 3rd) exposes the black
// king through the captured pawn's square: along the diagonal through that square, or,
// with the king on the 4th rank, along the rank once both pawns are gone. The capturing
// pawn's own pin is not part of it. The White twin: from the 5th rank, king on the 5th.
bool DoesBlackEnPassantCaptureExposeKing(TChessboard& position, TMove move);
bool DoesWhiteEnPassantCaptureExposeKing(TChessboard& position, TMove move);

// A black piece standing on the square would be pinned to the black king: the square
// shares a line with the king, the squares between are empty and the first piece beyond
// is a white slider of that line's kind. What stands on the square does not matter.
bool IsSquareOnBlackKingPinLine(const TChessboard& position, uint8_t square);

// The same test under the name the line predicates use.
inline bool IsOnPinLineToBlackKing(const TChessboard& position, uint8_t square) {
    return IsSquareOnBlackKingPinLine(position, square);
}

// ---------------------------------------------------------------------------------------
// Pins, discovered checks and boxed-in queens

// Adds the white rooks, bishops and knights pinned to their king (the queen never) to the
// set; the set is not cleared first. The cached officers while the cache is valid.
void CollectPinnedWhitePieces(const TChessboard& position, CSmallSquareSet& set);
// The black piece on (file, rank) is pinned to its king and has no move along the pin
// line left (a pinned knight; a pawn pinned on a rank or diagonal, or on the file with the
// square in front occupied; a bishop pinned on a rank or file; a rook on a diagonal).
bool IsBlackPiecePinnedImmobile(const TChessboard& position, int8_t file, int8_t rank);
// White's en passant capture `move` uncovers a check on the black king: the square of the
// checking piece, else 255. Only for en passant captures (it looks at the pawn taken on
// (to file, from rank)).
uint8_t GetDiscoveredCheckSquare(TChessboard& position, TMove move);
// The black queen on the square has fewer than three moves by its lines (captures of white
// pieces included; pins and checks not looked at). False when no black queen stands there.
bool HasBlackQueenFewerThanThreeMoves(const TChessboard& position, uint8_t square);

// ---------------------------------------------------------------------------------------
// En passant lines and the promotion check

// White's en passant capture uncovers a check on the black king (the pawn's own check from
// its new square is not part of it). Only for white en passant captures.
bool DoesMoveGiveDiscoveredCheck(TChessboard& position, TMove move);
// White's move from -> to uncovers a check on the black king: for a pawn's capture onto an
// empty square the en passant lines above; otherwise the from-square shares a line with the
// king, only empty squares between, a white slider of the line's kind first beyond it, and
// the to-square lies off that line. The piece's own check from its new square is not part
// of it.
bool DoesWhiteMoveUncoverCheck(TChessboard& position, uint8_t from, uint8_t to);
// A White move, normally a promotion, gives check: by the new piece from the to-square, or
// by discovery (en passant lines included).
bool DoesWhitePromotionGiveCheck(TChessboard& position, TMove move);
// The move runs along the line of direction (dx, dy), either way; false for a move that
// is not a rank, file or diagonal move.
bool IsMoveAlongDirection(TMove move, int8_t dx, int8_t dy);
