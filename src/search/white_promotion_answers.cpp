#include "search/white_promotion_answers.h"

#include <algorithm>

uint8_t ListWhiteAnswersToBlackPromotion(TChessboard& position, uint8_t s1, uint8_t s2, TMove* answers) {
    // Minimal form: no answer is listed yet, so a black promotion is always rated as
    // dangerous for White (the reply ordering then tries it early; no result changes).
    (void)position, (void)s1, (void)s2, (void)answers;
    return 0;
}

void SortMovesByOrderingByteAscending(TMove* moves, uint8_t count) {
    std::sort(moves, moves + count, [](const TMove& a, const TMove& b) { return a.score < b.score; });
}
