#include "core/attack_routes.h"

#include <algorithm>

#include "core/attacks.h"
#include "core/fen.h"
#include "core/movegen.h"
#include "core/common_neighbours.h"
#include "core/lines.h"
#include "core/promotion_reach.h"

namespace {

// The routes to T of every white piece, in square order. With List false the search stops
// at the first route; with List true every route's first move is written to out.
template <bool List>
class CAttackRouteFinder {
public:
    CAttackRouteFinder(TChessboard& board, int file, int rank, TMove* out)
        : b(board), tf(file), tr(rank), T(MakeSquare(file, rank)), m_pOut(out) {}

    // True when a route was found (the boolean form) or the count is in m_nCount.
    bool Run() {
        for (int p = 0; p < 64; ++p) {
            const uint8_t code = b.squares[p];
            if (!IsWhiteCode(code) || p == T) continue;
            const uint8_t P = uint8_t(p);
            if (IsSkippedAsPinned(P, code)) continue;
            bool stop = false;
            switch (code) {
                case WHITE_KING: stop = KingRoutes(P); break;
                case WHITE_PAWN: stop = PawnRoutes(P); break;
                case WHITE_KNIGHT: stop = KnightRoutes(P); break;
                case WHITE_BISHOP: stop = BishopRoutes(P); break;
                case WHITE_ROOK: stop = RookRoutes(P); break;
                case WHITE_QUEEN: stop = QueenRoutes(P); break;
                default: break;
            }
            if (stop || UncoveredLineRoutes(P, code)) return true;
        }
        return false;
    }

    uint8_t m_nCount = 0;

private:
    TChessboard& b;
    const int tf, tr;
    const uint8_t T;
    TMove* m_pOut;

    // Records a route's move; true when the search is to stop.
    bool Emit(uint8_t from, uint8_t to, uint8_t kind) {
        if constexpr (!List) {
            m_nCount = 1;
            return true;
        } else {
            if (m_nCount < MAX_ATTACK_ROUTE_MOVES) {
                TMove& m = m_pOut[m_nCount++];
                m.from = from;
                m.to = to;
                m.kind = kind;
            }
            return false;
        }
    }
    bool EmitWhole(const TMove& move) {
        if constexpr (!List) {
            m_nCount = 1;
            return true;
        } else {
            if (m_nCount < MAX_ATTACK_ROUTE_MOVES) m_pOut[m_nCount++] = move;
            return false;
        }
    }

    bool Free(uint8_t from, uint8_t to) const { return IsMoveFreeOfPin<true>(b, from, to); }
    // Every square strictly between the two (different, aligned) squares is empty.
    bool Clear(uint8_t s, uint8_t t) const {
        return IsPathBetweenEmpty(b.squares, FileOf(s), RankOf(s), FileOf(t), RankOf(t));
    }
    bool AttackedByBlack(uint8_t s) const { return IsSquareAttackedByBlack(b, int8_t(FileOf(s)), int8_t(RankOf(s))); }

    // The pre-filter: a piece pinned to the white king (other than a slider along its pin
    // line) has no route. A pawn that can still move along its pin line is not tested.
    bool IsSkippedAsPinned(uint8_t P, uint8_t code) const {
        if (code == WHITE_KING) return false;
        const int pf = FileOf(P), pr = RankOf(P), kf = b.whiteKingFile, kr = b.whiteKingRank;
        if (code == WHITE_PAWN) {
            if (pf == kf && P + 8 < 64 && b.squares[P + 8] == 0) return false;
            if (pr == kr + 1 && AbsOf(pf - kf) == 1) {
                if (pf == 0 || pf == 7) return false;
                const int bf = pf + (pf - kf), br = pr + 1;
                if (IsOnBoard(bf, br) && IsBlackCode(b.squares[MakeSquare(bf, br)])) return false;
            }
        }
        return IsWhitePiecePinned(b, int8_t(pf), int8_t(pr));
    }

