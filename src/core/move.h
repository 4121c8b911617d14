#pragma once
// Moves, the shared list of key moves, growable move arrays and small square sets.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// The low five bits of TMove::kind hold the kind a pawn promotes to; bits 5-7 are
// marks that search code sets on list entries and never part of a move's identity.
inline constexpr uint8_t MOVE_KIND_MASK = 0x1F;

// One move in four bytes. Castling is the king's move of two files, a pass has
// from == to (the passing king's square). `score` orders move lists; making a move
// sets it to 1 for an en passant capture and 0 otherwise.
struct TMove {
    uint8_t from;
    uint8_t to;
    uint8_t kind;
    uint8_t score;

    // Same from, to and promotion kind; score and mark bits do not count.
    bool operator==(const TMove& other) const {
        return from == other.from && to == other.to &&
               ((kind ^ other.kind) & MOVE_KIND_MASK) == 0;
    }

    // The move as one 32-bit word (from in the low byte), the form lists and files use.
    uint32_t AsUint32() const {
        uint32_t n;
        std::memcpy(&n, this, 4);
        return n;
    }
    static TMove FromUint32(uint32_t n) {
        TMove m;
        std::memcpy(&m, &n, 4);
        return m;
    }
};
static_assert(sizeof(TMove) == 4);
static_assert(std::is_trivially_copyable_v<TMove>);

// qsort comparators: ascending by score read as unsigned (0..255) or signed (-128..127).
int CompareMoveScoreUnsigned(const void* a, const void* b);
int CompareMoveScoreSigned(const void* a, const void* b);

// The key moves found for a problem being solved. One writer at a time appends (under
// the problem's solution-list lock); any number of threads read without a lock up to
// the published count.
struct TMoveList {
    static constexpr uint32_t CAPACITY = 255;

    std::atomic<uint8_t> reservedCount{0};   // entries claimed by the writer
    std::atomic<uint8_t> publishedCount{0};  // entries readers may look at
    std::atomic<uint8_t> inUse{0};           // 1 while a problem owns the slot
    uint8_t spare = 0;
    TMove moves[CAPACITY];

    // Reserve, store, publish. False (nothing stored) when the list is full.
    bool Append(TMove move);
    // True when one of the published entries equals the move.
    bool Contains(TMove move) const;
    // The number of entries a reader may look at now.
    uint32_t GetPublishedCount() const { return publishedCount.load(std::memory_order_acquire); }
};
static_assert(sizeof(TMoveList) == 1024);

// The process-wide pool of four key-move lists. A problem that starts solving claims one
// and releases it at the end; when all four are taken it runs without one.
struct TLiveSolutionsPool {
    static constexpr uint32_t SLOTS = 4;

    TMoveList m_aSlots[SLOTS];
    std::atomic<uint64_t> m_nInUse{0};

    // The claimed list with both counts zeroed, or null when none is free.
    TMoveList* Claim();
    // Gives a claimed list back; null is ignored.
    void Release(TMoveList* pList);
};
extern TLiveSolutionsPool LiveSolutionsPool;

// A growable array of moves; with the unique flag an equal move is not added twice.
class CMoveVector {
public:
    std::vector<TMove> m_vMoves;
    bool m_bUnique = false;

    void AddMove(TMove move);
    bool Contains(uint8_t from, uint8_t to, uint8_t kind) const;
    bool Contains(TMove move) const { return Contains(move.from, move.to, move.kind); }
    // Empties the array and clears the unique flag.
    void Clear() {
        m_vMoves.clear();
        m_bUnique = false;
    }
    size_t size() const { return m_vMoves.size(); }
    bool empty() const { return m_vMoves.empty(); }
    TMove& operator[](size_t i) { return m_vMoves[i]; }
    const TMove& operator[](size_t i) const { return m_vMoves[i]; }
    auto begin() { return m_vMoves.begin(); }
    auto end() { return m_vMoves.end(); }
    auto begin() const { return m_vMoves.begin(); }
    auto end() const { return m_vMoves.end(); }
};

// A move with its text (long notation, or a comment as the owner fills it).
struct TMoveRecord {
    TMove move;
    std::string text;

    const char* GetText() const { return text.c_str(); }
};

class CMoveRecordVector {
public:
    std::vector<TMoveRecord> m_vRecords;
    bool m_bUnique = false;
};

// Appends a copy of the record unless the vector is unique and holds an equal move.
void AddMoveRecordUnique(CMoveRecordVector& vector, const TMoveRecord& record);

// Up to 23 squares in insertion order. A full set refuses further squares: Insert and
// Merge report that by their result.
struct CSmallSquareSet {
    static constexpr uint8_t CAPACITY = 23;

    uint8_t m_aSquares[CAPACITY];
    uint8_t m_nCount = 0;

    void Clear() { m_nCount = 0; }
    bool Contains(uint8_t square) const;
    // The entry that holds the square, appended when absent; null when the set is full.
    uint8_t* Insert(uint8_t square);
    // Copies the other set when this one is empty, else appends its absent squares in
    // its order. False when a square did not fit.
    bool Merge(const CSmallSquareSet& other);
    // Same count and every square of this set in the other; order does not count.
    bool operator==(const CSmallSquareSet& other) const;
};
static_assert(sizeof(CSmallSquareSet) == 24);
static_assert(std::is_trivially_copyable_v<CSmallSquareSet>);

// Up to 64 squares in insertion order.
struct CSquareSet {
    static constexpr uint8_t CAPACITY = 64;

    uint8_t m_aSquares[CAPACITY];
    uint8_t m_nCount = 0;

    void Clear() { m_nCount = 0; }
    bool Contains(uint8_t square) const;
    // The entry that holds the square, appended when absent; null when the set is full.
    uint8_t* Insert(uint8_t square);
};
static_assert(std::is_trivially_copyable_v<CSquareSet>);

// Register keys: 64 bytes read as eight little-endian 64-bit words, compared word by
// word from the first as signed values. Negative, zero or positive like memcmp.
inline constexpr size_t REGISTER_KEY_BYTES = 64;

// One little-endian 64-bit word of a key, whatever the host. Inline: the register compares
// keys in every probe of a heavy bucket.
inline int64_t LoadRegisterKeyWord(const unsigned char* p) {
    uint64_t n;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&n, p, 8);
    } else {
        n = 0;
        for (int i = 7; i >= 0; --i) n = (n << 8) | p[i];
    }
    return int64_t(n);
}

inline int CompareRegisterKeys(const void* pKeyA, const void* pKeyB) {
    const auto* a = static_cast<const unsigned char*>(pKeyA);
    const auto* b = static_cast<const unsigned char*>(pKeyB);
    for (size_t w = 0; w < REGISTER_KEY_BYTES; w += 8) {
        int64_t x = LoadRegisterKeyWord(a + w), y = LoadRegisterKeyWord(b + w);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Over a run of register items sorted by their keys (each item starts with its 64-byte
// key), the first item whose key is not less than the given key, or `last`.
template <class TItem>
TItem* LowerBoundRegisterItem(TItem* first, TItem* last, const void* pKey) {
    static_assert(sizeof(TItem) >= REGISTER_KEY_BYTES);
    static_assert(std::is_trivially_copyable_v<TItem>);
    std::ptrdiff_t count = last - first;
    while (count > 0) {
        std::ptrdiff_t half = count / 2;
        TItem* middle = first + half;
        if (CompareRegisterKeys(middle, pKey) < 0) {
            first = middle + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}
