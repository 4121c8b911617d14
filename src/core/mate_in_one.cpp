#include "core/mate_in_one.h"

#include "core/attacks.h"
#include "core/checking_moves.h"
#include "core/evasions.h"
#include "core/fen.h"
#include "core/king_flight_squares.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "parallel/search_context.h"
#include "core/white_king_moves.h"

namespace {

enum class EScope { None, PawnsOnly, All };

// One run of the test on one position. Noting: the mating move of the tries made here on
// the next ply slot goes to the context's m_MatingMove.
template <bool Noting>
class CMateInOneTester {
public:
    explicit CMateInOneTester(TChessboard& b) : m_b(b), m_kf(b.blackKingFile), m_kr(b.blackKingRank) {}

    bool Run() {
        TChessboard& b = m_b;
        if (int8_t(b.whiteKingChecker) >= 0) {
            TMove moves[256];
            uint8_t n = GenerateWhiteCheckEvasions(b, moves);
            for (uint8_t i = 0; i < n; ++i)
                if (TryOnNextSlot(moves[i], false)) return true;
            return false;
        }
        EScope scope = RunMaterialPreCheck();
        if (scope == EScope::None) return false;
        for (int sq = 0; sq < 64; ++sq) {
            uint8_t code = b.squares[sq];
            if (!IsWhiteCode(code)) continue;
            uint8_t s = uint8_t(sq);
            if (scope == EScope::All || code == WHITE_PAWN) {
                bool mate = false;
                switch (code) {
                    case WHITE_KING: mate = TryKing(s); break;
                    case WHITE_PAWN: mate = TryPawn(s); break;
                    case WHITE_BISHOP: mate = TryBishop(s); break;
                    case WHITE_ROOK: mate = TryRook(s); break;
                    case WHITE_QUEEN: mate = TryQueen(s); break;
                    case WHITE_KNIGHT: mate = TryKnight(s); break;
                    default: break;
                }
                if (mate) return true;
            }
            if (TryDiscoveredChecks(s, code)) return true;
        }
        return false;
    }

private:
    TChessboard& m_b;
    const int m_kf, m_kr;

    uint8_t K() const { return MakeSquare(m_kf, m_kr); }
    bool OnDiagonalOfK(int f, int r) const { return f != m_kf && AbsOf(f - m_kf) == AbsOf(r - m_kr); }
    bool PathToKClear(int f, int r) const { return IsPathBetweenEmpty(m_b.squares, f, r, m_kf, m_kr); }

    // The move made on the next ply slot with the lean make-move: it mates when accepted,
    // checking, and Black cannot escape.
    bool TryOnNextSlot(TMove move, bool note) {
        TChessboard* made = CopyToNextPlySlot(m_b);
        if (!made) return false;
        if (MakeWhiteMoveForMateTest(*made, move) == MOVE_REFUSED) return false;
        if (int8_t(made->blackKingChecker) < 0 || CanBlackEscapeCheck(*made) != 0) return false;
        if constexpr (Noting)
            if (note && m_b.context) m_b.context->m_MatingMove = move;
        return true;
    }
    bool TryMove(uint8_t from, uint8_t to, uint8_t kind, bool note) { return TryOnNextSlot(TMove{from, to, kind, 0}, note); }

    bool IsFreeOfPin(uint8_t from, uint8_t to) const { return IsMoveFreeOfPin<true>(m_b, from, to); }

    // Material pre-check: with no queen and at most one rook, bishop or knight, the black
    // king's free neighbours decide whether a mate can exist.
    EScope RunMaterialPreCheck() const {
        const TChessboard& b = m_b;
        if (b.whiteQueens || (b.selectionFlags & 0x20) || !b.pieceCacheValid) return EScope::All;
        int officers = b.whiteRooks + b.whiteBishops + b.whiteKnights;
        if (officers > 1) return EScope::All;
        if (m_kf == 0 || m_kf == 7 || m_kr == 0 || m_kr == 7) return EScope::All;
        for (int sq = 48; sq < 56; ++sq)
            if (b.squares[sq] == WHITE_PAWN) return EScope::All;
        uint8_t d = 0, r = 0;
        int f = MapBlackKingFlightSquares(b, &d, &r);
        if (officers == 0) return f >= 1 ? EScope::None : EScope::All;
        if (b.whiteRooks) return f >= 3 ? EScope::None : EScope::All;
        if (b.whiteBishops) {
            if (f >= 3) return EScope::None;
            if (f == 2 && !d) return EScope::PawnsOnly;
            return EScope::All;
        }
        if (f >= 4 || (f == 3 && !r)) return EScope::None;
        if (f == 3) return EScope::PawnsOnly;
        return EScope::All;
    }

