#pragma once
// Black's gain from promoting a pawn safely now.
#include <cstdint>

struct TChessboard;

// The best material gain Black could make by promoting a pawn of its second rank safely
// now (0 when none).
uint8_t GetBestSafeBlackPromotionGain(TChessboard& position);
