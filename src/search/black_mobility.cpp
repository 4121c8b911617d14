#include "search/black_mobility.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "heuristics/dlfu_hemmed_in.h"
#include "search/black_pawn_predicates.h"
#include "search/black_slider_steps.h"
#include "core/lines.h"

namespace {

template <bool Diagonal>
uint8_t CountNeighboursNotOwn(const TChessboard& b, uint8_t s) {
    static constexpr int8_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr int8_t kDiag[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    const uint8_t own = b.squares[s] & (COLOR_WHITE | COLOR_BLACK);
    uint8_t n = 0;
    for (const auto& d : (Diagonal ? kDiag : kSteps)) {
        const int f = FileOf(s) + d[0], r = RankOf(s) + d[1];
        if (IsOnBoard(f, r) && !(b.squares[MakeSquare(f, r)] & own)) ++n;
    }
    return n;
}

}  // namespace

bool CanBlackPieceOnSquareMove(TChessboard& b, int8_t f, int8_t r) {
    const uint8_t code = b.squares[MakeSquare(f, r)];
    if (code < BLACK_KING || code > BLACK_KNIGHT) return false;
    switch (code) {
        case BLACK_KING: return BlackKingHasFlightSquare(b, f, r);
        case BLACK_PAWN: return CanBlackPawnMove(b, MakeSquare(f, r));
        case BLACK_ROOK: return CanBlackPieceStepStraight(b, f, r);
        case BLACK_QUEEN: return CanBlackPieceStepStraight(b, f, r) || CanBlackPieceStepDiagonally(b, f, r);
        case BLACK_BISHOP: return CanBlackPieceStepDiagonally(b, f, r);
        case BLACK_KNIGHT: return BlackKnightCanMove(b, f, r);
        default: return false;
    }
}

bool IsBlackKnightBlocked(const TChessboard& b, int8_t f, int8_t r, uint8_t bKingBlocks) {
    for (int i = 0; i < 8; ++i) {
        const int tf = f + KnightStepFile[i], tr = r + KnightStepRank[i];
        if (!IsOnBoard(tf, tr)) continue;
        const uint8_t code = b.squares[MakeSquare(tf, tr)];
        if (!(code & COLOR_BLACK) || (code == BLACK_KING && !bKingBlocks)) return false;
    }
    return true;
}

bool IsBlackBishopHemmedIn(TChessboard& b, int8_t f, int8_t r, uint8_t* pOut, CSmallSquareSet& record,
                           uint8_t bKingBlocks, uint8_t bNoPawnTest, uint8_t bDeeper, uint8_t deeperArg) {
    *pOut = 1;
    static constexpr int8_t kDiag[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : kDiag) {
        const int nf = f + d[0], nr = r + d[1];
        if (!IsOnBoard(nf, nr)) continue;
        const uint8_t code = b.squares[MakeSquare(nf, nr)];
        if ((code & COLOR_BLACK) && !(code == BLACK_KING && !bKingBlocks)) continue;
        if (!bNoPawnTest && code == WHITE_PAWN) {
            uint8_t list[64];
            const bool fewAttackers = ListBlackAttackersOfSquare(b, int8_t(nf), int8_t(nr), list) < 3;
            const bool noBlackPawn =
                nr >= 6 || !((nf > 0 && b.squares[MakeSquare(nf - 1, nr + 1)] == BLACK_PAWN) ||
                             (nf < 7 && b.squares[MakeSquare(nf + 1, nr + 1)] == BLACK_PAWN));
            bool defended = nr > 1 && ((nf > 0 && b.squares[MakeSquare(nf - 1, nr - 1)] == WHITE_PAWN) ||
                                       (nf < 7 && b.squares[MakeSquare(nf + 1, nr - 1)] == WHITE_PAWN));
            if (!defended) {
                const uint8_t n = ListWhiteAttackersOfSquare(b, int8_t(nf), int8_t(nr), list);
                const uint8_t guard = list[0] & 0x3F;
                defended = n >= 2 || (n == 1 && !IsSquareAttackedByBlack(b, int8_t(FileOf(guard)), int8_t(RankOf(guard))));
            }
            if (fewAttackers && noBlackPawn && defended) continue;
        }
        if (!bDeeper) return false;
        TDLFUScratch scratch{};
        (void)pOut;
        if (!IsBlackBishopHemmedInBeyondNeighbours(b, f, r, record, scratch, deeperArg)) return false;
    }
    return true;
}

bool IsBlackMoveDestinationSafe(const TChessboard& b, uint8_t from, uint8_t to) {
    if (!IsBlackMovePinSafe(b, from, to)) return false;
    uint8_t list[64];
    const int8_t tf = int8_t(FileOf(to)), tr = int8_t(RankOf(to));
    const uint8_t w = ListUnpinnedWhiteNonKingAttackersOfSquare(b, tf, tr, list);
    int black = ListUnpinnedBlackNonKingAttackersOfSquare(b, tf, tr, list);
    for (int i = 0; i < black; ++i)
        if ((list[i] & 0x3F) == from) {
            --black;
            break;
        }
    return w == 0 || black > 0;
}

uint8_t CountOrthogonalNeighboursNotOwn(const TChessboard& b, uint8_t s) { return CountNeighboursNotOwn<false>(b, s); }
uint8_t CountDiagonalNeighboursNotOwn(const TChessboard& b, uint8_t s) { return CountNeighboursNotOwn<true>(b, s); }
