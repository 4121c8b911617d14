#include "registers/global/combination_index.h"

#include <algorithm>
#include <new>

template <std::uint32_t N, std::uint32_t K, typename T, std::uint32_t Offset>
CMappingCombinationIndexIntoSet<N, K, T, Offset>::CMappingCombinationIndexIntoSet()
{
    constexpr std::size_t nPrefixEntries = kPrefixGroups * (N + 1) * (N + 1);
    constexpr std::size_t nListBytes = kCombinationCount * K;
    constexpr std::size_t nWords = nPrefixEntries + (nListBytes + sizeof(std::int64_t) - 1) / sizeof(std::int64_t);
    m_pStorage.reset(new std::int64_t[nWords]);
    std::int64_t* pPrefix = m_pStorage.get();
    T* pList = reinterpret_cast<T*>(pPrefix + nPrefixEntries);
    m_pPrefixSums = pPrefix;
    m_pCombinations = pList;

    // Prefix sums: for every a >= b, T(a, b, x) for x = 0 .. a - b + 1 (0 for x = 0).
    std::fill(pPrefix, pPrefix + nPrefixEntries, 0);
    for (std::uint32_t b = 3; b <= K; ++b) {
        for (std::uint32_t a = b; a <= N; ++a) {
            std::int64_t nSum = 0;
            for (std::uint32_t x = 1; x <= a - b + 1; ++x) {
                nSum += static_cast<std::int64_t>(CountCombinations(a - x, b - 1));
                pPrefix[PrefixSlot(b, a, x)] = nSum;
            }
        }
    }

    // The combination list in index order: step the last square up to N - 1, then carry
    // into the rightmost square that can still move and restart the later ones behind it.
    T aCurrent[K];
    for (std::uint32_t i = 0; i < K; ++i) {
        aCurrent[i] = static_cast<T>(i);
    }
    T* pOut = pList;
    for (;;) {
        std::copy(aCurrent, aCurrent + K, pOut);
        pOut += K;
        if (aCurrent[K - 1] < N - 1) {
            ++aCurrent[K - 1];
            continue;
        }
        std::int32_t i = static_cast<std::int32_t>(K) - 2;
        while (i >= 0 && aCurrent[i] >= N - K + static_cast<std::uint32_t>(i)) {
            --i;
        }
        if (i < 0) {
            break;
        }
        ++aCurrent[i];
        for (std::uint32_t j = static_cast<std::uint32_t>(i) + 1; j < K; ++j) {
            aCurrent[j] = static_cast<T>(aCurrent[j - 1] + 1);
        }
    }
}

template class CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>;
template class CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>;
template class CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>;

std::unique_ptr<CMappingCombinationIndexIntoSetBase> CreateCombinationIndex(std::uint32_t nK, bool bPawns)
{
    if (bPawns) {
        switch (nK) {
        case 2: return std::make_unique<CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>>();
        case 3: return std::make_unique<CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>>();
        case 4: return std::make_unique<CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>>();
        case 5: return std::make_unique<CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>>();
        default: return nullptr;
        }
    }
    switch (nK) {
    case 2: return std::make_unique<CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>>();
    case 3: return std::make_unique<CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>>();
    case 4: return std::make_unique<CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>>();
    case 5: return std::make_unique<CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>>();
    default: return nullptr;
    }
}