    bool KingRoutes(uint8_t K) {
        const int kf = FileOf(K), kr = RankOf(K);
        if (KingDistance(kf, kr, tf, tr) == 2) {
            CSmallSquareSet common;
            ListCommonNeighbourSquares(K, T, common);
            for (int i = 0; i < common.m_nCount; ++i) {
                const uint8_t s = common.m_aSquares[i];
                if (!IsWhiteCode(b.squares[s]) && !AttackedByBlack(s) && Emit(K, s, 0)) return true;
            }
        }
        if (K != 4 || b.whiteKingChecker != NO_SQUARE || !(tr == 0 || tf == 3 || tf == 5)) return false;
        const uint8_t* sq = b.squares;
        const bool shortShape = (tr == 0 || tf == 5) && sq[7] == WHITE_ROOK && sq[5] == 0 && sq[6] == 0;
        const bool longShape = (tr == 0 || tf == 3) && sq[0] == WHITE_ROOK && sq[1] == 0 && sq[2] == 0 && sq[3] == 0;
        if (!shortShape && !longShape) return false;
        const TCastlingRights rights = GetCastlingAvailability(b);
        // The rook's walk from its new square to T, with the king's square e1 counted empty.
        auto walkClear = [&](int rookSquare) {
            const int step = tr == 0 ? (T > rookSquare ? 1 : -1) : 8;
            for (int s = rookSquare; s != T; s += step)
                if (s != 4 && sq[s]) return false;
            return true;
        };
        if (shortShape && rights.whiteShort && !AttackedByBlack(5) && !AttackedByBlack(6) && walkClear(5) &&
            Emit(4, 6, 0))
            return true;
        if (longShape && rights.whiteLong && !AttackedByBlack(3) && !AttackedByBlack(2) && walkClear(3) &&
            Emit(4, 2, 0))
            return true;
        return false;
    }

    bool PawnRoutes(uint8_t P) {
        const int pf = FileOf(P), pr = RankOf(P);
        const int dF = AbsOf(tf - pf), dR = tr - pr;
        const uint8_t* sq = b.squares;
        if (tr >= 3 && dF <= 2) {
            if (dF == 2 && dR == 2) {
                const uint8_t s = MakeSquare((pf + tf) / 2, pr + 1);
                if (IsBlackCode(sq[s]) && Free(P, s) && Emit(P, s, 0)) return true;
            }
            if (dF == 1 && dR == 2 && sq[P + 8] == 0 && Free(P, uint8_t(P + 8)) && Emit(P, uint8_t(P + 8), 0))
                return true;
            if (dF == 1 && pr == 1 && dR == 3 && sq[P + 8] == 0 && sq[P + 16] == 0 && Free(P, uint8_t(P + 16)) &&
                Emit(P, uint8_t(P + 16), 0))
                return true;
            if (dF == 0 && dR == 2) {
                if (pf > 0 && IsBlackCode(sq[P + 7]) && Free(P, uint8_t(P + 7)) && Emit(P, uint8_t(P + 7), 0))
                    return true;
                if (pf < 7 && IsBlackCode(sq[P + 9]) && Free(P, uint8_t(P + 9)) && Emit(P, uint8_t(P + 9), 0))
                    return true;
            }
        }
        if (pr != 6) return false;
        // Promotions whose new piece reaches T from the eighth rank.
        const int landings[3] = {pf, pf - 1, pf + 1};
        for (int i = 0; i < 3; ++i) {
            const int lf = landings[i];
            if (lf < 0 || lf > 7) continue;
            const uint8_t L = MakeSquare(lf, 7);
            if (i == 0 ? sq[L] != 0 : !IsBlackCode(sq[L])) continue;
            if (L == T || !Free(P, L) || !CanQueenOrKnightReachWithSquareEmptied(b, pf, pr, lf, 7, tf, tr)) continue;
            if constexpr (!List) {
                m_nCount = 1;
                return true;
            } else {
                TMove promotions[2];
                const uint8_t k = MakePromotionMoveReaching(b, pf, pr, lf, 7, tf, tr, promotions);
                for (uint8_t j = 0; j < k; ++j) Emit(promotions[j].from, promotions[j].to, promotions[j].kind);
            }
        }
        return false;
    }

