#include "core/pawn_evasions.h"

#include "core/movegen.h"
#include "core/lines.h"

using movegen_detail::WriteMove;
using movegen_detail::WritePromotions;

uint8_t GenerateWhitePawnCheckEvasions(const TChessboard& position, int8_t file, int8_t rank, TMove* moves) {
    const TChessboard& b = position;
    uint8_t checker = b.whiteKingChecker;
    if (checker == MANY_CHECKERS || checker == NO_SQUARE) return 0;
    uint8_t from = MakeSquare(file, rank);
    uint8_t n = 0;
    int cf = FileOf(checker), cr = RankOf(checker);

    // Capture of the checker.
    if (cr == rank + 1 && AbsOf(cf - file) == 1 && IsWhiteMovePinSafe(b, from, checker)) {
        if (cr == 7)
            WritePromotions(moves, n, from, checker);
        else
            WriteMove(moves, n, from, checker, 0);
    }

    // Interposition against a slider off the king's file.
    uint8_t ahead = uint8_t(from + 8);
    int kf = b.whiteKingFile, kr = b.whiteKingRank;
    if ((b.squares[checker] & (KIND_BISHOP | KIND_ROOK)) && cf != kf && b.squares[ahead] == 0 &&
        IsWhiteMovePinSafe(b, from, ahead) && (cf == kf || cr == kr || AbsOf(cf - kf) == AbsOf(cr - kr))) {
        int df = SignOf(kf - cf), dr = SignOf(kr - cr);
        for (int f = cf + df, r = cr + dr; f != kf || r != kr; f += df, r += dr) {
            if (f != file) continue;
            uint8_t square = MakeSquare(f, r);
            if (square == ahead) {
                if (rank == 6)
                    WritePromotions(moves, n, from, ahead);
                else
                    WriteMove(moves, n, from, ahead, 0);
            } else if (rank == 1 && r == 3 && b.squares[square] == 0) {
                WriteMove(moves, n, from, square, 0);
            }
            break;
        }
    }

    // En passant of a checking pawn that has just made its double step.
    if (rank == 4 && cr == 4 && AbsOf(cf - file) == 1 && b.squares[checker] == BLACK_PAWN &&
        b.lastMove.to == checker && b.lastMove.from == uint8_t(checker + 16)) {
        TChessboard lifted = b;
        lifted.squares[checker] = 0;
        uint8_t to = uint8_t(checker + 8);
        if (IsWhiteMovePinSafe(lifted, from, to)) WriteMove(moves, n, from, to, 0);
    }
    return n;
}
