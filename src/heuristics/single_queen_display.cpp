#include "heuristics/single_queen_display.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/chessboard.h"
#include "core/make_move.h"
#include "heuristics/single_queen_squares.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "search/attack_predicates.h"
#include "search/check_giving.h"
#include "search/node_tests.h"
#include "search/single_queen_pattern.h"
#include "search/white_pawn_predicates.h"

namespace {

constexpr uint8_t NO_VARIANT = 255;

// An eighth-rank square the promoting pawn (already lifted) may go to: the black king cannot
// take there, and no unpinned black piece other than the king attacks it.
bool IsSafePromotionSquare(TChessboard& b, uint8_t s) {
    const int f = FileOf(s), r = RankOf(s);
    if (KingDistance(f, r, b.blackKingFile, b.blackKingRank) <= 1 && !IsSquareAttackedByWhite(b, int8_t(f), int8_t(r)))
        return false;
    uint8_t entry = 0;
    return !FindUnpinnedBlackNonKingAttackerOfSquare(b, int8_t(f), int8_t(r), &entry);
}

bool IsPawnMoveFreeOfPin(const TChessboard& b, uint8_t from, uint8_t to) { return IsMoveFreeOfPin<true>(b, from, to); }

// The capture from the seventh-rank pawn on `from` to `target`: 1 success, 0 the square
// is unusable (go on with the next option), 2 pinned.
int TryPromotionCapture(TChessboard& b, uint8_t from, uint8_t target) {
    bool safe;
    {
        CTemporaryPieceRemoval pawn(&b, from);
        safe = IsSafePromotionSquare(b, target);
    }
    if (safe) return IsPawnMoveFreeOfPin(b, from, target) ? 1 : 2;
    // A second white pawn on the other side of the target also takes there.
    CTemporaryPieceRemoval pawn(&b, from);
    if (!IsSquareAttackedByUnpinnedWhitePawn(b, int8_t(FileOf(target)), int8_t(RankOf(target)))) return 0;
    const int otherFile = 2 * FileOf(target) - FileOf(from);
    if (otherFile < 0 || otherFile > 7) return 0;
    const uint8_t other = MakeSquare(otherFile, 6);
    if (b.squares[other] != WHITE_PAWN) return 0;
    CTemporaryPieceRemoval second(&b, other);
    uint8_t list[64];
    return ListUnpinnedBlackAttackersOfSquare(b, int8_t(FileOf(target)), int8_t(RankOf(target)), list) < 2 ? 1 : 0;
}

bool SeventhRankPawnPromotes(TChessboard& b, uint8_t s) {
    const int f = FileOf(s);
    if (b.whiteKingChecker != NO_SQUARE) {
        const uint8_t c = b.whiteKingChecker;
        if (c == MANY_CHECKERS || RankOf(c) != 7 || AbsOf(FileOf(c) - f) != 1) return false;
        bool safe;
        {
            CTemporaryPieceRemoval pawn(&b, s);
            safe = IsSafePromotionSquare(b, c);
        }
        return safe && IsPawnMoveFreeOfPin(b, s, c);
    }
    // (a) The step.
    const uint8_t front = uint8_t(s + 8);
    if (b.squares[front] == 0) {
        bool safe;
        {
            CTemporaryPieceRemoval pawn(&b, s);
            safe = IsSafePromotionSquare(b, front);
        }
        if (safe && IsPawnMoveFreeOfPin(b, s, front)) return true;
    }
    // (b) and (c): the captures to the left, then to the right.
    for (int side : {-1, 1}) {
        if (f + side < 0 || f + side > 7) continue;
        const uint8_t target = uint8_t(s + 8 + side);
        if (!(b.squares[target] & COLOR_BLACK)) continue;
        if (TryPromotionCapture(b, s, target) == 1) return true;
    }
    return false;
}

bool SixthRankPawnPromotes(TChessboard& b, uint8_t s) {
    const int f = FileOf(s);
    const uint8_t seventh = uint8_t(s + 8), eighth = uint8_t(s + 16);
    // (a) The black king beside the pawn's file on the eighth rank.
    if (b.blackKingRank == 7 && AbsOf(b.blackKingFile - f) == 1) {
        bool ok = false;
        {
            CTemporaryPieceRemoval pawn(&b, s);
            uint8_t entry = 0;
            ok = IsSquareAttackedByWhite(b, int8_t(f), 6) && IsSquareAttackedByWhite(b, int8_t(f), 7) &&
                 !FindBlackNonKingAttackerOfSquare(b, int8_t(f), 6, &entry) &&
                 !FindBlackNonKingAttackerOfSquare(b, int8_t(f), 7, &entry);
        }
        if (ok && IsPawnMoveFreeOfPin(b, s, seventh)) return true;
    }
    // (b) The promotion squares: left, right, straight on.
    struct TRoute { bool usable; uint8_t to; uint8_t promotion; };
    TRoute routes[3] = {
        {f > 0 && (b.squares[s + 7] & COLOR_BLACK) && b.squares[s + 15] == 0, uint8_t(s + 7), uint8_t(s + 15)},
        {f < 7 && (b.squares[s + 9] & COLOR_BLACK) && b.squares[s + 17] == 0, uint8_t(s + 9), uint8_t(s + 17)},
        {b.squares[seventh] == 0 && b.squares[eighth] == 0, seventh, eighth},
    };
    for (const TRoute& route : routes) {
        if (!route.usable) continue;
        const uint8_t below = uint8_t(route.promotion - 8);
        if (IsSquareAttackedByBlack(b, int8_t(FileOf(below)), int8_t(RankOf(below)))) continue;
        TChessboard* c = CopyToNextPlySlot(b);
        if (!c) return false;
        TMove m{s, route.to, 0, 0};
        if (MakeWhiteMove(*c, m) == MOVE_REFUSED) continue;
        const int8_t ef = int8_t(FileOf(route.promotion)), er = int8_t(RankOf(route.promotion));
        if (!IsSquareAttackedByBlack(*c, ef, er) && !CanBlackPieceMoveToSquare(*c, ef, er) && !CanBlackGiveCheck(*c))
            return true;
    }
    return false;
}

bool IsBlackBlockedWithoutTheQueen(TChessboard& b) {
    uint8_t queen = NO_SQUARE;
    for (int s = 0; s < 64 && queen == NO_SQUARE; ++s)
        if (b.squares[s] == WHITE_QUEEN) queen = uint8_t(s);
    if (queen != NO_SQUARE) {
        b.squares[queen] = 0;
        --b.whiteQueens;
    }
    const bool blocked = AreAllBlackPiecesPermanentlyBlocked(b) && AreWhitePiecesBlockedByDefendedPawns(b);
    if (queen != NO_SQUARE) {
        b.squares[queen] = WHITE_QUEEN;
        ++b.whiteQueens;
    }
    return blocked;
}

}  // namespace

