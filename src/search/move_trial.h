#pragma once
// Move-trial services that the make-moves call.
struct TChessboard;

// When Black is not in check and the single-queen-mate pattern holds, switches
// SH_SINGLEQUEENMATE on in the position and records the variant in the search context;
// returns whether the heuristic is now on.
bool DetectSingleQueenMate(TChessboard& position);

#include <cstdint>
#include <type_traits>

#include "core/move.h"

// One White candidate move under trial at the root: the move, a flag of the caller (set:
// skip the safe-check probe), the position after the move, whether the move loses material
// and whether that loss is excused, and two bounds that start at 32767.
struct TMoveTrialRecord {
    TMove m_Move;
    uint8_t m_bSkipSafeCheckProbe;
    TChessboard* m_pAfter;
    uint8_t m_bMaterialLoss;
    uint8_t m_bLossException;
    int16_t m_aBounds[2];
};
static_assert(std::is_trivially_copyable_v<TMoveTrialRecord>);
