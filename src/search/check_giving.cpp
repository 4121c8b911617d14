#include "search/check_giving.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "heuristics/line_leave_tests.h"
#include "search/castling_rights.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

// One template serves both sides: W is the side that moves and wants to check the king of
// the other side. Ranks are read from the mover's side where the rules speak of them.
template <bool W>
struct TSide {
    static constexpr uint8_t kOwn = W ? COLOR_WHITE : COLOR_BLACK;
    static constexpr uint8_t kOther = W ? COLOR_BLACK : COLOR_WHITE;
    static constexpr int kForward = W ? 1 : -1;
    static constexpr uint8_t kPawn = kOwn | KIND_PAWN;
    static constexpr uint8_t kOtherPawn = kOther | KIND_PAWN;
    static int Rel(int rank) { return W ? rank : 7 - rank; }
    static int Abs(int relRank) { return W ? relRank : 7 - relRank; }
    static int KingFile(const TChessboard& b) { return W ? b.blackKingFile : b.whiteKingFile; }
    static int KingRank(const TChessboard& b) { return W ? b.blackKingRank : b.whiteKingRank; }
    static int OwnKingFile(const TChessboard& b) { return W ? b.whiteKingFile : b.blackKingFile; }
    static int OwnKingRank(const TChessboard& b) { return W ? b.whiteKingRank : b.blackKingRank; }
    static uint8_t OwnChecker(const TChessboard& b) { return W ? b.whiteKingChecker : b.blackKingChecker; }
    static bool PinSafe(const TChessboard& b, uint8_t from, uint8_t to) { return IsMoveFreeOfPin<W>(b, from, to); }
    static bool OtherAttacks(const TChessboard& b, int f, int r) {
        return W ? IsSquareAttackedByBlack(b, int8_t(f), int8_t(r)) : IsSquareAttackedByWhite(b, int8_t(f), int8_t(r));
    }
    static bool LeaveLine(TChessboard& b, int f, int r, int df, int dr) {
        return W ? CanWhitePieceLeaveLine(b, int8_t(f), int8_t(r), int8_t(df), int8_t(dr))
                 : CanBlackPieceLeaveLine(b, int8_t(f), int8_t(r), int8_t(df), int8_t(dr));
    }
    static bool EnPassantPinned(TChessboard& b, int ff, int fr, int tf, int tr, uint8_t captured) {
        return (W ? IsWhiteEnPassantCapturePinned(b, int8_t(ff), int8_t(fr), int8_t(tf), int8_t(tr), captured)
                  : IsBlackEnPassantCapturePinned(b, int8_t(ff), int8_t(fr), int8_t(tf), int8_t(tr), captured)) != 0;
    }
};

// A piece of the mover's kind `kind` arriving on (f, r) attacks the other king.
template <bool W>
bool GivesCheckFrom(const TChessboard& b, uint8_t kind, int f, int r) {
    using S = TSide<W>;
    const int kf = S::KingFile(b), kr = S::KingRank(b);
    const int df = kf - f, dr = kr - r;
    switch (kind) {
        case KIND_PAWN: return dr == S::kForward && AbsOf(df) == 1;
        case KIND_BISHOP: return df && AbsOf(df) == AbsOf(dr) && IsPathBetweenEmpty(b.squares, f, r, kf, kr);
        case KIND_ROOK: return (df == 0) != (dr == 0) && IsPathBetweenEmpty(b.squares, f, r, kf, kr);
        case KIND_QUEEN: return SeesAlongLine(b, f, r, kf, kr);
        case KIND_KNIGHT: return df * dr == 2 || df * dr == -2;
        default: return false;
    }
}

// A pawn arriving on the promotion rank checks as a queen or as a knight.
template <bool W>
bool PawnGivesCheckFrom(const TChessboard& b, int f, int r) {
    if (TSide<W>::Rel(r) == 7) return GivesCheckFrom<W>(b, KIND_QUEEN, f, r) || GivesCheckFrom<W>(b, KIND_KNIGHT, f, r);
    return GivesCheckFrom<W>(b, KIND_PAWN, f, r);
}

// Leaving (f, r) uncovers a line from a slider of the mover to the other king.
template <bool W>
bool DiscoversFrom(const TChessboard& b, int f, int r) {
    using S = TSide<W>;
    const int kf = S::KingFile(b), kr = S::KingRank(b);
    if (!SeesAlongLine(b, kf, kr, f, r)) return false;
    const int df = SignOf(f - kf), dr = SignOf(r - kr);
    uint8_t sq;
    uint8_t code = FindFirstPieceOnRay(b.squares, f, r, df, dr, &sq);
    if ((code & (COLOR_WHITE | COLOR_BLACK)) != S::kOwn) return false;
    return (df == 0 || dr == 0) ? (code & KIND_ROOK) != 0 : (code & KIND_BISHOP) != 0;
}

