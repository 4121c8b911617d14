#pragma once
// What the main window shows of the precalculated data: the stored result of the shown
// position in the status line, the memory status of the register cache, the position
// information and the walk through the positions of the shown position's type.
#include <cstdint>
#include <string>
#include <string_view>

struct TChessboard;

// Bit of TChessboard::selectionFlags: the position is covered by precalculated data.
inline constexpr std::uint16_t kSelectionPrecalcCovered = 0x800;

// The stored result of one position (plies, 0 no mate, kNoPrecalcData when its type has no
// register), read through the register cache and released again.
std::uint16_t GetGlobalRegisterResultForBoard(const TChessboard& position);

// Derives the shown position from its squares and sets the status line to its material
// ("3+1") followed by "  DB: #n" or the no-mate text when the data covers it; sets or
// clears the covered bit of its selection word. Never throws.
void ReadPrecalculatedResultForPosition(TChessboard& shown);

// The text of the memory status box, and the box itself.
std::wstring FormatGlobalRegisterStatus();
void ShowGlobalRegisterStatus();

// Stored result and index of the shown position in the status line (White to move only).
void ShowPositionInformation(const TChessboard& shown);
// Moves the shown position to the next (+1) or previous (-1) valid index of its type; true
// when one was found.
bool StepPositionOfType(TChessboard& shown, int nStep);
// Sets the shown position from an index given as clipboard text (decimal digits).
void PastePositionOfTypeByIndex(TChessboard& shown, std::wstring_view text);

// Longest-mate browsing of the shown position's type (only at the starting position of a
// problem): forward shows the next position that needs the longest mate, backward the one
// before; the status line gets "#n (ordinal/count)".
void ShowMaxMatePositionOfType(TChessboard& shown, bool bForward);
// The next or previous position of the browsing set put on the shown position: the stored
// mate in moves (0 no mate, 1 when unknown), 0 at the end of the set, -1 before its start.
int BrowseNextMaxMatePosition(TChessboard& shown);
int BrowsePreviousMaxMatePosition(TChessboard& shown);
