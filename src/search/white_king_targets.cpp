#include "search/white_king_targets.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "heuristics/heur_params.h"
#include "core/make_move.h"
#include "heuristics/heuristic_bits.h"
#include "search/attack_predicates.h"
#include "search/black_king_zone.h"
#include "search/black_reply_sweeps.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

bool IsInList(const uint8_t* list, uint8_t square) {
    if (!list) return false;
    for (int i = 0; i < list[23] && i < 23; ++i)
        if (list[i] == square) return true;
    return false;
}

// The white king takes on q: it stands next to q and Black does not cover q once it left.
bool CanWhiteKingTakeOn(TChessboard& b, uint8_t q) {
    if (KingDistance(b.whiteKingFile, b.whiteKingRank, FileOf(q), RankOf(q)) != 1) return false;
    CSquareBlank lift(b, b.GetWhiteKingSquare());
    return !IsSquareAttackedByBlack(b, int8_t(FileOf(q)), int8_t(RankOf(q)));
}

// The white pawns that take the black pawn on q en passant (it has just double-stepped
// onto the 5th rank) without uncovering their king; their squares go to `takers`.
int ListEnPassantTakers(TChessboard& b, uint8_t q, uint8_t* takers) {
    int n = 0;
    if (RankOf(q) != 4 || b.squares[q] != BLACK_PAWN || !b.parent || b.lastMove.to != q || b.lastMove.from != q + 16)
        return 0;
    for (int side : {-1, 1}) {
        const int f = FileOf(q) + side;
        if (f < 0 || f > 7) continue;
        const uint8_t s = MakeSquare(f, 4);
        if (b.squares[s] == WHITE_PAWN && !DoesWhiteMoveUncoverKing(b, TMove{s, uint8_t(q + 8), 0, 0})) takers[n++] = s;
    }
    return n;
}

bool CanWhiteTakeOn(TChessboard& b, uint8_t q) {
    if (q >= 64) return false;
    const uint8_t checker = b.whiteKingChecker;
    if (checker != NO_SQUARE && checker != q) return CanWhiteKingTakeOn(b, q);
    if (CanWhiteKingTakeOn(b, q)) return true;
    uint8_t entry;
    if (FindUnpinnedWhiteNonKingAttackerOfSquare(b, int8_t(FileOf(q)), int8_t(RankOf(q)), &entry)) return true;
    uint8_t takers[2];
    return ListEnPassantTakers(b, q, takers) != 0;
}

// Tries White's captures of the black piece on q until one gives a non-empty square list.
bool TryCapturesOf(TChessboard& b, uint8_t q, uint8_t* list) {
    const uint8_t checker = b.whiteKingChecker;
    const bool onlyKing = checker != NO_SQUARE && checker != q;
    auto tryMove = [&](uint8_t from, uint8_t to) {
        ListWhiteKingSquaresForMatingMove(b, list, TMove{from, to, 0, 0}.AsUint32());
        return list[64] != 0;
    };
    if (!onlyKing) {
        uint8_t attackers[MAX_ATTACKER_ENTRIES];
        const uint8_t n = ListUnpinnedWhiteNonKingAttackersOfSquare(b, int8_t(FileOf(q)), int8_t(RankOf(q)), attackers);
        for (int i = 0; i < n; ++i)
            if (tryMove(attackers[i] & ATTACKER_SQUARE_MASK, q)) return true;
    }
    if (CanWhiteKingTakeOn(b, q) && tryMove(b.GetWhiteKingSquare(), q)) return true;
    if (!onlyKing) {
        uint8_t takers[2];
        const int n = ListEnPassantTakers(b, q, takers);
        for (int i = 0; i < n; ++i)
            if (tryMove(takers[i], uint8_t(q + 8))) return true;
    }
    return false;
}

// Moves the piece on `from` to the empty square `to` with counters and cache in step.
void ShiftPiece(TChessboard& b, uint8_t from, uint8_t to) {
    const uint8_t code = LiftPiece(b, from);
    PutPieceOnSquare(b, to, code);
}

}  // namespace

