#include "core/checkmate.h"

#include "core/evasions.h"
#include "core/make_move.h"

bool IsCheckmate(TChessboard& position) {
    if (position.IsWhiteToMove()) {
        if (position.whiteKingChecker == NO_SQUARE) return false;
        TMove moves[256];
        const uint8_t n = GenerateWhiteCheckEvasions(position, moves);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard copy = position;
            copy.parent = &position;
            TMove m = moves[i];
            if (PlayWhiteMove(copy, m) != MOVE_REFUSED) return false;
        }
        return true;
    }
    return position.blackKingChecker != NO_SQUARE && !CanBlackEscapeCheck(position);
}
