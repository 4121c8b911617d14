#include "search/attacker_list_filters.h"

void KeepOnlyWhiteRookSquares(const TChessboard& position, uint8_t* list, uint8_t* pCount) {
    uint8_t kept = 0;
    for (int i = 0; i < *pCount; ++i)
        if (position.squares[list[i] & 0x3F] == WHITE_ROOK) list[kept++] = list[i];
    *pCount = kept;
}
