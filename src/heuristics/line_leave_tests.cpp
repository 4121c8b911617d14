#include "heuristics/line_leave_tests.h"

#include "core/attacks.h"
#include "core/movegen.h"
#include "core/lines.h"
#include "core/position_snapshot.h"

namespace {

template <bool White>
bool CanPieceLeaveLine(TChessboard& b, int8_t file, int8_t rank, int8_t df, int8_t dr) {
    const uint8_t from = MakeSquare(file, rank);
    const uint8_t code = b.squares[from];
    if (!(code & (White ? COLOR_WHITE : COLOR_BLACK))) return false;
    TMove moves[64];
    uint8_t n = White ? GenerateWhitePieceMoves(b, from, moves) : GenerateBlackPieceMoves(b, from, moves);
    const bool king = (code & KIND_MASK) == KIND_KING;
    for (uint8_t i = 0; i < n; ++i) {
        const TMove m = moves[i];
        const int tf = FileOf(m.to), tr = RankOf(m.to);
        if ((tf - file) * dr == (tr - rank) * df) continue;  // on the line
        if (king) {
            if (AbsOf(tf - file) > 1) continue;  // castling
            CSquareBlank lift(b, from);
            bool attacked = White ? IsSquareAttackedByBlack(b, int8_t(tf), int8_t(tr))
                                  : IsSquareAttackedByWhite(b, int8_t(tf), int8_t(tr));
            if (!attacked) return true;
            continue;
        }
        if (!IsMoveFreeOfPin<White>(b, from, m.to)) continue;
        const bool enPassant = (code & KIND_MASK) == KIND_PAWN && tf != file && b.squares[m.to] == 0;
        if (enPassant && (White ? DoesWhiteEnPassantCaptureExposeKing(b, m) : DoesBlackEnPassantCaptureExposeKing(b, m)))
            continue;
        return true;
    }
    return false;
}

template <bool White>
uint8_t IsEnPassantCapturePinned(TChessboard& b, int8_t ff, int8_t fr, int8_t tf, int8_t tr, uint8_t captured) {
    CSquareBlank lift(b, captured);
    return IsMoveFreeOfPin<White>(b, MakeSquare(ff, fr), MakeSquare(tf, tr)) ? 0 : 1;
}

}  // namespace

bool CanBlackPieceLeaveLine(TChessboard& b, int8_t file, int8_t rank, int8_t df, int8_t dr) {
    return CanPieceLeaveLine<false>(b, file, rank, df, dr);
}
bool CanWhitePieceLeaveLine(TChessboard& b, int8_t file, int8_t rank, int8_t df, int8_t dr) {
    return CanPieceLeaveLine<true>(b, file, rank, df, dr);
}
uint8_t IsBlackEnPassantCapturePinned(TChessboard& b, int8_t ff, int8_t fr, int8_t tf, int8_t tr, uint8_t captured) {
    return IsEnPassantCapturePinned<false>(b, ff, fr, tf, tr, captured);
}
uint8_t IsWhiteEnPassantCapturePinned(TChessboard& b, int8_t ff, int8_t fr, int8_t tf, int8_t tr, uint8_t captured) {
    return IsEnPassantCapturePinned<true>(b, ff, fr, tf, tr, captured);
}
