// Numbering of the unordered placements of K equal men on N squares.
//
// A group of K equal men (two white rooks, three black pawns, ...) needs only one
// table entry per set of K squares, not one per ordered K-tuple. The mapping below
// numbers those sets densely, 0 .. C(N, K) - 1, in lexicographic order of their
// ascending square lists. The numbering is part of the data files of the endgame
// tables and must never change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Binomial coefficient C(n, k) for n <= 64 and k <= 5, exact in 64 bits; 0 when n < k.
constexpr std::uint64_t CountCombinations(std::uint32_t n, std::uint32_t k)
{
    if (k > n) {
        return 0;
    }
    std::uint64_t nResult = 1;
    for (std::uint32_t i = 1; i <= k; ++i) {
        nResult = nResult * (n - k + i) / i;  // exact: a product of i consecutive numbers is divisible by i!
    }
    return nResult;
}

// Common interface of all instances: the register keeps one per group of equal men.
class CMappingCombinationIndexIntoSetBase {
public:
    virtual ~CMappingCombinationIndexIntoSetBase() = default;

    // C(N, K).
    virtual std::uint64_t GetCombinationCount() const = 0;
    // The K squares of the set numbered nIndex, ascending, relative to the lowest square
    // (for pawns add 8 to get board squares). nIndex must be below C(N, K); not checked.
    virtual const unsigned char* IndexToSquares(std::uint64_t nIndex) const = 0;
    // The number of the set of K board squares (pawns: 8 .. 55) given in strictly
    // ascending order. Reads exactly K bytes; nothing is checked.
    virtual std::uint64_t SquaresToIndex(const unsigned char* pSquares) const = 0;
};

// N squares starting at board square Offset, K men (2 .. 5), square bytes of type T.
template <std::uint32_t N, std::uint32_t K, typename T, std::uint32_t Offset>
class CMappingCombinationIndexIntoSet final : public CMappingCombinationIndexIntoSetBase {
    static_assert(K >= 2 && K <= 5 && N <= 64 && N >= K && Offset + N <= 64);
    static_assert(sizeof(T) == 1);

public:
    static constexpr std::uint64_t kCombinationCount = CountCombinations(N, K);

    // Builds both tables; throws std::bad_alloc when the memory is not there.
    CMappingCombinationIndexIntoSet();

    std::uint64_t GetCombinationCount() const override { return kCombinationCount; }

    const unsigned char* IndexToSquares(std::uint64_t nIndex) const override
    {
        return reinterpret_cast<const unsigned char*>(m_pCombinations + nIndex * K);
    }

    std::uint64_t SquaresToIndex(const unsigned char* pSquares) const override
    {
        // Sets whose lowest square lies below the first square come first; then, within
        // the remaining squares, the same question for the next man. The last two men
        // are counted by a closed formula.
        std::uint64_t nAccumulated = 0;
        std::int64_t nAvailable = N;       // squares still available
        std::uint32_t nLowest = Offset;    // lowest available board square
        for (std::uint32_t i = 0; i + 2 < K; ++i) {
            const std::uint32_t nSkipped = pSquares[i] - nLowest;
            nAccumulated += static_cast<std::uint64_t>(
                m_pPrefixSums[PrefixSlot(K - i, static_cast<std::uint32_t>(nAvailable), nSkipped)]);
            nAvailable -= nSkipped + 1;
            nLowest = pSquares[i] + 1u;
        }
        const std::int64_t x = pSquares[K - 2] - static_cast<std::int64_t>(nLowest);
        const std::int64_t y = pSquares[K - 1] - static_cast<std::int64_t>(nLowest);
        return nAccumulated + static_cast<std::uint64_t>(x * (2 * nAvailable - x - 1) / 2 + (y - x - 1));
    }

private:
    // Prefix sums T(a, b, x) = C(a-1, b-1) + ... + C(a-x, b-1), kept only for the group
    // sizes b = 3 .. K that the lookups reach (b = 2 is the closed formula).
    static constexpr std::size_t kPrefixGroups = K > 2 ? K - 2 : 0;
    static constexpr std::size_t PrefixSlot(std::uint32_t b, std::uint32_t a, std::uint32_t x)
    {
        return ((static_cast<std::size_t>(b) - 3) * (N + 1) + a) * (N + 1) + x;
    }

    std::unique_ptr<std::int64_t[]> m_pStorage;  // prefix sums, then the combination list
    const std::int64_t* m_pPrefixSums = nullptr;
    const T* m_pCombinations = nullptr;
};

// The instances the registers use (pieces on 64 squares, pawns on the 48 squares of
// ranks 2 to 7) are compiled once, in combination_index.cpp.
extern template class CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>;
extern template class CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>;
extern template class CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>;
extern template class CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>;
extern template class CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>;

// A new instance for K equal men (2 .. 5): on the 48 pawn squares when bPawns, else on
// all 64 squares. Null for another K. Throws std::bad_alloc when memory runs out.
std::unique_ptr<CMappingCombinationIndexIntoSetBase> CreateCombinationIndex(std::uint32_t nK, bool bPawns);
