#pragma once
// Problem transformations are members of TChessProblem (ShiftBoard, RotateBoard,
// SwapColours); here the text of a new problem made from the position shown.
#include <cstdint>
#include <string>

struct TChessboard;

// The export text of a new #n problem whose start is the shown position: the description
// "After <(played + 1) / 2>[* when Black is to move] move(s): " + description, the
// stipulation of the plies remaining (raised to the next odd number). Empty on any
// failure, or without a shown position.
std::wstring FormatShownPositionAsProblemText(const TChessboard* pShown, uint16_t nPliesPlayed,
                                              uint16_t nPliesRemaining, const std::wstring& wsDescription);
