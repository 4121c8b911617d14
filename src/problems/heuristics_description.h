#pragma once
// The one-line description of the special heuristics active on a position, used by the
// status line, the logs, the heuristics dialog and the problem search.
#include <cstdint>
#include <set>
#include <string>

struct TChessboard;

// Empties the set, then inserts one value per set bit of the word (the bit alone).
void CollectSetBits(uint32_t nWord, std::set<uint32_t>& bits);

// The item of one heuristic: its name, with "(parameters)" when the parameter text is
// not empty; the strict forms of SH_KEEPKINGONTHEEDGE are shown as SH_DONTLETKINGMOVE.
std::string DescribeSpecialHeuristic(uint32_t nBit, const std::string& sParameters);

// The items of the position's Heur word from bit 0 up, joined by ", "; then " QuickMode"
// (after ", " when there are items) when bWithQuickMode is set, the position belongs to a
// pass with heuristics and its problem is not in safe mode; then
// " (CannotApplyDLFUDynamically)" when its search may not change the unblocking list.
std::string DescribeSpecialHeuristics(const TChessboard& position, bool bWithQuickMode);
