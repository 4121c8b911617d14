#pragma once
// Black's pawns: whether they can move or capture legally (by the pin rule), whether a pawn
// move could free a blocked DLFU figure, pawns near promotion, and whether a white king
// move gives up the control of a black pawn's path. Black pawns are recognised by their
// exact code (a pawn barred from straight moves is not one of them).
#include <cstdint>

#include "core/chessboard.h"

// A black pawn has an empty square in front or a white piece diagonally in front (pins and
// en passant not looked at).
bool CanSomeBlackPawnMove(const TChessboard& position);
// The black pawn on the square has a pin-safe step, capture or en passant capture.
bool CanBlackPawnMove(TChessboard& position, uint8_t square);
// The black pawn on the square can take a white piece other than the king, pin-safely.
bool CanBlackPawnOnSquareCaptureLegally(const TChessboard& position, uint8_t square);
// Some black pawn can take a white piece (the king included), pin-safely.
bool CanSomeBlackPawnCaptureLegally(const TChessboard& position);
// A movable black pawn stands where its move would open a line (or a jump) for one of the
// blocked black figures the heuristic set-up listed.
bool CanBlackPawnUnblockListedFigure(TChessboard& position);
// Black pawns on the 2nd rank; with bWithThirdRank also on the 3rd.
uint8_t CountBlackPawnsNearPromotion(const TChessboard& position, uint8_t bWithThirdRank);
// A black pawn on the 2nd or 3rd rank is next to its king, or on the 2nd rank within two
// king steps and defended by Black or not attacked by White (king on the 4th rank or lower).
bool HasBlackPawnNearPromotionNextToKing(const TChessboard& position);
// Moving the white king to the square gives up White's control of the square in front of a
// black pawn on the 2nd or 3rd rank (and of the one after it).
bool DoesWhiteKingMoveReleaseBlackPawn(TChessboard& position, uint8_t square);
