#include "search/legal_filters.h"

#include "core/attacks.h"
#include "core/fen.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "core/lines.h"

namespace {

template <bool White>
bool IsLegal(TChessboard& b, TMove move, uint8_t kingSquare, uint8_t checker) {
    uint8_t s = move.from, t = move.to;
    uint8_t piece = b.squares[s];
    constexpr uint8_t king = White ? WHITE_KING : BLACK_KING;
    constexpr uint8_t enemy = White ? COLOR_BLACK : COLOR_WHITE;
    auto isOwnPawn = [](uint8_t code) { return White ? code == WHITE_PAWN : IsBlackPawnCode(code); };
    auto attacked = [&](uint8_t square) {
        int8_t f = int8_t(FileOf(square)), r = int8_t(RankOf(square));
        return White ? IsSquareAttackedByBlack(b, f, r) : IsSquareAttackedByWhite(b, f, r);
    };
    auto exposesThroughCapturedPawn = [&]() {
        return White ? DoesWhiteEnPassantCaptureExposeKing(b, move) : DoesBlackEnPassantCaptureExposeKing(b, move);
    };

    if (checker != NO_SQUARE) {
        if (piece == king) {
            b.squares[s] = 0;
            bool hit = White ? IsSquareAttackedByBlack(b, int8_t(FileOf(t)), int8_t(RankOf(t)))
                             : IsSquareAttackedByWhiteScanningRays(b, int8_t(FileOf(t)), int8_t(RankOf(t)));
            b.squares[s] = piece;
            return !hit;
        }
        if (checker == MANY_CHECKERS) return false;
        if (!IsMoveFreeOfPin<White>(b, s, t)) return false;
        if (t == checker || IsSquareBetween(t, checker, kingSquare)) return true;
        constexpr int up = White ? 8 : -8;
        constexpr uint8_t checkingPawn = White ? BLACK_PAWN : WHITE_PAWN;
        constexpr int checkerRank = White ? 4 : 3;
        return t == uint8_t(checker + up) && RankOf(checker) == checkerRank && b.squares[checker] == checkingPawn &&
               isOwnPawn(piece) && b.squares[t] == 0 && b.lastMove.from == uint8_t(checker + 2 * up) &&
               b.lastMove.to == checker && !exposesThroughCapturedPawn();
    }

    if (piece == king) {
        int fileDistance = AbsOf(FileOf(s) - FileOf(t));
        if (fileDistance <= 1) {
            if (attacked(t)) return false;
            if constexpr (White) {
                if ((b.Heur & SH_SINGLEQUEENMATE) && b.context) {
                    const CSquareSet& frozen = b.context->m_SqmFixedSquares;
                    for (int i = 0; i < frozen.m_nCount; ++i)
                        if (frozen.m_aSquares[i] == s) return false;
                }
            }
            return true;
        }
        if (attacked(t)) return false;
        int step = t > s ? 1 : -1;
        for (int square = s + step; square != t; square += step)
            if (attacked(uint8_t(square))) return false;
        TCastlingRights rights = GetCastlingAvailability(b);
        bool kingSide = FileOf(t) == 6;
        if constexpr (White)
            return kingSide ? rights.whiteShort : rights.whiteLong;
        else
            return kingSide ? rights.blackShort : rights.blackLong;
    }
    if (isOwnPawn(piece) && FileOf(s) != FileOf(t) && !(b.squares[t] & enemy)) {
        if (!IsMoveFreeOfPin<White>(b, s, t)) return false;
        return !exposesThroughCapturedPawn();
    }
    return IsMoveFreeOfPin<White>(b, s, t);
}

template <bool White>
uint8_t FilterLegalMoves(TChessboard& b, TMove* moves, uint8_t count) {
    uint8_t kingSquare = White ? b.GetWhiteKingSquare() : b.GetBlackKingSquare();
    uint8_t checker = White ? b.whiteKingChecker : b.blackKingChecker;
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i)
        if (IsLegal<White>(b, moves[i], kingSquare, checker)) moves[kept++] = moves[i];
    return kept;
}

}  // namespace

uint8_t FilterLegalBlackMoves(TChessboard& position, TMove* moves, uint8_t count) {
    return FilterLegalMoves<false>(position, moves, count);
}

uint8_t FilterLegalWhiteMoves(TChessboard& position, TMove* moves, uint8_t count) {
    return FilterLegalMoves<true>(position, moves, count);
}

uint8_t FilterPinnedWhiteMoves(TChessboard& position, TMove* moves, uint8_t count) {
    if (position.Heur & SH_SINGLEQUEENMATE) return FilterLegalWhiteMoves(position, moves, count);
    uint8_t kept = 0;
    for (int i = 0; i < count; ++i)
        if (IsMoveFreeOfPin<true>(position, moves[i].from, moves[i].to)) moves[kept++] = moves[i];
    return kept;
}
