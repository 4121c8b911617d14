#include "search/forced_mate_builders.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "search/attack_predicates.h"
#include "core/lines.h"
#include "search/move_list_utilities.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

bool IsListed(const TMove* moves, uint8_t count, TMove m) {
    for (int i = 0; i < count; ++i)
        if (moves[i] == m) return true;
    return false;
}

// Appends unless listed or the list is full.
void Append(TMove* moves, uint8_t& count, TMove m) {
    if (count >= MOVE_LIST_CAPACITY || IsListed(moves, count, m)) return;
    moves[count].from = m.from;
    moves[count].to = m.to;
    moves[count].kind = m.kind;
    ++count;
}

// No unpinned black officer attacks the square, and the black king cannot take there
// (it is not next to it, or White covers it). The caller lifts what the move empties.
bool IsSquareSafeFromBlack(const TChessboard& b, uint8_t square) {
    const int8_t f = int8_t(FileOf(square)), r = int8_t(RankOf(square));
    uint8_t entry;
    if (FindUnpinnedBlackNonKingAttackerOfSquare(b, f, r, &entry)) return false;
    if (IsNextTo(b.blackKingFile, b.blackKingRank, f, r) && !IsSquareAttackedByWhiteScanningRays(b, f, r))
        return false;
    return true;
}

// The square shares a line with the black king and the squares between are empty.
bool HasOpenLineToBlackKing(const TChessboard& b, uint8_t square) {
    const int f = FileOf(square), r = RankOf(square), kf = b.blackKingFile, kr = b.blackKingRank;
    if (f == kf && r == kr) return false;
    if (f != kf && r != kr && AbsOf(f - kf) != AbsOf(r - kr)) return false;
    return IsPathBetweenEmpty(b.squares, f, r, kf, kr);
}

}  // namespace

bool IsSafeCheckingPromotion(TChessboard& b, int8_t pawnFile, int8_t pawnRank, int8_t toFile, int8_t toRank) {
    const uint8_t from = MakeSquare(pawnFile, pawnRank), to = MakeSquare(toFile, toRank);
    if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker != to) return false;
    if (!IsWhiteMovePinSafe(b, from, to)) return false;
    CPositionSnapshot keep(b);
    LiftPiece(b, from);
    if (!HasOpenLineToBlackKing(b, to)) return false;
    return IsSquareSafeFromBlack(b, to);
}

uint8_t AddWhitePromotionMoves(TChessboard& b, uint8_t count, TMove* moves) {
    const uint8_t checker = b.whiteKingChecker;
    if (checker == MANY_CHECKERS) return count;
    for (int s = 48; s < 56; ++s) {
        if (b.squares[s] != WHITE_PAWN) continue;
        const int f = FileOf(uint8_t(s));
        uint8_t targets[3];
        int n = 0;
        if (b.squares[s + 8] == 0) targets[n++] = uint8_t(s + 8);
        if (f > 0 && (b.squares[s + 7] & COLOR_BLACK)) targets[n++] = uint8_t(s + 7);
        if (f < 7 && (b.squares[s + 9] & COLOR_BLACK)) targets[n++] = uint8_t(s + 9);
        for (int i = 0; i < n; ++i) {
            const uint8_t t = targets[i];
            if (!IsWhiteMovePinSafe(b, uint8_t(s), t)) continue;
            if (checker != NO_SQUARE && checker != t) {
                // A promotion answers the check only by interposing on the 8th rank.
                const int cf = FileOf(checker), kf = b.whiteKingFile, tf = FileOf(t);
                if (RankOf(checker) != 7 || b.whiteKingRank != 7 || SignOf(tf - kf) != SignOf(cf - tf)) continue;
            }
            uint8_t list[MAX_ATTACKER_ENTRIES];
            const uint8_t na = ListUnpinnedBlackNonKingAttackersOfSquare(b, int8_t(FileOf(t)), 7, list);
            bool dropped = false;
            for (int j = 0; j < na && !dropped; ++j) {
                const uint8_t a = list[j] & ATTACKER_SQUARE_MASK;
                dropped = b.squares[a] == BLACK_QUEEN && HasBlackQueenFewerThanThreeMoves(b, a);
            }
            if (!dropped) Append(moves, count, TMove{uint8_t(s), t, KIND_QUEEN, 0});
        }
    }
    return count;
}

uint8_t AddWhitePawnMovesFromSixthRank(TChessboard& b, uint8_t count, TMove* moves) {
    const uint8_t checker = b.whiteKingChecker;
    for (int s = 40; s < 48; ++s) {
        if (b.squares[s] != WHITE_PAWN) continue;
        const int f = FileOf(uint8_t(s));
        uint8_t targets[3];
        int n = 0;
        if (b.squares[s + 8] == 0 && checker == NO_SQUARE) targets[n++] = uint8_t(s + 8);
        if (f > 0 && (b.squares[s + 7] & COLOR_BLACK) && (checker == NO_SQUARE || checker == s + 7))
            targets[n++] = uint8_t(s + 7);
        if (f < 7 && (b.squares[s + 9] & COLOR_BLACK) && (checker == NO_SQUARE || checker == s + 9))
            targets[n++] = uint8_t(s + 9);
        for (int i = 0; i < n; ++i) {
            const uint8_t x = targets[i];
            if (!IsWhiteMovePinSafe(b, uint8_t(s), x)) continue;
            bool qualifies = false;
            {
                CPositionSnapshot keep(b);
                LiftPiece(b, uint8_t(s));
                if (!IsSquareSafeFromBlack(b, x)) continue;
                const int xf = FileOf(x);
                uint8_t follow[3];
                int nf = 0;
                if (b.squares[x + 8] == 0) follow[nf++] = uint8_t(x + 8);
                if (xf > 0 && (b.squares[x + 7] & COLOR_BLACK) && b.squares[x + 7] != BLACK_KING)
                    follow[nf++] = uint8_t(x + 7);
                if (xf < 7 && (b.squares[x + 9] & COLOR_BLACK) && b.squares[x + 9] != BLACK_KING)
                    follow[nf++] = uint8_t(x + 9);
                if (nf) LiftPiece(b, x);  // nothing stands on x any more during the follow-ups
                for (int j = 0; j < nf && !qualifies; ++j)
                    qualifies = HasOpenLineToBlackKing(b, follow[j]) && IsSquareSafeFromBlack(b, follow[j]);
            }
            if (qualifies) Append(moves, count, TMove{uint8_t(s), x, 0, 0});
        }
    }
    return count;
}

