#include "core/checking_moves.h"

#include "core/attacks.h"
#include "core/fen.h"
#include "core/movegen.h"
#include "core/white_king_moves.h"

namespace {

class CCheckingMoveWriter {
public:
    CCheckingMoveWriter(const TChessboard& b, TMove* moves)
        : m_b(b), m_moves(moves), m_kf(b.blackKingFile), m_kr(b.blackKingRank) {}

    uint8_t Run() {
        for (int sq = 0; sq < 64; ++sq) {
            uint8_t code = m_b.squares[sq];
            if (!IsWhiteCode(code)) continue;
            uint8_t s = uint8_t(sq);
            uint8_t first = m_n;
            switch (code) {
                case WHITE_KING: AddCastling(); break;
                case WHITE_PAWN: AddPawn(s); break;
                case WHITE_BISHOP: AddBishop(s); break;
                case WHITE_ROOK: AddRook(s); break;
                case WHITE_QUEEN: AddQueen(s); break;
                case WHITE_KNIGHT: AddKnight(s); break;
                default: break;
            }
            if (code != WHITE_QUEEN) AddDiscovered(s, code, first);
        }
        return m_n;
    }

private:
    const TChessboard& m_b;
    TMove* m_moves;
    const int m_kf, m_kr;
    uint8_t m_n = 0;

    void Add(uint8_t from, uint8_t to, uint8_t kind = 0) {
        TMove& m = m_moves[m_n++];
        m.from = from, m.to = to, m.kind = kind;
    }
    bool OnDiagonalOfK(int f, int r) const { return f != m_kf && AbsOf(f - m_kf) == AbsOf(r - m_kr); }
    bool PathToKClear(int f, int r) const { return IsPathBetweenEmpty(m_b.squares, f, r, m_kf, m_kr); }

    // Castling whose rook checks along its file, or along the first rank.
    void AddCastling() {
        const TChessboard& b = m_b;
        if (b.whiteKingChecker != NO_SQUARE) return;
        const TChessboard* root = &GetCastlingRootPosition(b);
        auto rookChecks = [&](int rookFile, int kingFile) {
            if (m_kf == rookFile) {
                for (int r = 1; r < m_kr; ++r)
                    if (b.squares[MakeSquare(rookFile, r)]) return false;
                return true;
            }
            if (m_kr != 0) return false;
            // Along the first rank, away from the castled king; e1 is empty then.
            int step = m_kf > rookFile ? 1 : -1;
            if ((kingFile - rookFile) * step > 0) return false;
            for (int f = rookFile + step; f != m_kf; f += step)
                if (f != 4 && b.squares[f]) return false;
            return true;
        };
        if (b.squares[7] == WHITE_ROOK && !b.squares[5] && !b.squares[6] && root->squares[4] == b.squares[4] &&
            root->squares[7] == WHITE_ROOK && NoLineMoveEndsOn(b, 4, 7) && rookChecks(5, 6) &&
            !IsSquareAttackedByBlack(b, 6, 0) && !IsSquareAttackedByBlack(b, 5, 0))
            Add(4, 6);
        if (b.squares[0] == WHITE_ROOK && !b.squares[1] && !b.squares[2] && !b.squares[3] &&
            root->squares[4] == b.squares[4] && root->squares[0] == WHITE_ROOK && NoLineMoveEndsOn(b, 4, 0) &&
            rookChecks(3, 2) && !IsSquareAttackedByBlack(b, 3, 0) && !IsSquareAttackedByBlack(b, 2, 0))
            Add(4, 2);
    }

    // The last move was a black pawn's double step to *pT.
    bool WasBlackDoubleStep(uint8_t* pT) const {
        const TChessboard& b = m_b;
        if (!b.parent) return false;
        const TMove& m = b.lastMove;
        if (m.to >= 48 || m.from != m.to + 16 || !IsBlackPawnCode(b.squares[m.to])) return false;
        *pT = m.to;
        return true;
    }

    // The promotions onto t that check: the pawn's square s counts as empty on the paths.
    void AddPromotions(uint8_t s, uint8_t t) {
        int tf = FileOf(t);
        bool straight = false, diagonal = false;
        auto clear = [&](int f1, int r1) {
            int df = SignOf(m_kf - f1), dr = SignOf(m_kr - r1);
            for (int f = f1 + df, r = r1 + dr; f != m_kf || r != m_kr; f += df, r += dr) {
                uint8_t q = MakeSquare(f, r);
                if (q != s && m_b.squares[q]) return false;
            }
            return true;
        };
        if (m_kr == 7)
            straight = clear(tf, 7);
        else if (m_kf == tf)
            straight = clear(tf, 7);
        else if (OnDiagonalOfK(tf, 7))
            diagonal = clear(tf, 7);
        if (straight || diagonal) Add(s, t, KIND_QUEEN);
        if (straight) Add(s, t, KIND_ROOK);
        if (diagonal) Add(s, t, KIND_BISHOP);
        if (AbsOf(tf - m_kf) * AbsOf(7 - m_kr) == 2) Add(s, t, KIND_KNIGHT);
    }