// The move from (f, r) to (tf, tr) stays on the line from the other king through (f, r).
template <bool W>
bool StaysOnKingLine(const TChessboard& b, int f, int r, int tf, int tr) {
    const int kf = TSide<W>::KingFile(b), kr = TSide<W>::KingRank(b);
    return (tf - f) * (kr - r) == (tr - r) * (kf - f);
}

template <bool W>
uint8_t CanQueenGiveCheck(TChessboard& b, uint8_t q) {
    using S = TSide<W>;
    const int qf = FileOf(q), qr = RankOf(q), kf = S::KingFile(b), kr = S::KingRank(b);
    for (int d = 0; d < 8; ++d) {
        const int df = KingDirectionFile[d], dr = KingDirectionRank[d];
        for (int f = qf + df, r = qr + dr; IsOnBoard(f, r); f += df, r += dr) {
            const uint8_t code = b.squares[MakeSquare(f, r)];
            if (code & S::kOwn) break;
            if (SeesAlongLine(b, f, r, kf, kr) && S::PinSafe(b, q, MakeSquare(f, r))) return 1;
            if (code) break;
        }
    }
    return 0;
}

template <bool W>
uint8_t EnPassantDiscoversCheck(TChessboard& b, int a, int pr) {
    using S = TSide<W>;
    const uint8_t w = b.lastMove.to;
    if (w >= 64) return 0;
    const int kf = S::KingFile(b), kr = S::KingRank(b), wf = FileOf(w);
    auto sliderBeyond = [&](int f, int r, int df, int dr) {
        return W ? ((df == 0 || dr == 0) ? IsWhiteStraightSliderOnRay(b, int8_t(f), int8_t(r), int8_t(df), int8_t(dr))
                                         : IsWhiteDiagonalSliderOnRay(b, int8_t(f), int8_t(r), int8_t(df), int8_t(dr)))
                 : ((df == 0 || dr == 0)
                        ? IsBlackStraightSliderOnRay(b.squares, int8_t(f), int8_t(r), int8_t(df), int8_t(dr))
                        : IsBlackDiagonalSliderOnRay(b.squares, int8_t(f), int8_t(r), int8_t(df), int8_t(dr)));
    };
    if (kr == pr) {
        CSquareBlank lift(b, w);
        if (IsPathBetweenEmpty(b.squares, kf, kr, a, pr)) {
            const int step = SignOf(a - kf);
            const int outer = (AbsOf(wf - kf) > AbsOf(a - kf)) ? wf : a;
            if (sliderBeyond(outer, pr, step, 0)) return 1;
        }
    } else if (kf == a) {
        if (IsPathBetweenEmpty(b.squares, kf, kr, a, pr))
            if (sliderBeyond(a, pr, 0, SignOf(pr - kr))) return 1;
    } else if (AbsOf(kf - a) == AbsOf(kr - pr)) {
        const uint8_t target = uint8_t(w + 8 * S::kForward);
        bool clear;
        {
            CSquareBlank guard(b, target);
            b.squares[target] = S::kPawn;
            clear = IsPathBetweenEmpty(b.squares, kf, kr, a, pr);
            b.squares[target] = 0;
        }
        if (clear && sliderBeyond(a, pr, SignOf(a - kf), SignOf(pr - kr))) return 1;
    }
    const int wr = RankOf(w);
    if (AbsOf(kf - wf) == AbsOf(kr - wr) && kf != wf && IsPathBetweenEmpty(b.squares, kf, kr, wf, wr) &&
        sliderBeyond(wf, wr, SignOf(wf - kf), SignOf(wr - kr)))
        return 1;
    return 0;
}

template <bool W>
uint8_t GiveCheckOutOfCheck(TChessboard& b);