uint8_t FindSafeSquareForBlackSlider(TChessboard& b, uint8_t s, const uint8_t* ignored, const uint8_t* excluded) {
    const uint8_t piece = b.squares[s];
    static constexpr int8_t kFile[8] = {-1, 0, 0, 1, -1, -1, 1, 1};
    static constexpr int8_t kRank[8] = {0, -1, 1, 0, -1, 1, -1, 1};
    const int first = (piece & KIND_ROOK) ? 0 : 4, last = (piece & KIND_BISHOP) ? 8 : 4;
    const int f = FileOf(s), r = RankOf(s);
    for (int d = first; d < last; ++d) {
        for (int x = f + kFile[d], y = r + kRank[d]; IsOnBoard(x, y); x += kFile[d], y += kRank[d]) {
            const uint8_t q = MakeSquare(x, y);
            const uint8_t code = b.squares[q];
            if (code & COLOR_BLACK) break;
            if (!IsInList(excluded, q) && !IsSquareAttackedByUnpinnedWhitePawn(b, int8_t(x), int8_t(y))) {
                bool unattacked;
                if (ignored) {
                    uint8_t list[MAX_ATTACKER_ENTRIES];
                    const uint8_t n = ListWhiteNonKingAttackersOfSquareNoPawnBattery(b, int8_t(x), int8_t(y), list);
                    int left = 0;
                    for (int i = 0; i < n; ++i) left += !IsInList(ignored, list[i] & ATTACKER_SQUARE_MASK);
                    unattacked = left == 0;
                } else {
                    uint8_t entry;
                    unattacked = !FindWhiteNonKingAttackerOfSquare(b, int8_t(x), int8_t(y), &entry);
                }
                if (unattacked) return q;
                uint8_t defenders[MAX_ATTACKER_ENTRIES];
                const uint8_t n = ListUnpinnedBlackAttackersOfSquareNoPawnBattery(b, int8_t(x), int8_t(y), defenders);
                if (n > 1 || (n == 1 && (defenders[0] & ATTACKER_SQUARE_MASK) != s)) return q;
            }
            if (code & COLOR_WHITE) break;
        }
    }
    return NO_SQUARE;
}

void ListWhiteKingSquaresForMatingMove(TChessboard& position, uint8_t* list, uint32_t move32) {
    list[64] = 0;
    const TMove move = TMove::FromUint32(move32);
    CPositionSnapshot keep(position);
    TChessboard* w = &position;
    if (!position.IsWhiteToMove()) {
        if (position.blackKingChecker != NO_SQUARE) return;
        w = CopyToNextPlySlot(position);
        if (!w || !w->MakeBlackNullMove()) return;
    }
    TChessboard& W = *w;
    W.Heur &= ~SH_DONTLETFIGUREUNBLOCK;
    W.HeurParams = ComputeHeurParams(W);
    const uint8_t king = W.GetWhiteKingSquare();
    W.squares[king] = 0;
    const bool aligned = [&] {
        const int df = FileOf(move.to) - FileOf(move.from), dr = RankOf(move.to) - RankOf(move.from);
        return df == 0 || dr == 0 || AbsOf(df) == AbsOf(dr);
    }();
    for (int i = 0; i < 64; ++i) {
        const uint8_t sq = uint8_t(i);
        if (keep.m_Saved.squares[sq] != 0 || sq == move.to) continue;
        if (aligned && IsSquareBetween(sq, move.from, move.to)) continue;
        if (IsSquareAttackedByBlack(W, int8_t(FileOf(sq)), int8_t(RankOf(sq)))) continue;
        W.squares[sq] = WHITE_KING;
        W.whiteKingFile = int8_t(FileOf(sq));
        W.whiteKingRank = int8_t(RankOf(sq));
        W.whiteKingChecker = NO_SQUARE;
        TChessboard* child = CopyToNextPlySlot(W);
        TMove m = move;
        if (child && MakeWhiteMove(*child, m) != MOVE_REFUSED && IsEveryBlackReplyMatedInTwo(*child)) {
            bool listed = false;
            for (int j = 0; j < list[64] && !listed; ++j) listed = list[j] == sq;
            if (!listed && list[64] < 64) list[list[64]++] = sq;
        }
        W.squares[sq] = 0;
    }
    // The snapshot puts the king, Heur and HeurParams back (and the given position whole).
    if (w != &position) {
        W.squares[king] = WHITE_KING;
        W.whiteKingFile = int8_t(FileOf(king));
        W.whiteKingRank = int8_t(RankOf(king));
    }
}

