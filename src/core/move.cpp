#include "core/move.h"

TLiveSolutionsPool LiveSolutionsPool;

int CompareMoveScoreUnsigned(const void* a, const void* b) {
    return int(static_cast<const TMove*>(a)->score) - int(static_cast<const TMove*>(b)->score);
}

int CompareMoveScoreSigned(const void* a, const void* b) {
    return int(int8_t(static_cast<const TMove*>(a)->score)) -
           int(int8_t(static_cast<const TMove*>(b)->score));
}

bool TMoveList::Append(TMove move) {
    // Only one writer at a time, so the reserved count cannot move under us.
    uint8_t index = reservedCount.load(std::memory_order_relaxed);
    if (index >= CAPACITY) return false;
    index = reservedCount.fetch_add(1, std::memory_order_seq_cst);
    moves[index] = move;
    // Publishing after the store lets readers that see the new count see the move.
    publishedCount.fetch_add(1, std::memory_order_seq_cst);
    return true;
}

bool TMoveList::Contains(TMove move) const {
    uint32_t count = GetPublishedCount();
    for (uint32_t i = 0; i < count; ++i)
        if (moves[i] == move) return true;
    return false;
}

TMoveList* TLiveSolutionsPool::Claim() {
    if (m_nInUse.load() >= SLOTS) return nullptr;
    for (TMoveList& slot : m_aSlots) {
        uint8_t expected = 0;
        if (slot.inUse.compare_exchange_strong(expected, 1)) {
            slot.reservedCount.store(0);
            slot.publishedCount.store(0);
            m_nInUse.fetch_add(1);
            return &slot;
        }
    }
    return nullptr;
}

void TLiveSolutionsPool::Release(TMoveList* pList) {
    if (!pList) return;
    if (pList->inUse.exchange(0) != 0) m_nInUse.fetch_sub(1);
}

void CMoveVector::AddMove(TMove move) {
    if (m_bUnique && Contains(move)) return;
    m_vMoves.push_back(move);
}

bool CMoveVector::Contains(uint8_t from, uint8_t to, uint8_t kind) const {
    for (const TMove& m : m_vMoves)
        if (m.from == from && m.to == to && ((m.kind ^ kind) & MOVE_KIND_MASK) == 0) return true;
    return false;
}

void AddMoveRecordUnique(CMoveRecordVector& vector, const TMoveRecord& record) {
    if (vector.m_bUnique)
        for (const TMoveRecord& r : vector.m_vRecords)
            if (r.move == record.move) return;
    vector.m_vRecords.push_back(record);
}

namespace {

// The two square sets differ only in their capacity.
template <class TSet>
bool IsSquareInSet(const TSet& set, uint8_t square) {
    for (uint8_t i = 0; i < set.m_nCount; ++i)
        if (set.m_aSquares[i] == square) return true;
    return false;
}

template <class TSet>
uint8_t* InsertSquareIntoSet(TSet& set, uint8_t square) {
    for (uint8_t i = 0; i < set.m_nCount; ++i)
        if (set.m_aSquares[i] == square) return &set.m_aSquares[i];
    if (set.m_nCount >= TSet::CAPACITY) return nullptr;
    set.m_aSquares[set.m_nCount] = square;
    return &set.m_aSquares[set.m_nCount++];
}

}  // namespace

bool CSmallSquareSet::Contains(uint8_t square) const { return IsSquareInSet(*this, square); }

uint8_t* CSmallSquareSet::Insert(uint8_t square) { return InsertSquareIntoSet(*this, square); }

bool CSmallSquareSet::Merge(const CSmallSquareSet& other) {
    if (this == &other) return true;
    if (m_nCount == 0) {
        *this = other;
        return true;
    }
    bool bAllFit = true;
    for (uint8_t i = 0; i < other.m_nCount; ++i)
        if (!Insert(other.m_aSquares[i])) bAllFit = false;
    return bAllFit;
}

bool CSmallSquareSet::operator==(const CSmallSquareSet& other) const {
    if (m_nCount != other.m_nCount) return false;
    for (uint8_t i = 0; i < m_nCount; ++i)
        if (!other.Contains(m_aSquares[i])) return false;
    return true;
}

bool CSquareSet::Contains(uint8_t square) const { return IsSquareInSet(*this, square); }

uint8_t* CSquareSet::Insert(uint8_t square) { return InsertSquareIntoSet(*this, square); }