    bool TryKing(uint8_t s) {
        if (s != 4) return false;
        const TChessboard& b = m_b;
        const TChessboard* root = &GetCastlingRootPosition(b);
        auto tryCastling = [&](uint8_t corner, uint8_t f1, uint8_t f2, uint8_t f3, int rookFile, uint8_t target,
                               uint8_t crossing) {
            if (b.squares[corner] != WHITE_ROOK || b.squares[f1] || b.squares[f2] || (f3 != 255 && b.squares[f3]))
                return false;
            if (root->squares[4] != b.squares[4] || root->squares[corner] != WHITE_ROOK ||
                !NoLineMoveEndsOn(b, 4, corner))
                return false;
            if (m_kf != rookFile) return false;
            for (int r = 1; r < m_kr; ++r)
                if (b.squares[MakeSquare(rookFile, r)]) return false;
            if (IsSquareAttackedByBlack(b, int8_t(FileOf(target)), 0) || IsSquareAttackedByBlack(b, int8_t(FileOf(crossing)), 0))
                return false;
            return TryMove(4, target, 0, true);
        };
        return tryCastling(7, 5, 6, 255, 5, 6, 5) || tryCastling(0, 1, 2, 3, 3, 2, 3);
    }

    // The last move was a black pawn's double step to P.
    bool WasBlackDoubleStepTo(uint8_t* pP) const {
        const TChessboard& b = m_b;
        if (!b.parent) return false;
        const TMove& m = b.lastMove;
        if (m.to >= 64 || m.from != m.to + 16 || !IsBlackPawnCode(b.squares[m.to])) return false;
        *pP = m.to;
        return true;
    }

    bool TryPawn(uint8_t s) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        uint8_t p;
        if (r == 4 && WasBlackDoubleStepTo(&p) && AbsOf(int(p) - int(s)) == 1 &&
            (OnDiagonalOfK(FileOf(p), RankOf(p)) || m_kr == RankOf(p)))
            if (TryMove(s, uint8_t(MakeSquare(FileOf(p), 5)), 0, false)) return true;
        if (m_kr == r + 2) {
            if (AbsOf(m_kf - f) == 1 && b.squares[s + 8] == 0) return TryMove(s, uint8_t(s + 8), 0, true);
            if (m_kf == f) {
                if (f > 0 && IsBlackCode(b.squares[s + 7]) && TryMove(s, uint8_t(s + 7), 0, true)) return true;
                if (f < 7 && IsBlackCode(b.squares[s + 9]) && TryMove(s, uint8_t(s + 9), 0, true)) return true;
            }
            if (AbsOf(m_kf - f) == 2) {
                uint8_t t = MakeSquare((f + m_kf) / 2, r + 1);
                if (IsBlackCode(b.squares[t]) && TryMove(s, t, 0, false)) return true;
            }
            if (r == 4 && WasBlackDoubleStepTo(&p)) {
                if (p == s + 1 && (m_kf == f || m_kf == f + 2) && TryMove(s, uint8_t(s + 9), 0, false)) return true;
                if (p == s - 1 && (m_kf == f || m_kf == f - 2) && TryMove(s, uint8_t(s + 7), 0, false)) return true;
            }
            return false;
        }
        if (r == 1 && m_kr == 4) {
            if (AbsOf(m_kf - f) == 1 && b.squares[s + 8] == 0 && b.squares[s + 16] == 0)
                return TryMove(s, uint8_t(s + 16), 0, true);
            return false;
        }
        if (r == 6) {
            uint8_t targets[3];
            int n = 0;
            if (b.squares[s + 8] == 0) targets[n++] = uint8_t(s + 8);
            if (f > 0 && IsBlackCode(b.squares[s + 7])) targets[n++] = uint8_t(s + 7);
            if (f < 7 && IsBlackCode(b.squares[s + 9])) targets[n++] = uint8_t(s + 9);
            for (int i = 0; i < n; ++i) {
                uint8_t t = targets[i];
                if (!IsFreeOfPin(s, t)) continue;
                int tf = FileOf(t);
                // The pawn's square counts as empty on these paths.
                TChessboard& w = m_b;
                uint8_t saved = w.squares[s];
                w.squares[s] = 0;
                bool straight = (m_kr == 7 && IsPathBetweenEmpty(w.squares, m_kf, 7, tf, 7)) ||
                                (m_kf == tf && IsPathBetweenEmpty(w.squares, m_kf, m_kr, tf, 7));
                bool diagonal = OnDiagonalOfK(tf, 7) && IsPathBetweenEmpty(w.squares, tf, 7, m_kf, m_kr);
                w.squares[s] = saved;
                bool knight = AbsOf(m_kf - tf) * AbsOf(m_kr - 7) == 2;
                if ((straight || diagonal) && TryMove(s, t, KIND_QUEEN, false)) return true;
                if (straight && TryMove(s, t, KIND_ROOK, false)) return true;
                if (diagonal && TryMove(s, t, KIND_BISHOP, false)) return true;
                if (knight && TryMove(s, t, KIND_KNIGHT, false)) return true;
            }
        }
        return false;
    }

