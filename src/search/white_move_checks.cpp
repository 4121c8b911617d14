#include "search/white_move_checks.h"

#include "core/attacks.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

// The first piece beyond (f, r), walking away from (kf, kr), is a white slider of that line.
bool WhiteSliderBeyond(const TChessboard& b, int f, int r, int kf, int kr) {
    const int df = SignOf(f - kf), dr = SignOf(r - kr);
    uint8_t sq;
    const uint8_t code = FindFirstPieceOnRay(b.squares, f, r, df, dr, &sq);
    if (!(code & COLOR_WHITE)) return false;
    return (df == 0 || dr == 0) ? (code & KIND_ROOK) != 0 : (code & KIND_BISHOP) != 0;
}

}  // namespace

uint8_t DoesWhiteMoveGiveCheck(TChessboard& b, TMove m) {
    const uint8_t code = b.squares[m.from];
    const int tf = FileOf(m.to), tr = RankOf(m.to), kf = b.blackKingFile, kr = b.blackKingRank;
    auto uncovers = [&]() -> uint8_t { return DoesWhiteMoveUncoverCheck(b, m.from, m.to) ? 1 : 0; };
    switch (code) {
        case WHITE_KING: {
            const int files = AbsOf(tf - FileOf(m.from));
            if (files < 2) return uncovers();
            const int rookFile = (FileOf(m.from) + tf) / 2;
            if (kr != 0) return kf == rookFile && IsPathBetweenEmpty(b.squares, rookFile, 0, kf, kr) ? 1 : 0;
            return IsPathBetweenEmpty(b.squares, FileOf(m.from), 0, kf, kr) ? 1 : 0;
        }
        case WHITE_PAWN:
            if (tr == 7) return DoesWhitePromotionGiveCheck(b, m) ? 1 : 0;
            if (tr == kr - 1 && AbsOf(tf - kf) == 1) return 1;
            if (tf != FileOf(m.from) && !b.squares[m.to]) return DoesWhiteEnPassantGiveCheck(b, m);
            return uncovers();
        case WHITE_BISHOP:
            if (tf != kf && AbsOf(tf - kf) == AbsOf(tr - kr) && IsPathBetweenEmpty(b.squares, tf, tr, kf, kr)) return 1;
            return uncovers();
        case WHITE_ROOK:
            if ((tf == kf) != (tr == kr) && IsPathBetweenEmpty(b.squares, tf, tr, kf, kr)) return 1;
            return uncovers();
        case WHITE_QUEEN: return SeesAlongLine(b, tf, tr, kf, kr) ? 1 : 0;
        case WHITE_KNIGHT: {
            const int p = (tf - kf) * (tr - kr);
            if (p == 2 || p == -2) return 1;
            return uncovers();
        }
        default: return 0;
    }
}

uint8_t DoesWhiteEnPassantGiveCheck(TChessboard& b, TMove m) {
    const int tf = FileOf(m.to), tr = RankOf(m.to);
    if (tr == b.blackKingRank - 1 && AbsOf(tf - b.blackKingFile) == 1) return 1;
    return DoesMoveGiveDiscoveredCheck(b, m) ? 1 : 0;
}

uint8_t DoesWhiteMovePinBlackPiece(TChessboard& b, TMove m, uint8_t a, uint8_t target) {
    const int af = FileOf(a), ar = RankOf(a), kf = b.blackKingFile, kr = b.blackKingRank;
    auto onKingLine = [&](uint8_t s) {
        const int sf = FileOf(s), sr = RankOf(s);
        return IsAligned(af - kf, ar - kr) && IsAligned(sf - af, sr - ar) &&
               (sf - af) * (ar - kr) == (sr - ar) * (af - kf);
    };
    const uint8_t code = b.squares[m.from];
    const bool slider = (code & (KIND_BISHOP | KIND_ROOK)) && (code & KIND_KNIGHT) == 0;
    const bool byArrival =
        onKingLine(m.to) && slider && IsPathBetweenEmpty(b.squares, FileOf(m.to), RankOf(m.to), af, ar);
    if (!byArrival && !(onKingLine(m.from) && IsPathBetweenEmpty(b.squares, FileOf(m.from), RankOf(m.from), af, ar)))
        return 0;
    CPositionSnapshot keep(b);
    CTemporaryMove move(&b, m.from, m.to, m.kind & MOVE_KIND_MASK);
    return IsBlackMovePinSafe(b, a, target) ? 0 : 1;
}

uint8_t ListWhiteKingMovesDiscoveringAttack(TChessboard& b, int8_t file, int8_t rank, TMove* list) {
    const int wf = b.whiteKingFile, wr = b.whiteKingRank;
    if (!SeesAlongLine(b, file, rank, wf, wr)) return 0;
    if (!WhiteSliderBeyond(b, wf, wr, file, rank)) return 0;
    const int lf = SignOf(wf - file), lr = SignOf(wr - rank);
    const uint8_t k = b.GetWhiteKingSquare();
    uint8_t n = 0;
    CSquareBlank lift(b, k);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((!df && !dr) || (df == lf && dr == lr) || (df == -lf && dr == -lr)) continue;
            const int tf = wf + df, tr = wr + dr;
            if (!IsOnBoard(tf, tr) || (b.squares[MakeSquare(tf, tr)] & COLOR_WHITE)) continue;
            if (IsSquareAttackedByBlack(b, int8_t(tf), int8_t(tr))) continue;
            list[n++] = TMove{k, MakeSquare(tf, tr), 0, 0};
        }
    return n;
}