    bool KnightRoutes(uint8_t P) {
        const uint8_t cls = KnightJumpClass[P];
        for (int i = 0; i < KnightJumpCount[cls]; ++i) {
            const uint8_t D = uint8_t(P + KnightJumpOffsets[cls][i]);
            if (IsWhiteCode(b.squares[D])) continue;
            if (AbsOf(FileOf(D) - tf) * AbsOf(RankOf(D) - tr) == 2 && Free(P, D) && Emit(P, D, 0)) return true;
        }
        return false;
    }

    // Walks the slider's rays in the given order; each square reached that Aims at T counts.
    template <class FAims>
    bool SliderRoutes(uint8_t P, const int (*dirs)[2], int nDirs, FAims&& aims) {
        const int pf = FileOf(P), pr = RankOf(P);
        for (int d = 0; d < nDirs; ++d) {
            const int df = dirs[d][0], dr = dirs[d][1];
            if (!IsOnBoard(pf + df, pr + dr) || !Free(P, MakeSquare(pf + df, pr + dr))) continue;
            for (int f = pf + df, r = pr + dr; IsOnBoard(f, r); f += df, r += dr) {
                const uint8_t D = MakeSquare(f, r), code = b.squares[D];
                if (IsWhiteCode(code)) break;
                if (aims(D) && Emit(P, D, 0)) return true;
                if (code) break;
            }
        }
        return false;
    }

    bool OnDiagonalOfT(uint8_t D) const { return AbsOf(FileOf(D) - tf) == AbsOf(RankOf(D) - tr); }

    bool BishopRoutes(uint8_t P) {
        static constexpr int dirs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
        return SliderRoutes(P, dirs, 4, [&](uint8_t D) { return D == T || (OnDiagonalOfT(D) && Clear(D, T)); });
    }

