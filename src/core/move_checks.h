#pragma once
// Move checks for the user's board. The position services are members of TChessboard
// (ParseMoveText, IsMoveRecordPlayable, GetCheckKind); here the free helpers.
#include <cstdint>
#include <string_view>

#include "core/chessboard.h"

// The number of letters (a-z, A-Z) in the text, wrapping at 256.
uint8_t CountLetters(std::string_view text);
