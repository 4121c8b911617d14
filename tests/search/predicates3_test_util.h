#pragma once
// Shared pieces of the move-list and heuristic-predicate tests: a corpus position copied
// into a board that owns a search context (the parent links stay those of the corpus), and
// membership in the legal moves of our own generator.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/position_corpus.h"
#include "search/predicate_test_util.h"

namespace predicates3_test {

// One context-owning board reused for every corpus position of a test.
class CContextBoard {
public:
    CContextBoard() : m_Owner(TChessboard()) {}
    TChessboard& Load(const TChessboard& b) {
        TSearchContext* context = (*m_Owner).context;
        TChessboard* parent = b.parent;
        *m_Owner = b;
        (*m_Owner).context = context;
        (*m_Owner).parent = parent;
        context->m_SearchData.m_pRootPos = m_Owner.m_pBoard;
        return *m_Owner;
    }

private:
    predicates_test::TWithContext m_Owner;
};

inline bool Contains(const std::vector<TMove>& moves, TMove m) {
    return std::find(moves.begin(), moves.end(), m) != moves.end();
}

inline bool IsWhiteInCheck(const TChessboard& b) { return b.whiteKingChecker != NO_SQUARE; }

}  // namespace predicates3_test