// With PiecesOnly: the direct checks of bishops, rooks, queens and knights alone.
template <bool W, bool PiecesOnly = false>
uint8_t GiveCheck(TChessboard& b) {
    using S = TSide<W>;
    if (!PiecesOnly && S::OwnChecker(b) != NO_SQUARE) return GiveCheckOutOfCheck<W>(b);
    const int kf = S::KingFile(b), kr = S::KingRank(b);
    const int krel = S::Rel(kr);
    const int fw = S::kForward;

    // Pawn checks next to the king.
    if (!PiecesOnly && krel >= 3) {
        for (int f = kf - 1; f <= kf + 1; f += 2) {
            if (f < 0 || f > 7) continue;
            const int tr = kr - fw, rr = kr - 2 * fw;
            const uint8_t t = MakeSquare(f, tr);
            const uint8_t tc = b.squares[t];
            if (tc & S::kOther) {
                for (int pf = f - 1; pf <= f + 1; pf += 2) {
                    if (pf < 0 || pf > 7) continue;
                    const uint8_t p = MakeSquare(pf, rr);
                    if (b.squares[p] == S::kPawn && S::PinSafe(b, p, t)) return 1;
                }
            } else if (!tc) {
                const uint8_t p = MakeSquare(f, rr);
                if (b.squares[p] == S::kPawn) {
                    if (S::PinSafe(b, p, t)) return 1;
                } else if (!b.squares[p] && krel == 4) {
                    const uint8_t p2 = MakeSquare(f, kr - 3 * fw);
                    if (b.squares[p2] == S::kPawn && S::PinSafe(b, p2, t)) return 1;
                }
            }
        }
    }

    // En passant capture that lands in front of the king.
    const uint8_t lt = b.lastMove.to, lf = b.lastMove.from;
    const bool doubleStep = b.parent && lt < 64 && lf < 64 && b.squares[lt] == S::kOtherPawn &&
                            int(lf) - int(lt) == 16 * fw && S::Rel(RankOf(lt)) == 4;
    if (!PiecesOnly && krel == 6 && doubleStep && AbsOf(FileOf(lt) - kf) == 1) {
        for (int pf = FileOf(lt) - 1; pf <= FileOf(lt) + 1; pf += 2) {
            if (pf < 0 || pf > 7) continue;
            if (b.squares[MakeSquare(pf, RankOf(lt))] != S::kPawn) continue;
            if (!S::EnPassantPinned(b, pf, RankOf(lt), FileOf(lt), RankOf(lt) + fw, lt)) return 1;
        }
    }

    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b.squares[s];
        if (!(code & S::kOwn)) continue;
        const uint8_t sq = uint8_t(s);
        const int f = FileOf(sq), r = RankOf(sq);
        const uint8_t kind = code & KIND_MASK;
        if (PiecesOnly && (kind == KIND_PAWN || kind == KIND_KING)) continue;
        if (code == S::kPawn && S::Rel(r) == 6) {
            const int pr = r + fw;
            for (int tf = f - 1; tf <= f + 1; ++tf) {
                if (tf < 0 || tf > 7) continue;
                const uint8_t t = MakeSquare(tf, pr);
                const uint8_t tc = b.squares[t];
                if (tf == f ? tc != 0 : !(tc & S::kOther)) continue;
                bool checks;
                {
                    CSquareBlank lift(b, sq);
                    checks = SeesAlongLine(b, tf, pr, kf, kr);
                }
                if (!checks && (krel == 5 || krel == 6)) {
                    const int p = (tf - kf) * (pr - kr);
                    checks = p == 2 || p == -2;
                }
                if (checks && S::PinSafe(b, sq, t)) return 1;
            }
        } else if (kind == KIND_BISHOP) {
            const int df = kf - f, dr = kr - r;
            if (AbsOf(df) == AbsOf(dr)) {
                const int sf = SignOf(df), sr = SignOf(dr);
                uint8_t hit;
                uint8_t hc = FindFirstPieceOnRay(b.squares, f, r, sf, sr, &hit);
                if ((hc & S::kOther) && MakeSquare(kf, kr) != hit &&
                    IsPathBetweenEmpty(b.squares, FileOf(hit), RankOf(hit), kf, kr) && S::PinSafe(b, sq, hit))
                    return 1;
            } else if (((AbsOf(df) - AbsOf(dr)) & 1) == 0) {
                const int x1f = ((f - r) + (kf + kr)) / 2, x1r = ((kf + kr) - (f - r)) / 2;
                const int x2f = ((f + r) + (kf - kr)) / 2, x2r = ((f + r) - (kf - kr)) / 2;
                const int xs[2][2] = {{x1f, x1r}, {x2f, x2r}};
                for (const auto& x : xs) {
                    if (!IsOnBoard(x[0], x[1])) continue;
                    const uint8_t xq = MakeSquare(x[0], x[1]);
                    if (b.squares[xq] & S::kOwn) continue;
                    if (IsPathBetweenEmpty(b.squares, f, r, x[0], x[1]) && IsPathBetweenEmpty(b.squares, kf, kr, x[0], x[1]) &&
                        S::PinSafe(b, sq, xq))
                        return 1;
                }
            }
        } else if (kind == KIND_ROOK) {
            if (f == kf || r == kr) {
                const int sf = SignOf(kf - f), sr = SignOf(kr - r);
                uint8_t hit;
                uint8_t hc = FindFirstPieceOnRay(b.squares, f, r, sf, sr, &hit);
                if ((hc & S::kOther) && MakeSquare(kf, kr) != hit &&
                    IsPathBetweenEmpty(b.squares, FileOf(hit), RankOf(hit), kf, kr) && S::PinSafe(b, sq, hit))
                    return 1;
            } else {
                const int xs[2][2] = {{f, kr}, {kf, r}};
                for (const auto& x : xs) {
                    const uint8_t xq = MakeSquare(x[0], x[1]);
                    if (b.squares[xq] & S::kOwn) continue;
                    if (IsPathBetweenEmpty(b.squares, f, r, x[0], x[1]) && IsPathBetweenEmpty(b.squares, kf, kr, x[0], x[1]) &&
                        S::PinSafe(b, sq, xq))
                        return 1;
                }
            }
        } else if (kind == KIND_QUEEN) {
            if (CanQueenGiveCheck<W>(b, sq)) return 1;
        } else if (kind == KIND_KNIGHT) {
            const int c = KnightJumpClass[s];
            for (int i = 0; i < KnightJumpCount[c]; ++i) {
                const uint8_t t = uint8_t(s + KnightJumpOffsets[c][i]);
                if (b.squares[t] & S::kOwn) continue;
                const int df = FileOf(t) - kf, dr = RankOf(t) - kr;
                if ((df * dr == 2 || df * dr == -2) && S::PinSafe(b, sq, t)) return 1;
            }
        }
        if (PiecesOnly) continue;
        // Discovered checks.
        if (kind != KIND_QUEEN && DiscoversFrom<W>(b, f, r) &&
            S::LeaveLine(b, f, r, SignOf(f - kf), SignOf(r - kr)))
            return 1;
        // En passant that uncovers a line.
        if (code == S::kPawn && S::Rel(r) == 4 && doubleStep && RankOf(lt) == r && AbsOf(FileOf(lt) - f) == 1 &&
            (W ? DoesWhiteEnPassantDiscoverCheck(b, int8_t(f), int8_t(r))
               : DoesBlackEnPassantDiscoverCheck(b, int8_t(f), int8_t(r))) &&
            !S::EnPassantPinned(b, f, r, FileOf(lt), r + fw, lt))
            return 1;
        // Castling whose rook checks.
        const uint8_t home = W ? 4 : 60;
        if (kind == KIND_KING && sq == home) {
            const int back = RankOf(home);
            auto freeSq = [&](int file, bool attackTest) {
                return !b.squares[MakeSquare(file, back)] && (!attackTest || !S::OtherAttacks(b, file, back));
            };
            const bool kingSide = HasCastlingRight(b, W, true) && freeSq(5, true) && freeSq(6, true);
            const bool queenSide =
                HasCastlingRight(b, W, false) && freeSq(1, false) && freeSq(2, true) && freeSq(3, true);
            if (kr == back) {
                if (IsPathBetweenEmpty(b.squares, 4, back, kf, kr) && (kingSide || queenSide)) return 1;
            } else {
                if (kf == 3 && IsPathBetweenEmpty(b.squares, kf, kr, 3, back) && queenSide) return 1;
                if (kf == 5 && IsPathBetweenEmpty(b.squares, kf, kr, 5, back) && kingSide) return 1;
            }
        }
    }
    return 0;
}

