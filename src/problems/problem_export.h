#pragma once
// The export text of a problem: the position as a problem block in the problem-file
// syntax, for the clipboard and for opening a position in a second instance.
#include <cstdint>
#include <string>

struct TChessboard;

// The block of the position and its problem: "#n" (n = plies remaining / 2 + 1), the tag
// lines (bTags), at the problem's start the variant lines written with the name mode and
// the sort-indication line (bVariantsAndSortIndications), then "{  Description: d",
// "  FEN: " and the full FEN, and "}". Away from the start the description d carries
// "After <moves>[*] move(s): " counting the plies played (an existing prefix is
// continued); d is at most 512 characters.
std::wstring FormatProblemText(const TChessboard& position, bool bVariantsAndSortIndications,
                               uint8_t chVariantNameMode, bool bTags);
