#include "search/black_reply_predicates.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "search/attack_predicates.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

// A move the static rules cannot judge (en passant, castling) is tried on the next ply
// slot; without a context it cannot be tried and counts as legal.
bool IsBlackMoveMadeOnNextSlot(TChessboard& position, TMove move) {
    TChessboard* child = CopyToNextPlySlot(position);
    if (!child) return true;
    return MakeBlackMove(*child, move) != MOVE_REFUSED;
}

}  // namespace

bool HasBlackExactlyOneLegalMove(TChessboard& b) {
    int found = 0;
    TMove moves[64];
    for (int sq = 0; sq < 64; ++sq) {
        const uint8_t code = b.squares[sq];
        if (!(code & COLOR_BLACK)) continue;
        const uint8_t n = GenerateBlackPieceMoves(b, uint8_t(sq), moves);
        for (int i = 0; i < n; ++i) {
            const TMove m = moves[i];
            bool legal;
            if (code == BLACK_KING && AbsOf(FileOf(m.to) - FileOf(m.from)) <= 1) {
                legal = !IsSquareAttackedByWhite(b, int8_t(FileOf(m.to)), int8_t(RankOf(m.to)));
            } else if (code == BLACK_KING ||
                       ((code & KIND_MASK) == KIND_PAWN && FileOf(m.to) != FileOf(m.from) && b.squares[m.to] == 0)) {
                legal = IsBlackMoveMadeOnNextSlot(b, m);
            } else if (code == MARKED_BLACK_PAWN && FileOf(m.to) == FileOf(m.from)) {
                legal = false;  // the mark forbids the pawn's straight moves
            } else {
                legal = IsBlackMovePinSafe(b, m.from, m.to);
            }
            if (legal && ++found > 1) return false;
        }
    }
    return found == 1;
}

bool DoesWhitePieceStopBlackPromotion(TChessboard& b, uint8_t c) {
    if (c >= 64 || !(b.squares[c] & COLOR_WHITE)) return false;
    for (int p = 8; p < 16; ++p) {
        if (b.squares[p] != BLACK_PAWN) continue;
        uint8_t targets[3];
        int nTargets = 0;
        if (b.squares[p - 8] == 0) targets[nTargets++] = uint8_t(p - 8);
        if (FileOf(uint8_t(p)) > 0 && (b.squares[p - 9] & COLOR_WHITE)) targets[nTargets++] = uint8_t(p - 9);
        if (FileOf(uint8_t(p)) < 7 && (b.squares[p - 7] & COLOR_WHITE)) targets[nTargets++] = uint8_t(p - 7);
        for (int i = 0; i < nTargets; ++i) {
            const uint8_t d = targets[i];
            const int8_t df = int8_t(FileOf(d)), dr = int8_t(RankOf(d));
            bool sole;
            {
                CPositionSnapshot keep(b);
                LiftPiece(b, uint8_t(p));
                sole = DoesPieceAttackSquare(b, d, c);
                if (sole) {
                    CSquareBlank blank(b, c);
                    uint8_t guard;
                    sole = !FindBlackGuardOfSquare(b, df, dr, &guard);
                }
                if (sole) {
                    LiftPiece(b, c);
                    uint8_t other;
                    sole = !FindWhiteAttackerOfSquare(b, df, dr, &other);
                }
            }
            if (!sole) continue;
            bool othersCovered = true;
            for (int j = 0; j < nTargets && othersCovered; ++j) {
                if (j == i) continue;
                const int8_t gf = int8_t(FileOf(targets[j])), gr = int8_t(RankOf(targets[j]));
                if (!IsSquareAttackedByWhite(b, gf, gr)) {
                    othersCovered = false;
                    break;
                }
                CPositionSnapshot keep(b);
                LiftPiece(b, uint8_t(p));
                uint8_t attacker;
                if (FindUnpinnedBlackNonKingAttackerOfSquare(b, gf, gr, &attacker)) othersCovered = false;
            }
            if (othersCovered) return true;
            break;  // this pawn is given up
        }
    }
    return false;
}

bool CanBlackCaptureLastMovedWhitePiece(TChessboard& b) {
    const uint8_t a = b.lastMove.to;
    if (a >= 64) return false;
    const uint8_t piece = b.squares[a];
    if (!(piece & COLOR_WHITE) || piece == WHITE_KING || piece == WHITE_PAWN) return false;
    const int heavy = b.whiteQueens + b.whiteRooks;
    if (heavy > 1 && heavy + b.whiteBishops + b.whiteKnights > 3) return false;
    const uint8_t captured = b.parent ? b.parent->squares[a] : 0;
    const uint8_t capturedKind = captured & KIND_MASK;
    if (capturedKind == KIND_BISHOP || capturedKind == KIND_ROOK || capturedKind == KIND_QUEEN ||
        capturedKind == KIND_KNIGHT)
        return false;
    const int8_t af = int8_t(FileOf(a)), ar = int8_t(RankOf(a));
    const bool kingNext = IsNextTo(b.blackKingFile, b.blackKingRank, af, ar);
    if (capturedKind == KIND_PAWN && kingNext) return false;
    if (b.blackKingChecker == NO_SQUARE || b.blackKingChecker == a) {
        if (kingNext && !IsSquareAttackedByWhite(b, af, ar)) return true;
        uint8_t attacker;
        return FindUnpinnedBlackNonKingAttackerOfSquare(b, af, ar, &attacker);
    }
    if (!kingNext) return false;
    CTemporaryPieceRemoval lift(&b, b.GetBlackKingSquare());
    return !IsSquareAttackedByWhiteScanningRays(b, af, ar);
}
