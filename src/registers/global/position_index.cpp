// The index of a placement in the table of its position type, and back.
//
// The index is a mixed-radix number, most significant digit first: one digit per letter
// of the type name (the man's square, a pawn's square minus 8, or in combination mode the
// number of the square set of a run of equal men), the black king's square, and the white
// king's place after the board has been reflected into a canonical half (with pawns:
// files a-d, 32 places) or into the triangle a1-d1-d4 (without pawns, 10 places).
// These routines run for every probe of the tables from every search thread: they
// allocate nothing and take no lock.

#include "registers/global/global_register.h"

#include <algorithm>

namespace {

// Place of the white king in the triangle a1-d1-d4; 255 outside it.
constexpr std::array<std::uint8_t, 64> kTrianglePlace = [] {
    std::array<std::uint8_t, 64> a{};
    a.fill(255);
    const std::uint8_t aSquares[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
    for (std::uint8_t i = 0; i < 10; ++i) {
        a[aSquares[i]] = i;
    }
    return a;
}();
constexpr std::uint8_t kTriangleSquares[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};

// Symmetry steps, applied in this order: mirror the file, mirror the rank, swap file and rank.
constexpr unsigned kMirrorFile = 1, kMirrorRank = 2, kTranspose = 4;

inline std::uint8_t TransformSquare(std::uint8_t s, unsigned nSteps)
{
    if (nSteps & kMirrorFile) {
        s ^= 7;
    }
    if (nSteps & kMirrorRank) {
        s ^= 56;
    }
    if (nSteps & kTranspose) {
        s = static_cast<std::uint8_t>(((s & 7) << 3) | (s >> 3));
    }
    return s;
}

// Insertion sort of a run's few squares.
inline void SortSquares(std::uint8_t* p, std::size_t n)
{
    for (std::size_t i = 1; i < n; ++i) {
        const std::uint8_t v = p[i];
        std::size_t j = i;
        for (; j > 0 && p[j - 1] > v; --j) {
            p[j] = p[j - 1];
        }
        p[j] = v;
    }
}

}  // namespace

template <int P>
std::uint64_t TGlobalRegister::ComputeIndexOfSquares(const std::uint8_t* pSquares, std::uint8_t nWhiteKing,
                                                     std::uint8_t nBlackKing) const
{
    const std::size_t nLetters = m_nLetters;
    if (nLetters != m_sTypeName.size() || nWhiteKing >= 64 || nBlackKing >= 64) {
        return kNoPositionIndex;
    }
    // One square per letter: equal letters take their men in square order.
    std::uint8_t aSquares[kMaxLetters];
    std::uint8_t aTaken[kMaxLetters] = {};
    for (std::size_t i = 0; i < nLetters; ++i) {
        aSquares[i] = 255;
    }
    for (std::uint8_t s = 0; s < 64; ++s) {
        const std::uint8_t i = m_aFirstLetterOfCode[pSquares[s]];
        if (i != 255 && aTaken[i] < m_aEqualLetters[i]) {
            aSquares[i + aTaken[i]++] = s;
        }
    }
    for (std::size_t i = 0; i < nLetters; ++i) {
        if (aSquares[i] == 255) {
            return kNoPositionIndex;  // a man of the type is missing: no element
        }
    }

    // Reflect the board so that the white king stands in the canonical part.
    unsigned nSteps = 0;
    std::uint8_t nFile = nWhiteKing & 7, nRank = nWhiteKing >> 3;
    if (nFile >= 4) {
        nSteps |= kMirrorFile;
        nFile = 7 - nFile;
    }
    if constexpr (P == 0) {
        if (nRank >= 4) {
            nSteps |= kMirrorRank;
            nRank = 7 - nRank;
        }
        if (nRank > nFile) {
            nSteps |= kTranspose;
        }
    }
    if (nSteps != 0) {
        nWhiteKing = TransformSquare(nWhiteKing, nSteps);
        nBlackKing = TransformSquare(nBlackKing, nSteps);
        for (std::size_t i = 0; i < nLetters; ++i) {
            aSquares[i] = TransformSquare(aSquares[i], nSteps);
        }
        if (m_bCombinationMode) {
            for (std::size_t i = 0; i < nLetters; ++i) {
                if (HasRunAt(i)) {
                    SortSquares(aSquares + i, m_vRunLengths[i]);
                }
            }
        }
    }
    const std::uint64_t nWhiteKingCode = P ? (nWhiteKing & 7) + 4u * (nWhiteKing >> 3) : kTrianglePlace[nWhiteKing];

    // The men's number, first letter most significant.
    std::uint64_t nMen = 0;
    for (std::size_t i = 0; i < nLetters;) {
        if (HasRunAt(i)) {
            const std::uint32_t nRunLength = m_vRunLengths[i];
            const std::uint32_t nLowest = m_aPawnFlags[i] ? 8 : 0;
            const std::uint32_t nSpan = m_aPawnFlags[i] ? 48 : 64;
            for (std::uint32_t j = 0; j < nRunLength; ++j) {
                if (static_cast<std::uint32_t>(aSquares[i + j] - nLowest) >= nSpan) {
                    return kNoPositionIndex;  // a pawn on rank 1 or 8 has no element
                }
            }
            nMen = nMen * m_vRunCounts[i] + m_vRunIndexes[i]->SquaresToIndex(aSquares + i);
            i += nRunLength;
        } else {
            const std::uint32_t nDigit = static_cast<std::uint32_t>(aSquares[i] - GetLetterOffset(i));
            const std::uint32_t nRadix = GetLetterRadix(i);
            if (nDigit >= nRadix) {
                return kNoPositionIndex;
            }
            nMen = nMen * nRadix + nDigit;
            ++i;
        }
    }
    return (nMen * 64 + nBlackKing) * (P ? 32 : 10) + nWhiteKingCode;
}

template <int P>
bool TGlobalRegister::PlaceIndexOnSquares(std::uint64_t nIndex, std::uint8_t* pSquares, std::uint8_t& nWhiteKing,
                                          std::uint8_t& nBlackKing, std::uint8_t* aPlacedSquares) const
{
    std::fill(pSquares, pSquares + 64, std::uint8_t{0});
    if constexpr (P) {
        nWhiteKing = static_cast<std::uint8_t>(nIndex % 4 + 8 * ((nIndex / 4) % 8));
        nBlackKing = static_cast<std::uint8_t>((nIndex / 32) % 64);
    } else {
        nWhiteKing = kTriangleSquares[nIndex % 10];
        nBlackKing = static_cast<std::uint8_t>((nIndex / 10) % 64);
    }
    pSquares[nWhiteKing] = 0x41;
    const int nFileDistance = (nWhiteKing & 7) - (nBlackKing & 7);
    const int nRankDistance = (nWhiteKing >> 3) - (nBlackKing >> 3);
    if (std::max(std::abs(nFileDistance), std::abs(nRankDistance)) < 2) {
        return false;
    }
    pSquares[nBlackKing] = 0x81;

    // The digits from the first letter on; they are taken off from the last one.
    const std::size_t nLetters = m_nLetters;
    if (nLetters != m_sTypeName.size()) {
        return false;
    }
    std::uint8_t aDigitStart[kMaxLetters];
    std::size_t nDigits = 0;
    for (std::size_t i = 0; i < nLetters; i += HasRunAt(i) ? m_vRunLengths[i] : 1) {
        aDigitStart[nDigits++] = static_cast<std::uint8_t>(i);
    }
    std::uint64_t nMen = nIndex / (P ? 2048 : 640);
    std::size_t nPlaced = 0;
    const auto Place = [&](std::size_t nLetter, std::uint8_t nSquare) {
        if (pSquares[nSquare] != 0) {
            return false;
        }
        pSquares[nSquare] = m_aLetterPieceCodes[nLetter];
        if (aPlacedSquares != nullptr) {
            aPlacedSquares[nPlaced] = nSquare;
        }
        ++nPlaced;
        return true;
    };
    while (nDigits-- > 0) {
        const std::size_t i = aDigitStart[nDigits];
        if (HasRunAt(i)) {
            const std::uint64_t nCount = m_vRunCounts[i];
            const unsigned char* pRow = m_vRunIndexes[i]->IndexToSquares(nMen % nCount);
            nMen /= nCount;
            const std::uint8_t nLowest = m_aPawnFlags[i] ? 8 : 0;
            for (std::size_t j = 0; j < m_vRunLengths[i]; ++j) {
                if (!Place(i + j, static_cast<std::uint8_t>(pRow[j] + nLowest))) {
                    return false;
                }
            }
        } else {
            const std::uint32_t nRadix = GetLetterRadix(i);
            const std::uint8_t nSquare = static_cast<std::uint8_t>(nMen % nRadix + GetLetterOffset(i));
            nMen /= nRadix;
            if (!Place(i, nSquare)) {
                return false;
            }
        }
    }
    return true;
}

template std::uint64_t TGlobalRegister::ComputeIndexOfSquares<0>(const std::uint8_t*, std::uint8_t,
                                                                 std::uint8_t) const;
template std::uint64_t TGlobalRegister::ComputeIndexOfSquares<1>(const std::uint8_t*, std::uint8_t,
                                                                 std::uint8_t) const;
template bool TGlobalRegister::PlaceIndexOnSquares<0>(std::uint64_t, std::uint8_t*, std::uint8_t&, std::uint8_t&,
                                                      std::uint8_t*) const;
template bool TGlobalRegister::PlaceIndexOnSquares<1>(std::uint64_t, std::uint8_t*, std::uint8_t&, std::uint8_t&,
                                                      std::uint8_t*) const;