template <bool W>
uint8_t GiveCheckOutOfCheck(TChessboard& b) {
    using S = TSide<W>;
    const uint8_t c = S::OwnChecker(b);
    const int okf = S::OwnKingFile(b), okr = S::OwnKingRank(b);
    if (c < 64) {
        const int cf = FileOf(c), cr = RankOf(c);
        uint8_t list[64];
        const uint8_t n = W ? ListUnpinnedWhiteAttackersOfSquare(b, int8_t(cf), int8_t(cr), list)
                            : ListUnpinnedBlackAttackersOfSquareNoPawnBattery(b, int8_t(cf), int8_t(cr), list);
        for (uint8_t i = 0; i < n; ++i) {
            if (list[i] & 0x80) continue;  // behind another capturer
            const uint8_t o = list[i] & 0x3F;
            const uint8_t kind = b.squares[o] & KIND_MASK;
            if (kind == KIND_KING) {
                // The king may only take an unguarded checker.
                CSquareBlank lift(b, o);
                if (S::OtherAttacks(b, cf, cr)) continue;
            }
            const bool direct = kind == KIND_PAWN ? PawnGivesCheckFrom<W>(b, cf, cr) : GivesCheckFrom<W>(b, kind, cf, cr);
            if (direct) return 1;
            if (DiscoversFrom<W>(b, FileOf(o), RankOf(o)) && !StaysOnKingLine<W>(b, FileOf(o), RankOf(o), cf, cr))
                return 1;
        }
        // En passant capture of a checking pawn.
        const TMove m = b.lastMove;
        if (m.to == c && S::Rel(cr) == 4 && int(m.from) - int(m.to) == 16 * S::kForward &&
            b.squares[c] == S::kOtherPawn) {
            for (int pf = cf - 1; pf <= cf + 1; pf += 2) {
                if (pf < 0 || pf > 7 || b.squares[MakeSquare(pf, cr)] != S::kPawn) continue;
                if (S::EnPassantPinned(b, pf, cr, cf, cr + S::kForward, c)) continue;
                const int kf = S::KingFile(b), kr = S::KingRank(b);
                if (kr == cr + 2 * S::kForward && AbsOf(kf - cf) == 1) return 1;
                if (W ? DoesWhiteEnPassantDiscoverCheck(b, int8_t(pf), int8_t(cr))
                      : DoesBlackEnPassantDiscoverCheck(b, int8_t(pf), int8_t(cr)))
                    return 1;
            }
        }
        // Interpositions.
        const uint8_t ck = b.squares[c] & KIND_MASK;
        if ((ck & (KIND_BISHOP | KIND_ROOK)) && (ck & KIND_KNIGHT) == 0) {
            const int df = SignOf(cf - okf), dr = SignOf(cr - okr);
            for (int xf = okf + df, xr = okr + dr; xf != cf || xr != cr; xf += df, xr += dr) {
                uint8_t pairs[2 * 64];
                const uint8_t nb = W ? ListWhiteBlockersOfSquare(b, int8_t(xf), int8_t(xr), pairs)
                                     : ListBlackBlockersOfSquare(b, int8_t(xf), int8_t(xr), pairs);
                for (uint8_t i = 0; i < nb; ++i) {
                    const int of = pairs[2 * i], orr = pairs[2 * i + 1];
                    const uint8_t kind = b.squares[MakeSquare(of, orr)] & KIND_MASK;
                    const bool direct =
                        kind == KIND_PAWN ? PawnGivesCheckFrom<W>(b, xf, xr) : GivesCheckFrom<W>(b, kind, xf, xr);
                    if (direct) return 1;
                    if (DiscoversFrom<W>(b, of, orr) && !StaysOnKingLine<W>(b, of, orr, xf, xr)) return 1;
                }
            }
        }
    }
    // A king step that uncovers a line.
    if (DiscoversFrom<W>(b, okf, okr))
        return S::LeaveLine(b, okf, okr, SignOf(okf - S::KingFile(b)), SignOf(okr - S::KingRank(b))) ? 1 : 0;
    return 0;
}

}  // namespace

