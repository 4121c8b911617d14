#include "core/white_king_moves.h"

#include "core/movegen.h"

uint8_t GenerateWhiteKingMoves(const TChessboard& position, int8_t file, int8_t rank, TMove* moves) {
    return movegen_detail::GenerateKingMoves<true>(position, file, rank, moves);
}

uint8_t GenerateWhiteKingMovesOffBlackKingLines(const TChessboard& position, int8_t file, int8_t rank, TMove* moves) {
    int kf = position.blackKingFile, kr = position.blackKingRank;
    int lf = kf - file, lr = kr - rank;  // the line's direction from the white king
    uint8_t n = 0;
    for (int i = 0; i < 8; ++i) {
        int df = movegen_detail::KingStepFile[i], dr = movegen_detail::KingStepRank[i];
        int f = file + df, r = rank + dr;
        if (!IsOnBoard(f, r) || (position.squares[MakeSquare(f, r)] & COLOR_WHITE)) continue;
        // A step along the line (either way) keeps the line blocked.
        if (df * lr == dr * lf) continue;
        movegen_detail::WriteMove(moves, n, MakeSquare(file, rank), MakeSquare(f, r), 0);
    }
    return n;
}
