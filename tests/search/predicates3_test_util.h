#pragma once
// Shared pieces of the move-list and heuristic-predicate tests: membership in a move list
// and the white-in-check test.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/position_corpus.h"
#include "search/predicate_test_util.h"

namespace predicates3_test {

inline bool Contains(const std::vector<TMove>& moves, TMove m) {
    return std::find(moves.begin(), moves.end(), m) != moves.end();
}

inline bool IsWhiteInCheck(const TChessboard& b) { return b.whiteKingChecker != NO_SQUARE; }

}  // namespace predicates3_test
