#include "core/attacking_moves.h"

#include "core/attacks.h"
#include "core/movegen.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "core/position_snapshot.h"

uint8_t GenerateWhiteMovesAttackingSquare(TChessboard& b, uint8_t target, TMove* out) {
    // Minimal form: every pseudo-legal move of each white piece (castling left out) is
    // tried on the board and kept when the moved piece then attacks the square; king steps
    // onto squares Black attacks are left out. The promotion routes of the full rule are
    // covered only by the promoted piece's own attack.
    uint8_t n = 0;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b.squares[s];
        if (!(code & COLOR_WHITE) || s == target) continue;
        TMove moves[64];
        const uint8_t count = GenerateWhitePieceMoves(b, uint8_t(s), moves);
        const bool king = code == WHITE_KING;
        for (uint8_t i = 0; i < count && n < 255; ++i) {
            const TMove m = moves[i];
            if (m.to == target) continue;
            if (king && (AbsOf(FileOf(m.to) - s % 8) > 1 ||
                         IsSquareAttackedByBlack(b, int8_t(FileOf(m.to)), int8_t(RankOf(m.to)))))
                continue;
            if (!king && !IsWhiteMovePinSafe(b, uint8_t(s), m.to)) continue;
            bool attacks;
            {
                CPositionSnapshot keep(b);
                CTemporaryMove move(&b, uint8_t(s), m.to, m.kind & MOVE_KIND_MASK);
                attacks = DoesPieceAttackSquare(b, target, m.to);
            }
            if (attacks) out[n++] = m;
        }
    }
    return n;
}
