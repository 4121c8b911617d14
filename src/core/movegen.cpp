#include "core/movegen.h"

#include "core/fen.h"
#include "core/interposers.h"
#include "core/pawn_evasions.h"
#include "core/white_king_moves.h"

using movegen_detail::WriteMove;
using movegen_detail::WritePromotions;

namespace {

template <bool White, bool Straight>
uint8_t GenerateSliderMoves(const TChessboard& b, uint8_t square, TMove* moves) {
    static constexpr int8_t straightFile[4] = {0, 0, 1, -1};  // up, down, right, left
    static constexpr int8_t straightRank[4] = {1, -1, 0, 0};
    static constexpr int8_t diagonalFile[4] = {1, -1, 1, -1};  // up-right, up-left, down-right, down-left
    static constexpr int8_t diagonalRank[4] = {1, 1, -1, -1};
    constexpr uint8_t own = White ? COLOR_WHITE : COLOR_BLACK;
    int file = FileOf(square), rank = RankOf(square);
    uint8_t n = 0;
    for (int d = 0; d < 4; ++d) {
        int df = Straight ? straightFile[d] : diagonalFile[d];
        int dr = Straight ? straightRank[d] : diagonalRank[d];
        for (int f = file + df, r = rank + dr; IsOnBoard(f, r); f += df, r += dr) {
            uint8_t to = MakeSquare(f, r);
            uint8_t code = b.squares[to];
            if (code & own) break;
            WriteMove(moves, n, square, to, 0);
            if (code) break;
        }
    }
    return n;
}

// The steps of a king or knight from (file, rank) by the eight (file, rank) offsets, in
// their order, onto squares on the board without a piece of the mover's side.
template <bool White>
void AppendSteps(const TChessboard& b, int file, int rank, const int8_t* stepFile, const int8_t* stepRank,
                 TMove* moves, uint8_t& n) {
    constexpr uint8_t own = White ? COLOR_WHITE : COLOR_BLACK;
    uint8_t from = MakeSquare(file, rank);
    for (int i = 0; i < 8; ++i) {
        int f = file + stepFile[i], r = rank + stepRank[i];
        if (!IsOnBoard(f, r)) continue;
        uint8_t to = MakeSquare(f, r);
        if (b.squares[to] & own) continue;
        WriteMove(moves, n, from, to, 0);
    }
}

template <bool White>
uint8_t GenerateKnightMoves(const TChessboard& b, int file, int rank, TMove* moves) {
    static constexpr int8_t stepFile[8] = {-1, -1, -2, -2, 1, 1, 2, 2};
    static constexpr int8_t stepRank[8] = {-2, 2, -1, 1, -2, 2, -1, 1};
    uint8_t n = 0;
    AppendSteps<White>(b, file, rank, stepFile, stepRank, moves, n);
    return n;
}

// Pawn moves of either side. OffKingLines: the white pawn stands between a white slider
// and the black king; pushes along the king's file and captures along its diagonal are
// left out.
template <bool White, bool OffKingLines>
uint8_t GeneratePawnMovesT(const TChessboard& b, int file, int rank, TMove* moves) {
    constexpr int up = White ? 8 : -8;
    constexpr int promotionFromRank = White ? 6 : 1;
    constexpr int doubleStepRank = White ? 1 : 6;
    constexpr int enPassantRank = White ? 4 : 3;
    constexpr uint8_t enemy = White ? COLOR_BLACK : COLOR_WHITE;
    constexpr uint8_t enemyPawn = White ? BLACK_PAWN : WHITE_PAWN;
    uint8_t from = MakeSquare(file, rank);
    uint8_t n = 0;
    bool pushAllowed = true, diagonalFilter = false;
    if constexpr (OffKingLines) {
        pushAllowed = file != b.blackKingFile;
        diagonalFilter = file != b.blackKingFile && rank != b.blackKingRank;
    }
    auto skipTarget = [&](uint8_t to) {
        return diagonalFilter && AbsOf(FileOf(to) - b.blackKingFile) == AbsOf(RankOf(to) - b.blackKingRank);
    };
    uint8_t ahead = uint8_t(from + up);
    if (pushAllowed && b.squares[ahead] == 0) {
        if (rank == promotionFromRank) {
            WritePromotions(moves, n, from, ahead);
        } else {
            WriteMove(moves, n, from, ahead, 0);
            if (rank == doubleStepRank && b.squares[ahead + up] == 0) WriteMove(moves, n, from, uint8_t(ahead + up), 0);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        int f = file + side;
        if (f < 0 || f > 7) continue;
        uint8_t to = uint8_t(ahead + side);
        if ((b.squares[to] & enemy) && !skipTarget(to)) {
            if (rank == promotionFromRank)
                WritePromotions(moves, n, from, to);
            else
                WriteMove(moves, n, from, to, 0);
        }
        if (rank == enPassantRank) {
            uint8_t beside = uint8_t(from + side);
            if (b.squares[beside] == enemyPawn && b.parent && b.lastMove.to == beside &&
                b.lastMove.from == uint8_t(beside + 2 * up) && !skipTarget(to))
                WriteMove(moves, n, from, to, 0);
        }
    }
    return n;
}

}  // namespace

namespace movegen_detail {

template <bool White>
uint8_t GenerateKingMoves(const TChessboard& b, int8_t file, int8_t rank, TMove* moves) {
    uint8_t from = MakeSquare(file, rank);
    uint8_t n = 0;
    AppendSteps<White>(b, file, rank, KingStepFile, KingStepRank, moves, n);
    constexpr uint8_t kingSquare = White ? 4 : 60;
    constexpr uint8_t rookCode = White ? WHITE_ROOK : BLACK_ROOK;
    uint8_t checker = White ? b.whiteKingChecker : b.blackKingChecker;
    if (from != kingSquare || checker != NO_SQUARE) return n;
    bool shortPossible = b.squares[kingSquare + 3] == rookCode && b.squares[kingSquare + 1] == 0 &&
                         b.squares[kingSquare + 2] == 0;
    bool longPossible = b.squares[kingSquare - 4] == rookCode && b.squares[kingSquare - 1] == 0 &&
                        b.squares[kingSquare - 2] == 0 && b.squares[kingSquare - 3] == 0;
    if (!shortPossible && !longPossible) return n;
    TCastlingRights rights = GetCastlingAvailability(b);
    auto attacked = [&](uint8_t square) {
        return White ? IsSquareAttackedByBlack(b, int8_t(FileOf(square)), int8_t(RankOf(square)))
                     : IsSquareAttackedByWhite(b, int8_t(FileOf(square)), int8_t(RankOf(square)));
    };
    if (shortPossible && (White ? rights.whiteShort : rights.blackShort) && !attacked(kingSquare + 1) &&
        !attacked(kingSquare + 2))
        WriteMove(moves, n, from, uint8_t(kingSquare + 2), 0);
    if (longPossible && (White ? rights.whiteLong : rights.blackLong) && !attacked(kingSquare - 1) &&
        !attacked(kingSquare - 2))
        WriteMove(moves, n, from, uint8_t(kingSquare - 2), 0);
    return n;
}

template uint8_t GenerateKingMoves<true>(const TChessboard&, int8_t, int8_t, TMove*);
template uint8_t GenerateKingMoves<false>(const TChessboard&, int8_t, int8_t, TMove*);

}  // namespace movegen_detail

uint8_t GenerateWhitePawnMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves) {
    if (board.whiteKingChecker != NO_SQUARE) return GenerateWhitePawnCheckEvasions(board, file, rank, moves);
    return GeneratePawnMovesT<true, false>(board, file, rank, moves);
}