bool HasSingleQueenRoute(TChessboard& b) {
    if (b.blackQueens + b.blackRooks + b.blackBishops + b.blackKnights < 2) return false;
    bool route = b.whiteQueens == 1;
    if (!route && b.whiteQueens == 0 && b.IsWhiteToMove()) {
        for (int s = 48; s < 56 && !route; ++s)
            if (b.squares[s] == WHITE_PAWN) route = SeventhRankPawnPromotes(b, uint8_t(s));
        if (!route) {
            if (b.whiteKingChecker != NO_SQUARE) {
                route = HasUnstoppableWhitePawn(b);
            } else if (b.pliesLeft != 1) {
                for (int s = 40; s < 48 && !route; ++s)
                    if (b.squares[s] == WHITE_PAWN) route = SixthRankPawnPromotes(b, uint8_t(s));
            }
        }
    }
    if (!route) route = b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights == 0 && b.whitePawns == 1;
    return route;
}

bool IsSingleQueenMateReachable(TChessboard& b) { return HasSingleQueenRoute(b) && IsBlackBlockedWithoutTheQueen(b); }

bool DetectSingleQueenMateForDisplay(TChessboard& b) {
    TSearchContext* ctx = b.context;
    auto setVariant = [&](uint8_t v) {
        if (ctx) ctx->m_SearchData.m_chSingleQueenMateVariant = v;
    };
    if (b.blackKingChecker != NO_SQUARE) {
        setVariant(NO_VARIANT);
        return false;
    }
    if (IsSingleQueenMatePattern(b, 0)) {
        const uint32_t word = PackSingleQueenSquares(b);
        if (ctx) {
            ctx->m_nSingleQueenSquares = word;
            ctx->m_vSingleQueenSquares.clear();
        }
        if (word != 255) {
            b.Heur |= SH_SINGLEQUEENMATE;
            setVariant(0);
        }
    }
    if (b.Heur & SH_SINGLEQUEENMATE) return true;
    if (IsSingleQueenMateReachable(b)) {
        if (ctx) ctx->m_vSingleQueenSquares.clear();
        b.Heur |= SH_SINGLEQUEENMATE;
        setVariant(1);
        return true;
    }
    setVariant(NO_VARIANT);
    return false;
}