    bool QueenRoutes(uint8_t P) {
        static constexpr int dirs[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
        return SliderRoutes(P, dirs, 8, [&](uint8_t D) {
            if (D == T) return true;
            const bool aligned = FileOf(D) == tf || RankOf(D) == tr || OnDiagonalOfT(D);
            return aligned && Clear(D, T);
        });
    }

    bool RookRoutes(uint8_t P) {
        const int pf = FileOf(P), pr = RankOf(P);
        if (pf != tf && pr != tr) {
            for (const uint8_t C : {MakeSquare(tf, pr), MakeSquare(pf, tr)}) {
                if (Free(P, C) && Clear(P, C) && !IsWhiteCode(b.squares[C]) && Clear(C, T) && Emit(P, C, 0))
                    return true;
            }
            return false;
        }
        // On T's line: the capture of the one black piece between.
        const int df = SignOf(tf - pf), dr = SignOf(tr - pr);
        int between = 0;
        uint8_t only = NO_SQUARE;
        for (int f = pf + df, r = pr + dr; f != tf || r != tr; f += df, r += dr) {
            const uint8_t s = MakeSquare(f, r);
            if (b.squares[s]) ++between, only = s;
        }
        return between == 1 && IsBlackCode(b.squares[only]) && Free(P, only) && Emit(P, only, 0);
    }

    // After a step off the line, the list form goes on along the step's ray.
    bool StepRoutes(uint8_t P, const int (*steps)[2]) {
        const int pf = FileOf(P), pr = RankOf(P);
        for (int i = 0; i < 4; ++i) {
            const int df = steps[i][0], dr = steps[i][1];
            if (!IsOnBoard(pf + df, pr + dr)) continue;
            const uint8_t first = MakeSquare(pf + df, pr + dr);
            if (IsWhiteCode(b.squares[first]) || !Free(P, first)) continue;
            for (int f = pf + df, r = pr + dr; IsOnBoard(f, r); f += df, r += dr) {
                const uint8_t D = MakeSquare(f, r), code = b.squares[D];
                if (IsWhiteCode(code)) break;
                if (Emit(P, D, 0)) return true;
                if (code) break;
            }
        }
        return false;
    }

    // The generated moves of a king, pawn or knight that leave the line to T.
    template <class FLeaves>
    bool BlockerMoves(uint8_t P, uint8_t code, FLeaves&& leaves) {
        TMove moves[32];
        const uint8_t n = GenerateWhitePieceMoves(b, P, moves);
        const bool king = code == WHITE_KING;
        for (uint8_t i = 0; i < n; ++i) {
            const uint8_t to = moves[i].to;
            if (!king && !Free(P, to)) continue;
            if (!leaves(to)) continue;
            if (king && IsSquareAttackedByBlackWithSquareEmptied(b, int8_t(FileOf(to)), int8_t(RankOf(to)), P))
                continue;
            if (EmitWhole(moves[i])) return true;
        }
        return false;
    }

    bool UncoveredLineRoutes(uint8_t P, uint8_t code) {
        const int pf = FileOf(P), pr = RankOf(P);
        const int8_t awayF = int8_t(SignOf(pf - tf)), awayR = int8_t(SignOf(pr - tr));
        const bool blocker = code == WHITE_KING || code == WHITE_PAWN || code == WHITE_KNIGHT;
        if ((pf == tf || pr == tr) && Clear(P, T) && b.whiteRooks + b.whiteQueens > 0) {
            if (code == WHITE_BISHOP) {
                uint8_t s;
                if ((FindFirstPieceOnRay(b.squares, pf, pr, awayF, awayR, &s) & 0x48) != 0x48) return false;
                static constexpr int steps[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
                return StepRoutes(P, steps);
            }
            if (blocker && IsWhiteStraightSliderOnRay(b, int8_t(pf), int8_t(pr), awayF, awayR)) {
                const bool onFile = pf == tf;
                return BlockerMoves(P, code, [&](uint8_t to) { return onFile ? FileOf(to) != tf : RankOf(to) != tr; });
            }
            return false;
        }
        if (AbsOf(pf - tf) == AbsOf(pr - tr) && Clear(P, T) && b.whiteBishops + b.whiteQueens > 0) {
            if (code == WHITE_ROOK) {
                uint8_t s;
                if ((FindFirstPieceOnRay(b.squares, pf, pr, awayF, awayR, &s) & 0x44) != 0x44) return false;
                static constexpr int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                return StepRoutes(P, steps);
            }
            if (!blocker) return false;
            const uint8_t slider = FindWhiteDiagonalSliderOnRay(b, int8_t(pf), int8_t(pr), awayF, awayR);
            // A move that stays between the slider and T (a king stepping back along the
            // diagonal) keeps the line closed.
            if (slider != NO_SQUARE)
                return BlockerMoves(P, code, [&](uint8_t to) { return !IsSquareBetween(to, slider, T); });
        }
        return false;
    }
};

}  // namespace

bool CanWhiteAttackSquareInOneMove(TChessboard& position, int8_t file, int8_t rank) {
    CAttackRouteFinder<false> finder(position, file, rank, nullptr);
    return finder.Run();
}

uint8_t ListWhiteMovesAttackingSquare(TChessboard& position, int8_t file, int8_t rank, TMove* out) {
    CAttackRouteFinder<true> finder(position, file, rank, out);
    finder.Run();
    return finder.m_nCount;
}

bool HasPawnOrWhiteKingAhead(const TChessboard& position, int8_t file, int8_t rank) {
    for (int f = file - 1; f <= file + 1; ++f) {
        if (f < 0 || f > 7) continue;
        for (int r = rank + 1; r <= 6; ++r) {
            const uint8_t code = position.squares[MakeSquare(f, r)];
            if (code == WHITE_KING || code == WHITE_PAWN || IsBlackPawnCode(code)) return true;
        }
    }
    return false;
}