uint8_t GenerateBlackPawnMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves) {
    return GeneratePawnMovesT<false, false>(board, file, rank, moves);
}

uint8_t GenerateWhitePawnMovesOffBlackKingLines(const TChessboard& board, int8_t file, int8_t rank, TMove* moves) {
    if (board.whiteKingChecker != NO_SQUARE) return GenerateWhitePawnCheckEvasions(board, file, rank, moves);
    return GeneratePawnMovesT<true, true>(board, file, rank, moves);
}

uint8_t GenerateWhiteStraightSliderMoves(const TChessboard& board, uint8_t square, TMove* moves) {
    return GenerateSliderMoves<true, true>(board, square, moves);
}

uint8_t GenerateBlackStraightSliderMoves(const TChessboard& board, uint8_t square, TMove* moves) {
    return GenerateSliderMoves<false, true>(board, square, moves);
}

uint8_t GenerateWhiteDiagonalSliderMoves(const TChessboard& board, uint8_t square, TMove* moves) {
    return GenerateSliderMoves<true, false>(board, square, moves);
}

uint8_t GenerateBlackDiagonalSliderMoves(const TChessboard& board, uint8_t square, TMove* moves) {
    return GenerateSliderMoves<false, false>(board, square, moves);
}

uint8_t GenerateWhiteKnightMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves) {
    return GenerateKnightMoves<true>(board, file, rank, moves);
}

uint8_t GenerateBlackKnightMoves(const TChessboard& board, int8_t file, int8_t rank, TMove* moves) {
    return GenerateKnightMoves<false>(board, file, rank, moves);
}

uint8_t GenerateWhitePieceMoves(const TChessboard& board, uint8_t square, TMove* moves) {
    int8_t file = int8_t(FileOf(square)), rank = int8_t(RankOf(square));
    switch (board.squares[square]) {
        case WHITE_KING: return GenerateWhiteKingMoves(board, file, rank, moves);
        case WHITE_PAWN: return GenerateWhitePawnMoves(board, file, rank, moves);
        case WHITE_BISHOP: return GenerateWhiteDiagonalSliderMoves(board, square, moves);
        case WHITE_ROOK: return GenerateWhiteStraightSliderMoves(board, square, moves);
        case WHITE_QUEEN: {
            uint8_t n = GenerateWhiteStraightSliderMoves(board, square, moves);
            return uint8_t(n + GenerateWhiteDiagonalSliderMoves(board, square, moves + n));
        }
        case WHITE_KNIGHT: return GenerateWhiteKnightMoves(board, file, rank, moves);
        default: return 0;
    }
}

uint8_t GenerateBlackPieceMoves(const TChessboard& board, uint8_t square, TMove* moves) {
    int8_t file = int8_t(FileOf(square)), rank = int8_t(RankOf(square));
    switch (board.squares[square]) {
        case BLACK_KING: return GenerateBlackKingMoves(board, file, rank, moves);
        // A pawn barred from advancing still captures: its pushes are refused when made.
        case BLACK_PAWN:
        case MARKED_BLACK_PAWN: return GenerateBlackPawnMoves(board, file, rank, moves);
        case BLACK_BISHOP: return GenerateBlackDiagonalSliderMoves(board, square, moves);
        case BLACK_ROOK: return GenerateBlackStraightSliderMoves(board, square, moves);
        case BLACK_QUEEN: {
            uint8_t n = GenerateBlackStraightSliderMoves(board, square, moves);
            return uint8_t(n + GenerateBlackDiagonalSliderMoves(board, square, moves + n));
        }
        case BLACK_KNIGHT: return GenerateBlackKnightMoves(board, file, rank, moves);
        default: return 0;
    }
}
