#include "search/black_slider_steps.h"

#include "core/lines.h"

namespace {

bool CanStep(const TChessboard& b, int f, int r, const int8_t (&steps)[4][2]) {
    const uint8_t from = MakeSquare(f, r);
    for (const auto& s : steps) {
        const int tf = f + s[0], tr = r + s[1];
        if (!IsOnBoard(tf, tr)) continue;
        const uint8_t to = MakeSquare(tf, tr);
        if (b.squares[to] & COLOR_BLACK) continue;
        if (IsBlackMovePinSafe(b, from, to)) return true;
    }
    return false;
}

constexpr int8_t kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
constexpr int8_t kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

}  // namespace

bool CanBlackPieceStepStraight(const TChessboard& b, int8_t f, int8_t r) { return CanStep(b, f, r, kStraight); }
bool CanBlackPieceStepDiagonally(const TChessboard& b, int8_t f, int8_t r) { return CanStep(b, f, r, kDiagonal); }
