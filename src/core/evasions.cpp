#include "core/evasions.h"

#include "core/movegen.h"
#include "core/interposers.h"
#include "core/white_king_moves.h"

using movegen_detail::WriteMove;
using movegen_detail::WritePromotions;

namespace {

// The checker and the king share a diagonal, or a file or rank with a square between.
inline bool CanCheckBeBlocked(int cf, int cr, int kf, int kr) {
    int df = AbsOf(cf - kf), dr = AbsOf(cr - kr);
    return (df == dr) || ((df == 0 || dr == 0) && df + dr > 1);
}

template <bool White>
uint8_t GenerateCheckEvasions(const TChessboard& b, TMove* moves) {
    int kf = White ? b.whiteKingFile : b.blackKingFile;
    int kr = White ? b.whiteKingRank : b.blackKingRank;
    uint8_t n = White ? GenerateWhiteKingMoves(b, int8_t(kf), int8_t(kr), moves)
                      : GenerateBlackKingMoves(b, int8_t(kf), int8_t(kr), moves);
    uint8_t checker = White ? b.whiteKingChecker : b.blackKingChecker;
    if (checker >= MANY_CHECKERS) return n;
    int cf = FileOf(checker), cr = RankOf(checker);
    constexpr int lastRank = White ? 7 : 0;
    auto isOwnPawn = [](uint8_t code) { return White ? code == WHITE_PAWN : IsBlackPawnCode(code); };
    // A pawn arriving on the last rank promotes.
    auto write = [&](uint8_t from, uint8_t to) {
        if (RankOf(to) == lastRank && isOwnPawn(b.squares[from]))
            WritePromotions(moves, n, from, to);
        else
            WriteMove(moves, n, from, to, 0);
    };

    uint8_t pairs[2 * MAX_PIECES_ON_SQUARE];
    uint8_t count = 0;
    uint64_t found = 0;
    if constexpr (White)
        CollectWhiteAttackersOfSquare(b, int8_t(cf), int8_t(cr), pairs, &found);
    else
        CollectBlackAttackersOfSquare(b, int8_t(cf), int8_t(cr), pairs, &found);
    count = uint8_t(found);
    for (int i = 0; i < count; ++i) write(MakeSquare(pairs[2 * i], pairs[2 * i + 1]), checker);

    if (CanCheckBeBlocked(cf, cr, kf, kr)) {
        int df = SignOf(cf - kf), dr = SignOf(cr - kr);
        for (int f = kf + df, r = kr + dr; f != cf || r != cr; f += df, r += dr) {
            uint8_t square = MakeSquare(f, r);
            count = White ? ListWhiteInterposersOfSquare(b, int8_t(f), int8_t(r), pairs)
                          : ListBlackInterposersOfSquare(b, int8_t(f), int8_t(r), pairs);
            for (int i = 0; i < count; ++i) write(MakeSquare(pairs[2 * i], pairs[2 * i + 1]), square);
        }
    }

    // En passant of a checking pawn that has just made its double step.
    constexpr int doubleStepRank = White ? 4 : 3;
    constexpr int up = White ? 8 : -8;
    uint8_t checkingPawn = White ? BLACK_PAWN : WHITE_PAWN;
    if (cr == doubleStepRank && b.squares[checker] == checkingPawn && b.lastMove.to == checker &&
        b.lastMove.from == uint8_t(checker + 2 * up)) {
        if (cf >= 1 && isOwnPawn(b.squares[checker - 1])) WriteMove(moves, n, uint8_t(checker - 1), uint8_t(checker + up), 0);
        if (cf <= 6 && isOwnPawn(b.squares[checker + 1])) WriteMove(moves, n, uint8_t(checker + 1), uint8_t(checker + up), 0);
    }
    return n;
}

}  // namespace

uint8_t GenerateWhiteCheckEvasions(const TChessboard& board, TMove* moves) {
    return GenerateCheckEvasions<true>(board, moves);
}

uint8_t GenerateBlackCheckEvasions(const TChessboard& board, TMove* moves) {
    return GenerateCheckEvasions<false>(board, moves);
}

uint8_t CanBlackEscapeCheck(TChessboard& board) {
    TChessboard& b = board;
    int kf = b.blackKingFile, kr = b.blackKingRank;
    uint8_t kingSquare = MakeSquare(kf, kr);
    uint8_t checker = b.blackKingChecker;
    bool lift = checker >= MANY_CHECKERS || (b.squares[checker] & (KIND_BISHOP | KIND_ROOK)) != 0;
    for (int i = 0; i < 8; ++i) {
        int f = kf + movegen_detail::KingStepFile[i], r = kr + movegen_detail::KingStepRank[i];
        if (!IsOnBoard(f, r) || (b.squares[MakeSquare(f, r)] & COLOR_BLACK)) continue;
        bool attacked;
        if (lift) {
            b.squares[kingSquare] = 0;
            attacked = IsSquareAttackedByWhite(b, int8_t(f), int8_t(r));
            b.squares[kingSquare] = BLACK_KING;
        } else {
            attacked = IsSquareAttackedByWhite(b, int8_t(f), int8_t(r));
        }
        if (!attacked) return 1;
    }
    if (checker >= MANY_CHECKERS) return 0;

    int cf = FileOf(checker), cr = RankOf(checker);
    uint8_t pairs[2 * MAX_PIECES_ON_SQUARE];
    uint64_t found = 0;
    CollectBlackAttackersOfSquare(b, int8_t(cf), int8_t(cr), pairs, &found);
    for (uint64_t i = 0; i < found; ++i)
        if (IsMoveFreeOfPin<false>(b, MakeSquare(pairs[2 * i], pairs[2 * i + 1]), checker)) return 1;

    if (CanCheckBeBlocked(cf, cr, kf, kr)) {
        int df = SignOf(cf - kf), dr = SignOf(cr - kr);
        uint8_t pair[2];
        for (int f = kf + df, r = kr + dr; f != cf || r != cr; f += df, r += dr)
            if (FindBlackBlockerOfSquare(b, int8_t(f), int8_t(r), pair)) return 1;
    }

    if (cr == 3) {
        if (b.lastMove.from != uint8_t(checker - 16) || b.squares[checker] != WHITE_PAWN) return 0;
        uint8_t to = uint8_t(checker - 8);
        if (cf >= 1 && IsBlackPawnCode(b.squares[checker - 1]) && IsMoveFreeOfPin<false>(b, uint8_t(checker - 1), to))
            return 1;
        if (cf <= 6 && IsBlackPawnCode(b.squares[checker + 1]) && IsMoveFreeOfPin<false>(b, uint8_t(checker + 1), to))
            return 1;
    }
    return 0;
}

bool FindBlackBlockerOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pair) {
    return evasions_detail::VisitPiecesReachingSquare<false, true>(board, file, rank, [&](uint8_t s) {
        pair[0] = uint8_t(FileOf(s));
        pair[1] = uint8_t(RankOf(s));
        return true;
    });
}

uint8_t ListBlackBlockersOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pairs) {
    return evasions_detail::ListPiecesReachingSquare<false, true>(board, file, rank, pairs);
}

uint8_t ListWhiteBlockersOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pairs) {
    return evasions_detail::ListPiecesReachingSquare<true, true>(board, file, rank, pairs);
}