uint8_t AddCheckingOrThreateningWhiteEvasions(TChessboard& b, uint8_t count, TMove* moves) {
    TMove evasions[128];
    const uint8_t n = GenerateWhiteCheckEvasions(b, evasions);
    const uint8_t listedBefore = count;
    for (int i = 0; i < n; ++i) {
        TMove m = evasions[i];
        if (IsListed(moves, listedBefore, m)) continue;
        TChessboard* child = CopyToNextPlySlot(b);
        if (!child) return count;
        if (MakeWhiteMove(*child, m) == MOVE_REFUSED) continue;
        bool append = child->blackKingChecker != NO_SQUARE;
        if (!append) {
            TChessboard* passed = CopyToNextPlySlot(*child);
            if (!passed || !passed->MakeBlackNullMove()) continue;
            for (int s = 48; s < 56 && !append; ++s) {
                if (passed->squares[s] != WHITE_PAWN) continue;
                const int8_t f = int8_t(FileOf(uint8_t(s)));
                if (passed->squares[s + 8] == 0) append = IsSafeCheckingPromotion(*passed, f, 6, f, 7);
                if (!append && f > 0 && (passed->squares[s + 7] & COLOR_BLACK))
                    append = IsSafeCheckingPromotion(*passed, f, 6, int8_t(f - 1), 7);
                if (!append && f < 7 && (passed->squares[s + 9] & COLOR_BLACK))
                    append = IsSafeCheckingPromotion(*passed, f, 6, int8_t(f + 1), 7);
            }
        }
        if (append && count < MOVE_LIST_CAPACITY) {
            moves[count].from = m.from;
            moves[count].to = m.to;
            moves[count].kind = m.kind;
            ++count;
        }
    }
    return count;
}

uint8_t AddBatteryRearPieceMoves(TChessboard& b, uint8_t count, TMove* moves) {
    if (b.whiteKingChecker != NO_SQUARE) return count;
    uint8_t pieces[24];
    int np = 0;
    if (b.pieceCacheValid) {
        for (int i = 0; i < 2 && i < b.whiteRooks; ++i) pieces[np++] = b.whiteRookSquares[i];
        for (int i = 0; i < 2 && i < b.whiteBishops; ++i) pieces[np++] = b.whiteBishopSquares[i];
        if (b.whiteQueens) pieces[np++] = b.whiteQueenSquare;
    } else {
        for (uint8_t code : {WHITE_ROOK, WHITE_BISHOP, WHITE_QUEEN})
            for (int s = 0; s < 64 && np < 24; ++s)
                if (b.squares[s] == code) pieces[np++] = uint8_t(s);
    }
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const uint8_t blackKing = b.GetBlackKingSquare();
    for (int i = 0; i < np; ++i) {
        const uint8_t r = pieces[i];
        if (r >= 64) continue;
        const uint8_t code = b.squares[r];
        const int rf = FileOf(r), rr = RankOf(r), df = kf - rf, dr = kr - rr;
        const bool straight = (code & KIND_ROOK) && (df == 0 || dr == 0);
        const bool diagonal = (code & KIND_BISHOP) && df != 0 && AbsOf(df) == AbsOf(dr);
        if (!straight && !diagonal) continue;
        const int sf = SignOf(df), sr = SignOf(dr);
        int between = 0;
        uint8_t front = NO_SQUARE;
        for (int x = rf + sf, y = rr + sr; x != kf || y != kr; x += sf, y += sr)
            if (b.squares[MakeSquare(x, y)]) ++between, front = MakeSquare(x, y);
        if (between != 1 || !(b.squares[front] & COLOR_WHITE)) continue;
        // Black must be able to take the rear piece.
        bool capturable;
        const bool kingNext = IsNextTo(kf, kr, rf, rr);
        if (b.blackKingChecker != NO_SQUARE && b.blackKingChecker != r) {
            CSquareBlank lift(b, blackKing);
            capturable = kingNext && !IsSquareAttackedByWhiteScanningRays(b, int8_t(rf), int8_t(rr));
        } else {
            uint8_t entry;
            capturable = (kingNext && !IsSquareAttackedByWhiteScanningRays(b, int8_t(rf), int8_t(rr))) ||
                         FindUnpinnedBlackNonKingAttackerOfSquare(b, int8_t(rf), int8_t(rr), &entry);
        }
        if (!capturable) continue;
        for (int x = FileOf(front) - sf, y = RankOf(front) - sr; IsOnBoard(x, y); x -= sf, y -= sr) {
            const uint8_t s = MakeSquare(x, y);
            if (s == r) continue;
            if (b.squares[s]) break;
            if (!IsWhiteMovePinSafe(b, r, s)) continue;
            bool safe;
            {
                CPositionSnapshot keep(b);
                LiftPiece(b, r);
                safe = IsSquareSafeFromBlack(b, s);
            }
            if (safe) Append(moves, count, TMove{r, s, 0, 0});
        }
    }
    return count;
}