    // A checking push of the pawn ends its direct moves.
    void AddPawn(uint8_t s) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        uint8_t t;
        bool doubleStep = r == 4 && WasBlackDoubleStep(&t);
        if (doubleStep && (t == s + 1 || t == s - 1) && (OnDiagonalOfK(FileOf(t), 4) || m_kr == 4)) {
            // The capture opens the line from the king through the taken pawn's square.
            int df = SignOf(FileOf(t) - m_kf), dr = SignOf(4 - m_kr);
            for (int x = m_kf + df, y = m_kr + dr; IsOnBoard(x, y); x += df, y += dr) {
                uint8_t q = MakeSquare(x, y);
                if (q == t || q == s) continue;
                uint8_t code = b.squares[q];
                if (!code) continue;
                uint8_t mask = dr == 0 ? 0x48 : 0x44;
                if ((code & mask) == mask) Add(s, uint8_t(t + 8));
                break;
            }
        }
        if (m_kr - r == 2) {
            if (AbsOf(m_kf - f) == 1 && !b.squares[s + 8]) {
                Add(s, uint8_t(s + 8));
                return;
            }
            if (m_kf == f) {
                if (f > 0 && IsBlackCode(b.squares[s + 7])) Add(s, uint8_t(s + 7));
                if (f < 7 && IsBlackCode(b.squares[s + 9])) Add(s, uint8_t(s + 9));
            }
            if (AbsOf(m_kf - f) == 2) {
                uint8_t q = MakeSquare(f + (m_kf - f) / 2, r + 1);
                if (IsBlackCode(b.squares[q])) Add(s, q);
            }
            if (doubleStep) {
                if (t == s + 1 && (m_kf == f || m_kf == f + 2)) Add(s, uint8_t(s + 9));
                if (t == s - 1 && (m_kf == f || m_kf == f - 2)) Add(s, uint8_t(s + 7));
            }
            return;
        }
        if (r == 1 && m_kr - r == 3 && AbsOf(m_kf - f) == 1 && !b.squares[s + 8] && !b.squares[s + 16])
            Add(s, uint8_t(s + 16));
        if (r == 6) {
            if (!b.squares[s + 8]) AddPromotions(s, uint8_t(s + 8));
            if (f < 7 && IsBlackCode(b.squares[s + 9])) AddPromotions(s, uint8_t(s + 9));
            if (f > 0 && IsBlackCode(b.squares[s + 7])) AddPromotions(s, uint8_t(s + 7));
        }
    }

    // The first piece met from s toward the king: its capture when it is black and the rest
    // of the way is clear.
    void AddCaptureOnLineToK(uint8_t s) {
        int f = FileOf(s), r = RankOf(s);
        uint8_t x;
        uint8_t code = FindFirstPieceOnRay(m_b.squares, f, r, SignOf(m_kf - f), SignOf(m_kr - r), &x);
        if (IsBlackCode(code) && (code & KIND_MASK) != KIND_KING && PathToKClear(FileOf(x), RankOf(x))) Add(s, x);
    }

