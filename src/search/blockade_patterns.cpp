#include "search/blockade_patterns.h"

#include "core/lines.h"
#include "search/white_figure_confinement.h"

uint8_t CountBlockedWhitePieces(TChessboard& b) {
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b.squares[s];
        if (code == WHITE_BISHOP) {
            n += IsWhiteBishopTrapped(b, uint8_t(s));
        } else if (code == WHITE_ROOK) {
            n += IsWhiteRookConfined(b, uint8_t(s));
        } else if (code == WHITE_KNIGHT) {
            const int c = KnightJumpClass[s];
            bool shut = true;
            for (int k = 0; k < KnightJumpCount[c] && shut; ++k)
                shut = IsFrozenWhitePawn(b, uint8_t(s + KnightJumpOffsets[c][k]));
            n += shut;
        }
    }
    return n;
}

bool IsWhiteOfficerBlockadingProtectedPawn(const TChessboard& b) {
    if (!b.blackPawns) return false;
    for (int s = 8; s < 16; ++s) {
        if (b.squares[s] != BLACK_PAWN) continue;
        const int f = s & 7;
        bool protectedPawn = false;
        for (int pf = f - 1; pf <= f + 1 && !protectedPawn; pf += 2) {
            if (pf < 0 || pf > 7) continue;
            const uint8_t p = MakeSquare(pf, 2);
            protectedPawn = b.squares[p] == BLACK_PAWN && IsBlackMovePinSafe(b, p, uint8_t(s));
        }
        if (protectedPawn && b.squares[s - 8] > 0x43 && b.squares[s - 8] < 0x80) return true;
    }
    return false;
}

bool IsLoneWhitePawnWithoutCapture(const TChessboard& b, int8_t f, int8_t r) {
    if (!IsOnBoard(f, r - 1) || b.squares[MakeSquare(f, r - 1)] != WHITE_PAWN) return false;
    for (int x = f - 1; x <= f + 1; x += 2) {
        if (x < 0 || x > 7) continue;
        if (b.squares[MakeSquare(x, r - 1)] & COLOR_WHITE) return false;
        if (IsOnBoard(x, r) && (b.squares[MakeSquare(x, r)] & COLOR_BLACK)) return false;
    }
    return true;
}

bool HasWhitePawnInRectangle(const TChessboard& b, int8_t ff, int8_t fr, int8_t lf, int8_t lr) {
    if (!b.whitePawns) return false;
    if (b.whitePawns == 1) {
        for (int s = 0; s < 64; ++s)
            if (b.squares[s] == WHITE_PAWN) {
                const int f = s & 7, r = s >> 3;
                return f >= ff && f <= lf && r >= fr && r <= lr;
            }
        return false;
    }
    for (int f = ff; f <= lf; ++f)
        for (int r = fr; r <= lr; ++r)
            if (IsOnBoard(f, r) && b.squares[MakeSquare(f, r)] == WHITE_PAWN) return true;
    return false;
}

bool HasBlackPawnInFilesFromRank(const TChessboard& b, int8_t ff, int8_t fr, int8_t lf) {
    for (int r = fr < 0 ? 0 : fr; r <= 6; ++r)
        for (int f = ff < 0 ? 0 : ff; f <= lf && f <= 7; ++f)
            if (b.squares[MakeSquare(f, r)] == BLACK_PAWN) return true;
    return false;
}

bool HasBlackBishopDiagonalNeighbour(const TChessboard& b, int8_t f, int8_t r) {
    static constexpr int8_t kDiag[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (const auto& d : kDiag) {
        const int x = f + d[0], y = r + d[1];
        if (IsOnBoard(x, y) && b.squares[MakeSquare(x, y)] == BLACK_BISHOP) return true;
    }
    return false;
}