    bool TryBishop(uint8_t s) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        if (((f + r) & 1) != ((m_kf + m_kr) & 1)) return false;
        if (OnDiagonalOfK(f, r)) {
            uint8_t x;
            uint8_t code = FindFirstPieceOnRay(b.squares, f, r, SignOf(m_kf - f), SignOf(m_kr - r), &x);
            if (IsBlackCode(code) && x != K() && PathToKClear(FileOf(x), RankOf(x))) return TryInPlace(s, x, WHITE_BISHOP);
            return false;
        }
        int dirs[2][2];
        if (AbsOf(m_kr - r) >= AbsOf(m_kf - f)) {
            int sy = SignOf(m_kr - r);
            dirs[0][0] = -1, dirs[0][1] = sy, dirs[1][0] = 1, dirs[1][1] = sy;
        } else {
            int sx = SignOf(m_kf - f);
            dirs[0][0] = sx, dirs[0][1] = -1, dirs[1][0] = sx, dirs[1][1] = 1;
        }
        for (auto& d : dirs) {
            for (int x = f + d[0], y = r + d[1]; IsOnBoard(x, y); x += d[0], y += d[1]) {
                uint8_t t = MakeSquare(x, y);
                uint8_t code = b.squares[t];
                if (OnDiagonalOfK(x, y)) {
                    if (!IsWhiteCode(code) && PathToKClear(x, y) && TryInPlace(s, t, WHITE_BISHOP)) return true;
                    break;
                }
                if (code) break;
            }
        }
        return false;
    }

    bool TryRook(uint8_t s) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        if (f == m_kf || r == m_kr) {
            uint8_t x;
            uint8_t code = FindFirstPieceOnRay(b.squares, f, r, SignOf(m_kf - f), SignOf(m_kr - r), &x);
            if (IsBlackCode(code) && x != K() && PathToKClear(FileOf(x), RankOf(x))) return TryInPlace(s, x, WHITE_ROOK);
            return false;
        }
        uint8_t c1 = MakeSquare(f, m_kr);
        if (!IsWhiteCode(b.squares[c1]) && IsPathBetweenEmpty(b.squares, f, r, f, m_kr) && PathToKClear(f, m_kr) &&
            TryInPlace(s, c1, WHITE_ROOK))
            return true;
        uint8_t c2 = MakeSquare(m_kf, r);
        if (!IsWhiteCode(b.squares[c2]) && IsPathBetweenEmpty(b.squares, f, r, m_kf, r) && PathToKClear(m_kf, r) &&
            TryInPlace(s, c2, WHITE_ROOK))
            return true;
        return false;
    }

    bool TryQueen(uint8_t s) {
        const TChessboard& b = m_b;
        uint16_t e = QueenCheckSquareIndex[64 * K() + s];
        if (e == QUEEN_CHECK_NONE) return false;
        int f = FileOf(s), r = RankOf(s);
        if (e & QUEEN_CHECK_ALIGNED) {
            int df = SignOf(m_kf - f), dr = SignOf(m_kr - r);
            int occupied = 0;
            uint8_t x = 255;
            for (int a = f + df, c = r + dr; a != m_kf || c != m_kr; a += df, c += dr)
                if (b.squares[MakeSquare(a, c)]) ++occupied, x = MakeSquare(a, c);
            if (occupied == 1 && IsBlackCode(b.squares[x]) && IsFreeOfPin(s, x) && TryMove(s, x, 0, true)) return true;
        }
        const uint8_t* list = &QueenCheckSquareLists[e & 0x7FFF];
        int n = list[0];
        uint8_t ref = s;
        bool skipRay = false;
        for (int i = 1; i <= n; ++i) {
            uint8_t entry = list[i];
            if (entry & QUEEN_CHECK_NEW_DIRECTION) ref = s, skipRay = false;
            if (skipRay) continue;
            uint8_t t = entry & 63;
            uint8_t code = b.squares[t];
            bool pathFromRef = IsPathBetweenEmpty(b.squares, FileOf(ref), RankOf(ref), FileOf(t), RankOf(t));
            if (!IsWhiteCode(code) && pathFromRef && PathToKClear(FileOf(t), RankOf(t)) && TryMove(s, t, 0, true))
                return true;
            if (code == 0 && pathFromRef)
                ref = t;
            else
                skipRay = true;
        }
        return false;
    }

    bool TryKnight(uint8_t s) {
        int c[2][2];
        int n = ListKnightCheckSquares(FileOf(s), RankOf(s), m_kf, m_kr, c);
        for (int i = 0; i < n; ++i) {
            if (!IsOnBoard(c[i][0], c[i][1])) continue;
            uint8_t t = MakeSquare(c[i][0], c[i][1]);
            if (!IsWhiteCode(m_b.squares[t]) && TryInPlace(s, t, WHITE_KNIGHT)) return true;
        }
        return false;
    }

    // A rook, bishop or knight move from f to t that checks directly: a capture is made on
    // the next ply slot; a quiet move is made in place and taken back.
    bool TryInPlace(uint8_t from, uint8_t to, uint8_t piece) {
        TChessboard& b = m_b;
        if (b.squares[to]) return TryMove(from, to, 0, false);
        if (!IsFreeOfPin(from, to)) return false;
        uint8_t* cache = piece == WHITE_ROOK ? b.whiteRookSquares : piece == WHITE_BISHOP ? b.whiteBishopSquares
                                                                                        : b.whiteKnightSquares;
        int slot = cache[0] == from ? 0 : 1;
        b.squares[from] = 0;
        b.squares[to] = piece;
        cache[slot] = to;
        uint8_t checker = to;
        int df = FileOf(from) - m_kf, dr = RankOf(from) - m_kr;
        bool straight = df == 0 || dr == 0, diagonal = AbsOf(df) == AbsOf(dr);
        bool look = piece == WHITE_ROOK ? diagonal : piece == WHITE_BISHOP ? straight : (straight || diagonal);
        if (look) {
            uint8_t x;
            uint8_t code = FindFirstPieceOnRay(b.squares, m_kf, m_kr, SignOf(df), SignOf(dr), &x);
            uint8_t mask = straight ? 0x48 : 0x44;
            if ((code & mask) == mask) checker = MANY_CHECKERS;
        }
        b.blackKingChecker = checker;
        uint8_t escape = CanBlackEscapeCheck(b);
        b.blackKingChecker = NO_SQUARE;
        b.squares[from] = piece;
        b.squares[to] = 0;
        cache[slot] = from;
        return escape == 0;
    }

    // Moves of a piece standing between the black king and a white slider behind it.
    bool TryDiscoveredChecks(uint8_t s, uint8_t code) {
        const TChessboard& b = m_b;
        int f = FileOf(s), r = RankOf(s);
        if (!IsWhitePieceScreeningCheck(b, f, r, code)) return false;
        TMove moves[32];
        uint8_t n = 0;
        switch (code) {
            case WHITE_KING: n = GenerateWhiteKingMoves(b, int8_t(f), int8_t(r), moves); break;
            case WHITE_PAWN: n = GenerateWhitePawnMovesOffBlackKingLines(b, int8_t(f), int8_t(r), moves); break;
            case WHITE_BISHOP: n = GenerateWhiteDiagonalSliderMoves(b, s, moves); break;
            case WHITE_ROOK: n = GenerateWhiteStraightSliderMoves(b, s, moves); break;
            case WHITE_KNIGHT: n = GenerateWhiteKnightMoves(b, int8_t(f), int8_t(r), moves); break;
            default: break;
        }
        for (uint8_t i = 0; i < n; ++i)
            if (TryOnNextSlot(TMove{moves[i].from, moves[i].to, uint8_t(moves[i].kind & MOVE_KIND_MASK), 0}, true))
                return true;
        return false;
    }
};

}  // namespace

bool WhiteHasMateInOne(TChessboard& b) { return CMateInOneTester<false>(b).Run(); }
bool WhiteHasMateInOneNotingMove(TChessboard& b) { return CMateInOneTester<true>(b).Run(); }