    void AddBishop(uint8_t s) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        if (((f + r) & 1) != ((m_kf + m_kr) & 1)) return;
        int df = AbsOf(m_kf - f), dr = AbsOf(m_kr - r);
        if (df == dr) {
            AddCaptureOnLineToK(s);
            return;
        }
        int dirs[2][2];
        if (dr < df) {
            int sx = SignOf(m_kf - f);
            dirs[0][0] = sx, dirs[0][1] = -1, dirs[1][0] = sx, dirs[1][1] = 1;
        } else {
            int sy = SignOf(m_kr - r);
            dirs[0][0] = -1, dirs[0][1] = sy, dirs[1][0] = 1, dirs[1][1] = sy;
        }
        for (auto& d : dirs) {
            for (int x = f + d[0], y = r + d[1]; IsOnBoard(x, y); x += d[0], y += d[1]) {
                uint8_t q = MakeSquare(x, y);
                uint8_t code = b.squares[q];
                if (IsWhiteCode(code)) break;
                if (OnDiagonalOfK(x, y) && PathToKClear(x, y)) {
                    Add(s, q);
                    break;
                }
                if (code) break;
            }
        }
    }

    void AddRook(uint8_t s) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        if (f == m_kf || r == m_kr) {
            AddCaptureOnLineToK(s);
            return;
        }
        uint8_t c1 = MakeSquare(f, m_kr), c2 = MakeSquare(m_kf, r);
        if (IsPathBetweenEmpty(b.squares, f, r, f, m_kr) && !IsWhiteCode(b.squares[c1]) && PathToKClear(f, m_kr)) Add(s, c1);
        if (IsPathBetweenEmpty(b.squares, f, r, m_kf, r) && !IsWhiteCode(b.squares[c2]) && PathToKClear(m_kf, r)) Add(s, c2);
    }

    void AddQueen(uint8_t s) {
        const TChessboard& b = m_b;
        static const int8_t kDirs[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
        for (const auto& d : kDirs) {
            for (int x = FileOf(s) + d[0], y = RankOf(s) + d[1]; IsOnBoard(x, y); x += d[0], y += d[1]) {
                uint8_t code = b.squares[MakeSquare(x, y)];
                if (IsWhiteCode(code)) break;
                int ex = m_kf - x, ey = m_kr - y;
                bool aligned = (ex || ey) && (ex == 0 || ey == 0 || AbsOf(ex) == AbsOf(ey));
                if (aligned && PathToKClear(x, y)) Add(s, MakeSquare(x, y));
                if (code) break;
            }
        }
    }

    void AddKnight(uint8_t s) {
        int c[2][2];
        int n = ListKnightCheckSquares(FileOf(s), RankOf(s), m_kf, m_kr, c);
        for (int i = 0; i < n; ++i)
            if (IsOnBoard(c[i][0], c[i][1]) && !IsWhiteCode(m_b.squares[MakeSquare(c[i][0], c[i][1])]))
                Add(s, MakeSquare(c[i][0], c[i][1]));
    }

    // Every move of a piece standing between the black king and a white slider behind it
    // that leaves the line; moves already listed for the piece are not repeated.
    void AddDiscovered(uint8_t s, uint8_t code, uint8_t first) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        if (!IsWhitePieceScreeningCheck(b, f, r, code)) return;
        TMove moves[32];
        uint8_t n = 0;
        switch (code) {
            case WHITE_KING: n = GenerateWhiteKingMovesOffBlackKingLines(b, int8_t(f), int8_t(r), moves); break;
            case WHITE_PAWN: n = GenerateWhitePawnMovesOffBlackKingLines(b, int8_t(f), int8_t(r), moves); break;
            case WHITE_ROOK: n = GenerateWhiteStraightSliderMoves(b, s, moves); break;
            case WHITE_BISHOP: n = GenerateWhiteDiagonalSliderMoves(b, s, moves); break;
            case WHITE_KNIGHT: n = GenerateWhiteKnightMoves(b, int8_t(f), int8_t(r), moves); break;
            default: break;
        }
        uint8_t direct = m_n;
        for (uint8_t i = 0; i < n; ++i) {
            bool repeated = false;
            for (uint8_t j = first; j < direct && !repeated; ++j) repeated = m_moves[j] == moves[i];
            if (!repeated) Add(moves[i].from, moves[i].to, moves[i].kind);
        }
    }
};

}  // namespace

int ListKnightCheckSquares(int f, int r, int kf, int kr, int (*c)[2]) {
    int dx = kf - f, dy = kr - r, ax = AbsOf(dx), ay = AbsOf(dy), k = SignOf(dx), u = SignOf(dy);
    int n = 0;
    auto add = [&](int x, int y) { c[n][0] = x, c[n][1] = y, ++n; };
    if (ax == 1 && ay == 1) add(f + 2 * k, r - u), add(f - k, r + 2 * u);
    else if (ax == 2 && ay == 0) add(f + k, r + 2), add(f + k, r - 2);
    else if (ax == 0 && ay == 2) add(f + 2, r + u), add(f - 2, r + u);
    else if (ax == 3 && ay == 1) add(f + 2 * k, r - u), add(f + k, r + 2 * u);
    else if (ax == 1 && ay == 3) add(f + 2 * k, r + u), add(f - k, r + 2 * u);
    else if (ax == 4 && ay == 0) add(f + 2 * k, r + 1), add(f + 2 * k, r - 1);
    else if (ax == 0 && ay == 4) add(f + 1, r + 2 * u), add(f - 1, r + 2 * u);
    else if (ax == 3 && ay == 3) add(f + k, r + 2 * u), add(f + 2 * k, r + u);
    else if (ax == 2 && ay == 4) add(f + k, r + 2 * u);
    else if (ax == 4 && ay == 2) add(f + 2 * k, r + u);
    return n;
}

uint8_t GenerateWhiteCheckingMoves(const TChessboard& position, TMove* moves) {
    return CCheckingMoveWriter(position, moves).Run();
}
