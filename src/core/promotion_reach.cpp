#include "core/promotion_reach.h"

#include "core/attacks.h"

namespace {

enum class ELine { None, Straight, Diagonal };

// How (ff, fr) and (tf, tr) line up, and whether the squares between are clear with the
// emptied square counted empty.
ELine ClearLineWithSquareEmptied(const TChessboard& b, int ef, int er, int ff, int fr, int tf, int tr) {
    int df = tf - ff, dr = tr - fr;
    ELine line;
    if ((df == 0) != (dr == 0))
        line = ELine::Straight;
    else if (df != 0 && AbsOf(df) == AbsOf(dr))
        line = ELine::Diagonal;
    else
        return ELine::None;
    int sf = SignOf(df), sr = SignOf(dr);
    for (int f = ff + sf, r = fr + sr; f != tf || r != tr; f += sf, r += sr)
        if (!(f == ef && r == er) && b.squares[MakeSquare(f, r)]) return ELine::None;
    return line;
}

bool IsKnightJump(int ff, int fr, int tf, int tr) { return AbsOf(tf - ff) * AbsOf(tr - fr) == 2; }

}  // namespace

bool CanQueenOrKnightReachWithSquareEmptied(const TChessboard& position, int emptiedFile, int emptiedRank,
                                            int fromFile, int fromRank, int toFile, int toRank) {
    if (IsKnightJump(fromFile, fromRank, toFile, toRank)) return true;
    return ClearLineWithSquareEmptied(position, emptiedFile, emptiedRank, fromFile, fromRank, toFile, toRank) !=
           ELine::None;
}

uint8_t MakePromotionMoveReaching(const TChessboard& position, int pawnFile, int pawnRank, int promotionFile,
                                  int promotionRank, int targetFile, int targetRank, TMove* out) {
    const uint8_t from = MakeSquare(pawnFile, pawnRank), to = MakeSquare(promotionFile, promotionRank);
    auto write = [&](int i, uint8_t kind) {
        out[i].from = from;
        out[i].to = to;
        out[i].kind = kind;
    };
    if (IsKnightJump(promotionFile, promotionRank, targetFile, targetRank)) {
        write(0, KIND_KNIGHT);
        return 1;
    }
    switch (ClearLineWithSquareEmptied(position, pawnFile, pawnRank, promotionFile, promotionRank, targetFile,
                                       targetRank)) {
        case ELine::Straight: write(0, KIND_QUEEN), write(1, KIND_ROOK); return 2;
        case ELine::Diagonal: write(0, KIND_QUEEN), write(1, KIND_BISHOP); return 2;
        default: return 0;
    }
}
