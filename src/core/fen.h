#pragma once
// FEN text of positions: the free helpers. The readers and writers of the position itself
// are members of TChessboard (SetFromFEN, WriteFEN, GetFEN, CountPlacementDifferences,
// SetSquaresFromIdText).
#include <cstddef>
#include <string>
#include <string_view>

#include "core/chessboard.h"

// A buffer of this size holds every text TChessboard::WriteFEN writes, with its zero.
inline constexpr size_t FEN_BUFFER_SIZE = 96;

// Parses the text as a FEN on a private record with its own search context; true when
// it is accepted. Texts that the reader rejects with an exception count as not valid.
bool IsValidFEN(std::string_view text);

// Quick test that a text begins with a FEN placement: 7 slashes, one K, one k, and
// letters plus digit values making 64.
bool LooksLikeFenPlacement(std::wstring_view text);

// The placement with every rank field reversed: files a-h swap.
std::string MirrorPlacement(std::string_view placement);

// The placement moved by one rank or file; *pLost receives the pieces pushed off.
std::string ShiftPlacementUp(std::string_view placement, int* pLost);
std::string ShiftPlacementDown(std::string_view placement, int* pLost);
std::string ShiftPlacementRight(std::string_view placement, int* pLost);
std::string ShiftPlacementLeft(std::string_view placement, int* pLost);

// Expands the rank field starting at index into 8 piece codes and returns the index after
// the field (one '/' skipped). Letters KQRBNP/kqrbnp give their codes, digits 1-8 empty
// squares; any other character one empty square; a text that ends early leaves the rest
// empty.
size_t ExpandFenRank(std::string_view text, size_t index, uint8_t* squares);

// The position castling is measured against: the search context's root position, else the
// position itself.
const TChessboard& GetCastlingRootPosition(const TChessboard& position);

// No record of the position's line (each record that has a parent) arrived by a move
// ending on square a or b: what stands there has stood there since the line began.
bool NoLineMoveEndsOn(const TChessboard& position, uint8_t a, uint8_t b);

// Castling still possible in the position: the king and rook stand on their squares as
// in the search context's root position, and no move of the line ended on either square.
struct TCastlingRights {
    bool whiteShort, whiteLong, blackShort, blackLong;
};
TCastlingRights GetCastlingAvailability(const TChessboard& position);