uint8_t FindWhiteKingSquareForMatingCapture(TChessboard& b, const uint8_t* record) {
    const uint8_t a = record[0], bb = record[1];
    if (!CanWhiteTakeOn(b, a) && !CanWhiteTakeOn(b, bb)) return NO_SQUARE;
    uint8_t list[65];
    list[64] = 0;
    bool found = false;
    {
        CPositionSnapshot keep(b);
        if (a < 64 && !(b.squares[a] & COLOR_BLACK) && bb < 64 && (b.squares[bb] & COLOR_BLACK) && b.squares[a] == 0)
            ShiftPiece(b, bb, a);
        if (a < 64 && (b.squares[a] & COLOR_BLACK)) found = TryCapturesOf(b, a, list);
    }
    if (!found) {
        CPositionSnapshot keep(b);
        if (bb < 64 && b.squares[bb] == 0 && a < 64 && (b.squares[a] & COLOR_BLACK)) ShiftPiece(b, a, bb);
        if (bb < 64 && (b.squares[bb] & COLOR_BLACK)) found = TryCapturesOf(b, bb, list);
    }
    if (!found) return NO_SQUARE;
    uint8_t best = NO_SQUARE;
    int bestDistance = 99;
    for (int i = 0; i < list[64]; ++i) {
        const int d = KingDistance(b.whiteKingFile, b.whiteKingRank, FileOf(list[i]), RankOf(list[i]));
        if (d < bestDistance) bestDistance = d, best = list[i];
    }
    return best;
}

uint8_t FindWhiteKingSquareToAttackCrampingPiece(TChessboard& b) {
    const uint8_t blackKing = b.GetBlackKingSquare();
    {
        CSquareBlank liftWhite(b, b.GetWhiteKingSquare());
        CSquareBlank liftBlack(b, blackKing);
        if (CountFreeSquaresAroundBlackKing(b) != 0) return NO_SQUARE;
    }
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) continue;
            const uint8_t s = MakeSquare(f, r);
            if (!(b.squares[s] & COLOR_BLACK)) continue;
            uint8_t defender;
            bool candidate = !FindUnpinnedBlackNonKingAttackerOfSquare(b, int8_t(f), int8_t(r), &defender);
            if (!candidate) {
                const uint8_t p = defender & ATTACKER_SQUARE_MASK;
                const int pf = FileOf(p), pr = RankOf(p);
                uint8_t guard;
                candidate = b.squares[p] == BLACK_PAWN && pr > 0 &&
                            !FindBlackNonKingAttackerOfSquare(b, int8_t(pf), int8_t(pr), &guard) &&
                            b.squares[p - 8] != 0 && !(pf > 0 && (b.squares[p - 9] & COLOR_WHITE)) &&
                            !(pf < 7 && (b.squares[p - 7] & COLOR_WHITE));
            }
            if (!candidate) continue;
            uint8_t attackers[MAX_ATTACKER_ENTRIES];
            if (ListWhiteNonKingAttackersOfSquare(b, int8_t(f), int8_t(r), attackers) != 1) continue;
            for (int xf = -1; xf <= 1; ++xf)
                for (int xr = -1; xr <= 1; ++xr) {
                    const int tf = f + xf, tr = r + xr;
                    if ((xf == 0 && xr == 0) || !IsOnBoard(tf, tr)) continue;
                    const uint8_t t = MakeSquare(tf, tr);
                    if ((b.squares[t] & COLOR_WHITE) || t == blackKing) continue;
                    if (!IsSquareAttackedByBlack(b, int8_t(tf), int8_t(tr))) return t;
                }
        }
    return NO_SQUARE;
}
