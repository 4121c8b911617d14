#pragma once
// White's pawns about to promote and the pawn counts of the promotion tests: safe or
// unstoppable promotions, free runs of watched pawns, black pawns ahead of a square, and the
// seventh-rank pawn tests of Black's pieces. None of them changes the position.
#include <cstdint>

#include "core/chessboard.h"

// A white pawn on the 7th rank promotes (push, or capture of a black piece) onto a square
// not next to the black king and not attacked by a black piece other than the king (with
// the pawn lifted).
bool HasWhitePawnSafePromotion(TChessboard& position);
// A white pawn on the 7th rank for which IsWhitePawnUnstoppable holds.
bool HasUnstoppableWhitePawn(TChessboard& position);
// The white pawn on the 7th-rank square cannot be stopped: the black king is not within
// two steps on the 6th rank or higher, and Black has no officer or none attacks the pawn
// or its promotion square.
bool IsWhitePawnUnstoppable(const TChessboard& position, uint8_t pawnSquare);
// A watched white pawn (context list, traced from the root) within a file of the square's
// file has an open path to the 8th rank with no black pawn beside it.
bool HasListedWhitePawnFreeRunNearFile(const TChessboard& position, uint8_t square);
// Black pawns on the file ahead of (file, rank) and on the neighbouring files from two
// ranks ahead (ranks up to the 7th).
uint8_t CountBlackPawnsAheadOfSquare(const TChessboard& position, int8_t file, int8_t rank);
// A black pawn on the file or a neighbour, ahead of the rank (false on the 7th and 8th).
bool HasBlackPawnAheadOnAdjacentFiles(const TChessboard& position, int8_t file, int8_t rank);
// Two white bishops on squares of different colours.
bool HasWhiteBishopsOnBothColours(const TChessboard& position);

// The white pawn move from (fromFile, fromRank) to (toFile, toRank) answers a check when
// White is in check, is pin-safe, and with the pawn lifted no unpinned black officer
// attacks the target and the black king cannot take there.
bool IsSafeWhitePawnAdvance(TChessboard& position, int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank);
// A white pawn on the 7th rank has a promotion for which IsSafeWhitePawnAdvance holds.
bool HasWhitePromotionMove(TChessboard& position);
// The black piece on the square can take a white pawn on the 7th or 8th rank.
bool CanBlackPieceTakeSeventhRankPawn(TChessboard& position, uint8_t square);
// The black piece on the square can come to stop a 7th-rank pawn on its promotion square
// that Black does not already cover.
bool CanBlackPieceStopPromotion(TChessboard& position, uint8_t square);
// White pawns with a pin-safe push or capture of a black non-king piece (checks not looked at).
uint8_t CountPinSafeMobileWhitePawns(const TChessboard& position);
// A black pawn defended by a black officer can step (or its square in front holds its king)
// or has a white piece to take.
bool IsDefendedBlackPawnMobile(const TChessboard& position);
// No path of pushes and captures lets the black pawn on the square promote (with bCheck,
// false when no black pawn stands there).
bool CannotBlackPawnPromote(const TChessboard& position, uint8_t square, uint8_t bCheck);
