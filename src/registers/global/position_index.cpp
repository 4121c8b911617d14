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

#include "core/chessboard.h"
#include "registers/global/position_type.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The squares of the triangle a1-d1-d4 by the white king's place, and the place of a
// square (255 outside the triangle).
constexpr std::uint8_t kTriangleSquares[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
constexpr std::array<std::uint8_t, 64> kTrianglePlace = [] {
    std::array<std::uint8_t, 64> a{};
    a.fill(255);
    for (std::uint8_t i = 0; i < 10; ++i) {
        a[kTriangleSquares[i]] = i;
    }
    return a;
}();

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
    // Rank by rank: an endgame board is mostly empty, so whole empty ranks are skipped.
    for (std::uint8_t nRankStart = 0; nRankStart < 64; nRankStart += 8) {
        std::uint64_t nRank;
        std::memcpy(&nRank, pSquares + nRankStart, sizeof nRank);
        if (nRank == 0) {
            continue;
        }
        for (std::uint8_t s = nRankStart; s < nRankStart + 8; ++s) {
            const std::uint8_t i = m_aFirstLetterOfCode[pSquares[s]];
            if (i != 255 && aTaken[i] < m_aEqualLetters[i]) {
                aSquares[i + aTaken[i]++] = s;
            }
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

// ---------------------------------------------------------------------------------------
// The routines on the position record.

namespace {

inline std::uint8_t GetKingSquare(std::int8_t nFile, std::int8_t nRank)
{
    return nFile < 0 || nRank < 0 ? NO_SQUARE : MakeSquare(nFile, nRank);
}

}  // namespace

template <int P>
std::uint64_t TGlobalRegister::GetPositionIndex(const TChessboard& board) const
{
    return ComputeIndexOfSquares<P>(board.squares, GetKingSquare(board.whiteKingFile, board.whiteKingRank),
                                    GetKingSquare(board.blackKingFile, board.blackKingRank));
}

template <int P, int C>
bool TGlobalRegister::SetUpPositionFromIndex(std::uint64_t nIndex, TChessboard& board) const
{
    std::uint8_t nWhiteKing = 0, nBlackKing = 0;
    std::uint8_t aPlaced[kMaxLetters];
    const bool bPlaced = PlaceIndexOnSquares<P>(nIndex, board.squares, nWhiteKing, nBlackKing, aPlaced);
    board.whiteKingFile = static_cast<std::int8_t>(FileOf(nWhiteKing));
    board.whiteKingRank = static_cast<std::int8_t>(RankOf(nWhiteKing));
    board.blackKingFile = static_cast<std::int8_t>(FileOf(nBlackKing));
    board.blackKingRank = static_cast<std::int8_t>(RankOf(nBlackKing));
    if (!bPlaced) {
        return false;
    }
    if constexpr (C == 1) {
        // White officers in the order they were placed; a third one of a kind takes the
        // second slot.
        std::uint8_t nRooks = 0, nBishops = 0, nKnights = 0;
        for (std::size_t i = 0; i < m_nLetters; ++i) {
            const std::uint8_t nSquare = aPlaced[i];
            switch (board.squares[nSquare]) {
            case WHITE_QUEEN: board.whiteQueenSquare = nSquare; break;
            case WHITE_ROOK: board.whiteRookSquares[nRooks] = nSquare; nRooks = 1; break;
            case WHITE_BISHOP: board.whiteBishopSquares[nBishops] = nSquare; nBishops = 1; break;
            case WHITE_KNIGHT: board.whiteKnightSquares[nKnights] = nSquare; nKnights = 1; break;
            default: break;
            }
        }
    }
    return true;
}

template std::uint64_t TGlobalRegister::GetPositionIndex<0>(const TChessboard&) const;
template std::uint64_t TGlobalRegister::GetPositionIndex<1>(const TChessboard&) const;
template bool TGlobalRegister::SetUpPositionFromIndex<1, 1>(std::uint64_t, TChessboard&) const;
template bool TGlobalRegister::SetUpPositionFromIndex<1, 0>(std::uint64_t, TChessboard&) const;
template bool TGlobalRegister::SetUpPositionFromIndex<0, 1>(std::uint64_t, TChessboard&) const;
template bool TGlobalRegister::SetUpPositionFromIndex<0, 0>(std::uint64_t, TChessboard&) const;

std::uint64_t TGlobalRegister::GetPawnTypeIndex(const TChessboard& position) const
{
    if (!m_setFixedSquares.empty()) {
        return GetCustomTypeIndex(position);
    }
    return GetPositionIndex<1>(position);
}

std::uint64_t TGlobalRegister::GetPieceTypeIndex(const TChessboard& position) const
{
    if (!m_setFixedSquares.empty()) {
        return GetCustomTypeIndex(position);
    }
    return GetPositionIndex<0>(position);
}

std::uint8_t TGlobalRegister::GetCustomPieceSquare(const TChessboard& position, std::uint32_t n) const
{
    const std::string& sName = m_sTypeName;
    if (n >= sName.size()) {
        return NO_SQUARE;
    }
    const char cLetter = sName[n];
    if (cLetter == 'K') {
        return GetKingSquare(position.whiteKingFile, position.whiteKingRank);
    }
    if (cLetter == 'k') {
        return GetKingSquare(position.blackKingFile, position.blackKingRank);
    }
    // How many equal letters stand right before this one (a pawn's "(..)" group skipped):
    // the man of this letter is the next one after theirs.
    std::uint32_t nEarlier = 0;
    for (std::uint32_t q = n; q > 0;) {
        --q;
        if (sName[q] == ')') {
            while (q > 0 && sName[q] != '(') {
                --q;
            }
            if (q == 0) {
                break;
            }
            --q;
        }
        if (sName[q] != cLetter) {
            break;
        }
        ++nEarlier;
    }
    if (cLetter == 'p') {
        // Free black pawns: file by file, each from rank 7 down to rank 2, fixed squares skipped.
        for (int nFile = 0; nFile < 8; ++nFile) {
            for (int nRank = 6; nRank >= 1; --nRank) {
                const std::uint8_t s = MakeSquare(nFile, nRank);
                if (IsBlackPawnCode(position.squares[s]) && m_setFixedSquares.count(s) == 0 && nEarlier-- == 0) {
                    return s;
                }
            }
        }
        return NO_SQUARE;
    }
    const std::uint8_t nCode = GetTypeLetterPieceCode(cLetter);
    if (nCode == 0) {
        return NO_SQUARE;
    }
    for (std::uint8_t s = 0; s < 64; ++s) {
        if (position.squares[s] == nCode && nEarlier-- == 0) {
            return s;
        }
    }
    return NO_SQUARE;
}

int TGlobalRegister::GetReachSquareAt(std::size_t p) const
{
    if (!HasReachGroupAt(p) || m_sTypeName[p + 4] != ')') {
        return -1;
    }
    const int nFile = m_sTypeName[p + 2] - 'a', nRank = m_sTypeName[p + 3] - '1';
    return IsOnBoard(nFile, nRank) ? MakeSquare(nFile, nRank) : -1;
}

std::uint32_t TGlobalRegister::GetReachRunLength(int t) const
{
    std::uint32_t nRun = 1;
    for (int q = t - 8; q > 0 && m_setFixedSquares.count(static_cast<std::uint8_t>(q)) == 0; q -= 8) {
        ++nRun;
    }
    return nRun;
}

std::uint64_t TGlobalRegister::GetCustomTypeIndex(const TChessboard& position) const
{
    const std::string& sName = m_sTypeName;
    const std::uint64_t nFreeRadix = 64 - m_setFixedSquares.size();
    std::uint64_t nIndex = 0;
    std::uint32_t nFreeMen = 0;
    for (std::size_t p = 0; p < sName.size() && sName[p] != '+'; ++p) {
        const std::uint8_t s = GetCustomPieceSquare(position, static_cast<std::uint32_t>(p));
        if (s == NO_SQUARE) {
            return kNoPositionIndex;
        }
        std::uint64_t nDigit = 0, nRadix = 0;
        if (HasReachGroupAt(p)) {
            // A black pawn with its reach square t: the steps it has advanced from t; its
            // radix counts t and the free squares below t on the file.
            const int t = GetReachSquareAt(p);
            if (t < 0 || s > t || (t - s) % 8 != 0) {
                return kNoPositionIndex;
            }
            nDigit = static_cast<std::uint64_t>((t - s) / 8);
            nRadix = GetReachRunLength(t);
            p += 4;
        } else {
            nDigit = m_aSquareRenumbering[s];
            nRadix = nFreeRadix;
        }
        if (nDigit >= nRadix) {
            return kNoPositionIndex;
        }
        nIndex = nFreeMen == 0 ? nDigit : nIndex * nRadix + nDigit;
        ++nFreeMen;
    }
    return nIndex;
}
