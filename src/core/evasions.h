#pragma once
// Check evasions, blockers of a square and the escape test, driven by the checker fields
// of the position (255 no check, 64 double check, else the checking piece's square).
// Nothing here allocates or locks.
#include <cstdint>

#include "core/attacks.h"
#include "core/chessboard.h"
#include "core/move.h"

// The moves that may answer a check of the white (black) king, pseudo-legal: the king's
// moves; in single check also the captures of the checker (four promotions onto the last
// rank), the interpositions from the square next to the king toward the checker, and the
// en passant capture of a checking pawn that has just made its double step (the pawn on
// the left first). Returns the count.
uint8_t GenerateWhiteCheckEvasions(const TChessboard& board, TMove* moves);
uint8_t GenerateBlackCheckEvasions(const TChessboard& board, TMove* moves);

// 1 when Black, in check, has a legal reply; 0 is mate. Cheap king steps first; stops at
// the first reply. Lifts the black king while it tests a step against a slider or a
// double check and puts it back.
uint8_t CanBlackEscapeCheck(TChessboard& board);

// A black piece other than the king that can legally move onto the empty square: the
// first in the order pawn, knights, diagonal lines (up-right, down-right, up-left,
// down-left), straight lines (down, up, left, right); its (file, rank) goes to pair.
bool FindBlackBlockerOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pair);
// Every such piece in the same order, as (file, rank) pairs; returns their number.
uint8_t ListBlackBlockersOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pairs);
// The same for White against the white king (the cached officers when the cache is valid).
uint8_t ListWhiteBlockersOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pairs);

// The largest number of pieces of one side that can reach or attack one square (two pawns,
// eight knights, eight lines): the size of the temporary pair lists.
inline constexpr int MAX_PIECES_ON_SQUARE = 18;

namespace evasions_detail {

// Calls visit(square) for each piece of the side other than the king that can move onto
// the empty square (file, rank), in the order of the interposer lists; with PinSafe only
// for pieces whose move keeps their king covered. Stops and returns true when visit
// returns true.
template <bool White, bool PinSafe, class FVisit>
bool VisitPiecesReachingSquare(const TChessboard& b, int file, int rank, FVisit&& visit) {
    uint8_t target = MakeSquare(file, rank);
    auto offer = [&](uint8_t square) {
        if constexpr (PinSafe)
            if (!IsMoveFreeOfPin<White>(b, square, target)) return false;
        return visit(square);
    };
    constexpr uint8_t pawn = White ? WHITE_PAWN : BLACK_PAWN;
    constexpr int down = White ? -8 : 8;  // where the side's pawn comes from
    if (White ? rank >= 2 : rank <= 5) {
        uint8_t below = uint8_t(target + down);
        if (b.squares[below] == pawn) {
            if (offer(below)) return true;
        } else if (rank == (White ? 3 : 4) && b.squares[below] == 0 && b.squares[below + down] == pawn) {
            if (offer(uint8_t(below + down))) return true;
        }
    }
    if (White ? b.whiteKnights : b.blackKnights) {
        if (White && b.pieceCacheValid) {
            for (int i = 0; i < b.whiteKnights && i < 2; ++i) {
                uint8_t s = b.whiteKnightSquares[i];
                if (AbsOf(FileOf(s) - file) * AbsOf(RankOf(s) - rank) == 2 && offer(s)) return true;
            }
        } else {
            constexpr uint8_t knight = White ? WHITE_KNIGHT : BLACK_KNIGHT;
            uint8_t cls = KnightJumpClass[target];
            for (int i = 0; i < KnightJumpCount[cls]; ++i) {
                uint8_t s = uint8_t(target + KnightJumpOffsets[cls][i]);
                if (b.squares[s] == knight && offer(s)) return true;
            }
        }
    }
    if (White && b.pieceCacheValid) {
        auto reaches = [&](uint8_t s, bool straight, bool diagonal) {
            int f = FileOf(s), r = RankOf(s);
            bool aligned = (straight && (f == file || r == rank)) || (diagonal && AbsOf(f - file) == AbsOf(r - rank));
            return aligned && IsPathBetweenEmpty(b.squares, f, r, file, rank);
        };
        if (b.whiteQueens >= 1 && reaches(b.whiteQueenSquare, true, true) && offer(b.whiteQueenSquare)) return true;
        for (int i = 0; i < b.whiteRooks && i < 2; ++i)
            if (reaches(b.whiteRookSquares[i], true, false) && offer(b.whiteRookSquares[i])) return true;
        for (int i = 0; i < b.whiteBishops && i < 2; ++i)
            if (reaches(b.whiteBishopSquares[i], false, true) && offer(b.whiteBishopSquares[i])) return true;
        return false;
    }
    auto scan = [&](int df, int dr, uint8_t mask) {
        uint8_t s = 0;
        return (FindFirstPieceOnRay(b.squares, file, rank, df, dr, &s) & mask) == mask && offer(s);
    };
    constexpr uint8_t diagonal = White ? 0x44 : 0x84;
    constexpr uint8_t straight = White ? 0x48 : 0x88;
    if (White ? b.whiteBishops + b.whiteQueens : b.blackBishops + b.blackQueens) {
        if (scan(1, 1, diagonal) || scan(1, -1, diagonal) || scan(-1, 1, diagonal) || scan(-1, -1, diagonal))
            return true;
    }
    if (White ? b.whiteRooks + b.whiteQueens : b.blackRooks + b.blackQueens) {
        if (scan(0, -1, straight) || scan(0, 1, straight) || scan(-1, 0, straight) || scan(1, 0, straight))
            return true;
    }
    return false;
}

template <bool White, bool PinSafe>
uint8_t ListPiecesReachingSquare(const TChessboard& b, int file, int rank, uint8_t* pairs) {
    uint8_t n = 0;
    VisitPiecesReachingSquare<White, PinSafe>(b, file, rank, [&](uint8_t s) {
        pairs[2 * n] = uint8_t(FileOf(s));
        pairs[2 * n + 1] = uint8_t(RankOf(s));
        ++n;
        return false;
    });
    return n;
}

}  // namespace evasions_detail
