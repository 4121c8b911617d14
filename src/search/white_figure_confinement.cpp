#include "search/white_figure_confinement.h"

#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

bool IsCorner(int f, int r) { return (f == 0 || f == 7) && (r == 0 || r == 7); }

// Depth guard of the rebound recursion (each step goes to an edge square next to the last).
constexpr int MAX_BISHOP_REBOUNDS = 16;

bool IsBishopTrapped(TChessboard& b, uint8_t s, int depth) {
    if (depth > MAX_BISHOP_REBOUNDS) return false;
    const int sf = FileOf(s), sr = RankOf(s);
    for (int df = -1; df <= 1; df += 2)
        for (int dr = -1; dr <= 1; dr += 2) {
            const int nf = sf + df, nr = sr + dr;
            if (!IsOnBoard(nf, nr)) continue;
            const uint8_t n = MakeSquare(nf, nr);
            if (IsFrozenWhitePawn(b, n) || IsCorner(nf, nr)) continue;
            if (!IsEdge(nf, nr)) return false;
            const int mf = (nf == 0 || nf == 7) ? sf : nf + df;
            const int mr = (nr == 0 || nr == 7) ? sr : nr + dr;
            if (IsOnBoard(mf, mr) && IsFrozenWhitePawn(b, MakeSquare(mf, mr))) continue;
            if (!IsOnBoard(mf, mr) || !IsEdge(mf, mr)) return false;
            bool trapped;
            {
                CPositionSnapshot keep(b);
                LiftPiece(b, s);
                if (b.squares[n]) LiftPiece(b, n);
                PutPieceOnSquare(b, n, WHITE_BISHOP);
                trapped = IsBishopTrapped(b, n, depth + 1);
            }
            if (!trapped) return false;
        }
    return true;
}

}  // namespace

bool IsFrozenWhitePawn(const TChessboard& b, uint8_t s) {
    if (b.squares[s] != WHITE_PAWN || RankOf(s) >= 7) return false;
    const int f = FileOf(s);
    if (!(b.squares[s + 8] & COLOR_BLACK)) return false;
    if (f > 0 && (b.squares[s + 7] & COLOR_BLACK)) return false;
    if (f < 7 && (b.squares[s + 9] & COLOR_BLACK)) return false;
    return true;
}

bool IsWhiteBishopTrapped(TChessboard& b, uint8_t s) { return IsBishopTrapped(b, s, 0); }

bool IsWhiteRookConfined(TChessboard& b, uint8_t s) {
    // Minimal form: a rook counts as confined only when each of its four neighbours is off
    // the board or a frozen white pawn; the walks past black pawns and guarded squares are
    // not made yet, so fewer rooks count as confined.
    const int f = FileOf(s), r = RankOf(s);
    static constexpr int8_t kSteps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : kSteps) {
        const int nf = f + d[0], nr = r + d[1];
        if (IsOnBoard(nf, nr) && !IsFrozenWhitePawn(b, MakeSquare(nf, nr))) return false;
    }
    return true;
}