uint8_t CanBlackGiveCheck(TChessboard& b) { return GiveCheck<false>(b); }
uint8_t CanWhiteGiveCheck(TChessboard& b) { return GiveCheck<true>(b); }
uint8_t CanBlackPieceGiveCheck(TChessboard& b) {
    if (!(b.blackQueens | b.blackRooks | b.blackBishops | b.blackKnights)) return 0;
    return GiveCheck<false, true>(b);
}
uint8_t CanBlackGiveCheckOutOfCheck(TChessboard& b) { return GiveCheckOutOfCheck<false>(b); }
uint8_t CanWhiteGiveCheckOutOfCheck(TChessboard& b) { return GiveCheckOutOfCheck<true>(b); }
uint8_t CanBlackQueenGiveCheck(TChessboard& b, uint8_t q) { return CanQueenGiveCheck<false>(b, q); }
uint8_t CanWhiteQueenGiveCheck(TChessboard& b, uint8_t q) { return CanQueenGiveCheck<true>(b, q); }
uint8_t DoesBlackEnPassantDiscoverCheck(TChessboard& b, int8_t f, int8_t r) { return EnPassantDiscoversCheck<false>(b, f, r); }
uint8_t DoesWhiteEnPassantDiscoverCheck(TChessboard& b, int8_t f, int8_t r) { return EnPassantDiscoversCheck<true>(b, f, r); }
