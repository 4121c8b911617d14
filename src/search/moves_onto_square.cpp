#include "search/moves_onto_square.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/lines.h"
#include "core/square_geometry.h"

namespace {

inline void Put(TMove* moves, uint8_t& n, uint8_t from, uint8_t to, uint8_t kind) {
    moves[n].from = from;
    moves[n].to = to;
    moves[n].kind = kind;
    ++n;
}

// Pawn captures onto the target and the en passant captures behind it, the first moves
// both pseudo-legal generators write.
void AddPawnMovesOntoSquare(const TChessboard& b, TMove* moves, uint8_t& n, uint8_t target) {
    if (RankOf(target) < 2 || b.whitePawns == 0) return;
    const int file = FileOf(target);
    auto pawnFrom = [&](uint8_t from) {
        if (b.squares[from] != WHITE_PAWN) return;
        if (target >= 56) {
            static constexpr uint8_t kinds[4] = {KIND_QUEEN, KIND_KNIGHT, KIND_ROOK, KIND_BISHOP};
            for (uint8_t kind : kinds) Put(moves, n, from, target, kind);
        } else {
            Put(moves, n, from, target, 0);
        }
    };
    if (file > 0) pawnFrom(uint8_t(target - 9));
    if (file < 7) pawnFrom(uint8_t(target - 7));
    if (RankOf(target) == 4 && b.squares[target] == BLACK_PAWN && b.parent && b.lastMove.from == target + 16 &&
        b.lastMove.to == target) {
        if (file > 0 && b.squares[target - 1] == WHITE_PAWN) Put(moves, n, uint8_t(target - 1), uint8_t(target + 8), 0);
        if (file < 7 && b.squares[target + 1] == WHITE_PAWN) Put(moves, n, uint8_t(target + 1), uint8_t(target + 8), 0);
    }
}

void AddKingMoveOntoSquare(const TChessboard& b, TMove* moves, uint8_t& n, uint8_t target) {
    int df = AbsOf(b.whiteKingFile - FileOf(target)), dr = AbsOf(b.whiteKingRank - RankOf(target));
    if ((df > dr ? df : dr) == 1) Put(moves, n, b.GetWhiteKingSquare(), target, 0);
}

}  // namespace

uint8_t GenerateWhiteMovesOntoSquare(const TChessboard& b, TMove* moves, uint8_t target) {
    uint8_t n = 0;
    AddPawnMovesOntoSquare(b, moves, n, target);
    if (b.whiteKnights) {
        const uint8_t cls = KnightJumpClass[target];
        for (int i = 0; i < KnightJumpCount[cls]; ++i) {
            uint8_t s = uint8_t(target + KnightJumpOffsets[cls][i]);
            if (b.squares[s] == WHITE_KNIGHT) Put(moves, n, s, target, 0);
        }
    }
    const int file = FileOf(target), rank = RankOf(target);
    auto ray = [&](int df, int dr, uint8_t mask) {
        uint8_t s = 0;
        if ((FindFirstPieceOnRay(b.squares, file, rank, df, dr, &s) & mask) == mask) Put(moves, n, s, target, 0);
    };
    if (b.whiteBishops || b.whiteQueens) {
        ray(1, 1, 0x44);
        ray(1, -1, 0x44);
        ray(-1, -1, 0x44);
        ray(-1, 1, 0x44);
    }
    if (b.whiteRooks || b.whiteQueens) {
        ray(1, 0, 0x48);
        ray(-1, 0, 0x48);
        ray(0, 1, 0x48);
        ray(0, -1, 0x48);
    }
    AddKingMoveOntoSquare(b, moves, n, target);
    return n;
}

uint8_t GenerateWhiteMovesOntoSquareCached(const TChessboard& b, TMove* moves, uint8_t target) {
    uint8_t n = 0;
    AddPawnMovesOntoSquare(b, moves, n, target);
    const int tf = FileOf(target), tr = RankOf(target);
    for (int i = 0; i < 2 && i < b.whiteKnights; ++i) {
        uint8_t s = b.whiteKnightSquares[i];
        if (s < 64 && AbsOf(FileOf(s) - tf) * AbsOf(RankOf(s) - tr) == 2) Put(moves, n, s, target, 0);
    }
    if (b.whiteQueens && ReachesAlongClearLine(b, b.whiteQueenSquare, target, true, true))
        Put(moves, n, b.whiteQueenSquare, target, 0);
    for (int i = 0; i < 2 && i < b.whiteRooks; ++i)
        if (ReachesAlongClearLine(b, b.whiteRookSquares[i], target, true, false))
            Put(moves, n, b.whiteRookSquares[i], target, 0);
    for (int i = 0; i < 2 && i < b.whiteBishops; ++i)
        if (ReachesAlongClearLine(b, b.whiteBishopSquares[i], target, false, true))
            Put(moves, n, b.whiteBishopSquares[i], target, 0);
    AddKingMoveOntoSquare(b, moves, n, target);
    return n;
}

uint8_t GenerateWhiteCapturesOntoSquare(TChessboard& b, uint8_t target, TMove* moves) {
    const int8_t file = int8_t(FileOf(target)), rank = int8_t(RankOf(target));
    const uint8_t king = b.GetWhiteKingSquare();
    // The king takes only where Black does not cover the square once the king has left.
    auto kingMayTake = [&]() {
        int df = AbsOf(b.whiteKingFile - file), dr = AbsOf(b.whiteKingRank - rank);
        if ((df > dr ? df : dr) != 1) return false;
        CTemporaryPieceRemoval lift(&b, king);
        return !IsSquareAttackedByBlack(b, file, rank);
    };
    uint8_t n = 0;
    if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker != target) {
        if (kingMayTake()) Put(moves, n, king, target, 0);
        return n;
    }
    uint8_t list[64];
    const uint8_t count = ListUnpinnedWhiteAttackersOfSquare(b, file, rank, list);
    for (int i = 0; i < count; ++i) {
        const uint8_t s = list[i] & ATTACKER_SQUARE_MASK;
        if (s == king) {
            if (kingMayTake()) Put(moves, n, king, target, 0);
            continue;
        }
        if (!IsWhiteMovePinSafe(b, s, target)) continue;
        Put(moves, n, s, target, b.squares[s] == WHITE_PAWN && target >= 56 ? KIND_KNIGHT : 0);
    }
    return n;
}
