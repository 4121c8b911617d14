#include "registers/global/global_register.h"
#include "registers/global/position_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct TPlacement {
    std::array<std::uint8_t, 64> aSquares{};
    std::uint8_t nWhiteKing = 0;
    std::uint8_t nBlackKing = 0;
    bool operator==(const TPlacement&) const = default;
    bool operator<(const TPlacement& o) const
    {
        return std::tie(aSquares, nWhiteKing, nBlackKing) < std::tie(o.aSquares, o.nWhiteKing, o.nBlackKing);
    }
};

// A placement of the two kings alone.
TPlacement KingsAt(std::uint8_t nWhiteKing, std::uint8_t nBlackKing)
{
    TPlacement p;
    p.nWhiteKing = nWhiteKing;
    p.nBlackKing = nBlackKing;
    p.aSquares[nWhiteKing] = 0x41;
    p.aSquares[nBlackKing] = 0x81;
    return p;
}

// The board symmetries written out independently of the code under test: a dihedral
// element as (swap file and rank?, then mirror file?, mirror rank?).
std::uint8_t MapSquare(std::uint8_t s, int nSymmetry)
{
    int f = s % 8, r = s / 8;
    if (nSymmetry & 4) {
        std::swap(f, r);
    }
    if (nSymmetry & 1) {
        f = 7 - f;
    }
    if (nSymmetry & 2) {
        r = 7 - r;
    }
    return static_cast<std::uint8_t>(8 * r + f);
}

TPlacement MapPlacement(const TPlacement& p, int nSymmetry)
{
    TPlacement q;
    for (std::uint8_t s = 0; s < 64; ++s) {
        q.aSquares[MapSquare(s, nSymmetry)] = p.aSquares[s];
    }
    q.nWhiteKing = MapSquare(p.nWhiteKing, nSymmetry);
    q.nBlackKing = MapSquare(p.nBlackKing, nSymmetry);
    return q;
}

// Symmetries that keep pawns pawns: identity and the left-right mirror; all eight without.
std::vector<int> SymmetriesOf(bool bPawns)
{
    return bPawns ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7};
}

// b is the image of a under one of the symmetries (both hold the same number of men).
bool IsTwin(const TPlacement& a, const TPlacement& b, bool bPawns)
{
    for (const int t : SymmetriesOf(bPawns)) {
        if (MapSquare(a.nWhiteKing, t) != b.nWhiteKing || MapSquare(a.nBlackKing, t) != b.nBlackKing) {
            continue;
        }
        bool bSame = true;
        for (std::uint8_t s = 0; s < 64 && bSame; ++s) {
            bSame = a.aSquares[s] == 0 || b.aSquares[MapSquare(s, t)] == a.aSquares[s];
        }
        if (bSame) {
            return true;
        }
    }
    return false;
}

std::uint64_t Encode(const TGlobalRegister& reg, const TPlacement& p)
{
    return reg.m_bHasPawns ? reg.ComputeIndexOfSquares<1>(p.aSquares.data(), p.nWhiteKing, p.nBlackKing)
                           : reg.ComputeIndexOfSquares<0>(p.aSquares.data(), p.nWhiteKing, p.nBlackKing);
}

bool Decode(const TGlobalRegister& reg, std::uint64_t nIndex, TPlacement& p)
{
    return reg.m_bHasPawns
               ? reg.PlaceIndexOnSquares<1>(nIndex, p.aSquares.data(), p.nWhiteKing, p.nBlackKing, nullptr)
               : reg.PlaceIndexOnSquares<0>(nIndex, p.aSquares.data(), p.nWhiteKing, p.nBlackKing, nullptr);
}

std::uint64_t CountIndexes(const TGlobalRegister& reg)
{
    std::uint64_t n = reg.m_bHasPawns ? 32 * 64 : 10 * 64;
    for (std::size_t i = 0; i < reg.m_sTypeName.size(); ++i) {
        n *= reg.m_aPawnFlags[i] ? 48 : 64;
    }
    return n;
}

bool KingsApart(std::uint8_t a, std::uint8_t b)
{
    return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)) >= 2;
}

bool OnLongDiagonal(std::uint8_t s)
{
    return s % 8 == s / 8 || s % 8 == 7 - s / 8;
}

// The image of a placement under a symmetry, moving only the occupied squares.
void MapMen(const TPlacement& p, const std::uint8_t* aOccupied, std::size_t nOccupied, int nSymmetry, TPlacement& q)
{
    q.aSquares.fill(0);
    for (std::size_t i = 0; i < nOccupied; ++i) {
        q.aSquares[MapSquare(aOccupied[i], nSymmetry)] = p.aSquares[aOccupied[i]];
    }
    q.nWhiteKing = MapSquare(p.nWhiteKing, nSymmetry);
    q.nBlackKing = MapSquare(p.nBlackKing, nSymmetry);
}

// Every index decodes to a legal placement (or is refused), encodes back to itself (or,
// for equal men, to the index of the same board), and every symmetric image of the
// placement maps to the same index (equal men: an index of the same board); with the
// white king on a long diagonal of a pawnless type, to an index of a twin.
// Every nStride-th index is checked.
void CheckIndexRoundTrips(const TGlobalRegister& reg, std::uint64_t nStride, std::uint64_t* pValid = nullptr)
{
    const bool bPawns = reg.m_bHasPawns != 0;
    const std::uint64_t nCount = CountIndexes(reg);
    const std::vector<int> vSymmetries = SymmetriesOf(bPawns);
    std::uint64_t nValid = 0;
    TPlacement p, q, image;
    std::uint8_t aOccupied[8];
    for (std::uint64_t i = 0; i < nCount; i += nStride) {
        if (!Decode(reg, i, p)) {
            continue;
        }
        ++nValid;
        ASSERT_TRUE(KingsApart(p.nWhiteKing, p.nBlackKing));
        ASSERT_EQ(p.aSquares[p.nWhiteKing], 0x41);
        ASSERT_EQ(p.aSquares[p.nBlackKing], 0x81);
        std::size_t nOccupied = 0;
        for (std::uint8_t s = 0; s < 64; ++s) {
            if (p.aSquares[s] != 0) {
                aOccupied[nOccupied++] = s;
            }
        }
        ASSERT_EQ(nOccupied, reg.m_sTypeName.size() + 2);
        const std::uint64_t j = Encode(reg, p);
        ASSERT_LT(j, nCount);
        if (j != i) {
            ASSERT_TRUE(Decode(reg, j, q));
            ASSERT_EQ(q, p) << reg.m_sTypeName << " index " << i;
        }
        for (const int t : vSymmetries) {
            MapMen(p, aOccupied, nOccupied, t, image);
            const std::uint64_t k = Encode(reg, image);
            if (k == j) {
                continue;
            }
            ASSERT_LT(k, nCount);
            ASSERT_TRUE(Decode(reg, k, q));
            if (bPawns || !OnLongDiagonal(p.nWhiteKing)) {
                ASSERT_EQ(q, p) << reg.m_sTypeName << " index " << i << " symmetry " << t;
            } else {
                ASSERT_TRUE(IsTwin(p, q, bPawns)) << reg.m_sTypeName << " index " << i << " symmetry " << t;
            }
        }
    }
    if (pValid != nullptr) {
        *pValid = nValid;
    }
}

TEST(PositionIndex, SingleManTypesRoundTrip)
{
    for (const char* sName : {"Q", "R", "P", "p", "n"}) {
        TGlobalRegister reg(GetTypeCodeFromName(sName));
        std::uint64_t nValid = 0;
        CheckIndexRoundTrips(reg, 1, &nValid);
        // Independent count of the placements with the white king in the canonical part.
        std::uint64_t nExpected = 0;
        const bool bPawn = reg.m_bHasPawns != 0;
        for (std::uint8_t wk = 0; wk < 64; ++wk) {
            const int f = wk % 8, r = wk / 8;
            if (bPawn ? f >= 4 : (f >= 4 || r > f)) {
                continue;
            }
            for (std::uint8_t bk = 0; bk < 64; ++bk) {
                if (!KingsApart(wk, bk)) {
                    continue;
                }
                for (std::uint8_t s = bPawn ? 8 : 0; s < (bPawn ? 56 : 64); ++s) {
                    nExpected += (s != wk && s != bk) ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(nValid, nExpected) << sName;
    }
}

// Optimised builds check every index; unoptimised ones a spread sample, to stay quick.
#ifdef __OPTIMIZE__
constexpr std::uint64_t kTwoManStride = 1;
#else
constexpr std::uint64_t kTwoManStride = 13;
#endif

class TwoManType : public ::testing::TestWithParam<const char*> {};

TEST_P(TwoManType, RoundTrips)
{
    TGlobalRegister reg(GetTypeCodeFromName(GetParam()));
    CheckIndexRoundTrips(reg, kTwoManStride);
}

INSTANTIATE_TEST_SUITE_P(PositionIndex, TwoManType, ::testing::Values("QR", "NN", "Pp", "PP"));

// Combination mode needs four or more letters; the round trips hold there too (checked on
// a sample of indexes spread over the whole range).
TEST(PositionIndex, CombinationModeRoundTrips)
{
    for (const char* sName : {"QQRr", "RRRr", "PPPpp", "NNbb"}) {
        TGlobalRegister reg(GetTypeCodeFromName(sName));
        ASSERT_TRUE(reg.BuildCombinationIndexes()) << sName;
        ASSERT_TRUE(reg.m_bCombinationMode);
        const bool bPawns = reg.m_bHasPawns != 0;
        std::uint64_t nCount = bPawns ? 2048 : 640;
        for (std::size_t i = 0; i < reg.m_sTypeName.size();) {
            if (reg.m_vRunLengths[i] >= 2) {
                nCount *= reg.m_vRunCounts[i];
                i += reg.m_vRunLengths[i];
            } else {
                nCount *= reg.m_aPawnFlags[i] ? 48 : 64;
                ++i;
            }
        }
        TPlacement p, q;
        std::uint64_t nChecked = 0;
        for (std::uint64_t i = 12345; i < nCount; i += nCount / 20011 + 1) {
            if (!Decode(reg, i, p)) {
                continue;
            }
            ++nChecked;
            ASSERT_EQ(Encode(reg, p), i) << sName;  // runs are sets: exactly one index
            for (const int t : SymmetriesOf(bPawns)) {
                const std::uint64_t k = Encode(reg, MapPlacement(p, t));
                ASSERT_LT(k, nCount);
                ASSERT_TRUE(Decode(reg, k, q));
                ASSERT_TRUE(IsTwin(p, q, bPawns)) << sName;
                if (bPawns || !OnLongDiagonal(p.nWhiteKing)) {
                    ASSERT_EQ(k, i) << sName << " symmetry " << t;
                }
            }
        }
        EXPECT_GT(nChecked, 1000u) << sName;
    }
}

TEST(PositionIndex, NamedPlacements)
{
    // One man besides the kings; the index worked out by hand from the symmetry steps.
    struct TCase {
        const char* sType;
        std::uint8_t nWhiteKing, nBlackKing, nManSquare, nManCode;
        std::uint64_t nIndex;
    };
    const TCase aCases[] = {
        // Pawnless, white king g6: mirrored in file and rank, then transposed: c2, place 5.
        // Black king a1 -> h8 (63); queen e1 -> d1 -> d8 -> h4 (31).
        {"Q", 46, 0, 4, 0x4C, ((31u * 64 + 63) * 10) + 5},
        // Pawnless, white king e5: mirrored to d4, no transpose, place 9.
        // Black king h8 -> a1; rook b1 -> g1 -> g8 (62).
        {"R", 36, 63, 1, 0x48, ((62u * 64 + 0) * 10) + 9},
        // Pawnless, white king b3: transposed to c2, place 5.
        // Black king h1 -> a8 (56); knight a2 -> b1 (1).
        {"N", 17, 7, 8, 0x50, ((1u * 64 + 56) * 10) + 5},
        // With pawns, white king h1: everything mirrored, king code 0.
        // Black king h8 -> a8 (56); pawn g2 -> b2 (9), digit 1.
        {"P", 7, 63, 14, 0x42, ((1u * 64 + 56) * 32) + 0},
        // With pawns, white king g2: mirrored to b2, code 5.
        // Black king a1 -> h1 (7); pawn h7 -> a7 (48), digit 40.
        {"p", 14, 0, 55, 0x82, ((40u * 64 + 7) * 32) + 5},
    };
    for (const TCase& c : aCases) {
        TGlobalRegister reg(GetTypeCodeFromName(c.sType));
        TPlacement p = KingsAt(c.nWhiteKing, c.nBlackKing);
        p.aSquares[c.nManSquare] = c.nManCode;
        EXPECT_EQ(Encode(reg, p), c.nIndex) << c.sType << ", white king on " << int(c.nWhiteKing);
    }
}

TEST(PositionIndex, EqualMenWithoutCombinationTakeSquareOrder)
{
    TGlobalRegister reg(GetTypeCodeFromName("RR"));
    TPlacement p = KingsAt(0, 63);
    p.aSquares[20] = 0x48;
    p.aSquares[5] = 0x48;
    EXPECT_EQ(Encode(reg, p), ((5u * 64 + 20) * 64 + 63) * 10 + 0);
    // The decoder accepts both orders; both give the same board.
    TPlacement a, b;
    ASSERT_TRUE(Decode(reg, ((5u * 64 + 20) * 64 + 63) * 10, a));
    ASSERT_TRUE(Decode(reg, ((20u * 64 + 5) * 64 + 63) * 10, b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, p);
}

TEST(PositionIndex, DecoderRefusals)
{
    TGlobalRegister pawns(GetTypeCodeFromName("P"));
    TPlacement p;
    EXPECT_FALSE(Decode(pawns, 0, p));  // both kings on a1
    // First valid index of a pawn type: black king two ranks or files away.
    std::uint64_t nFirst = 0;
    while (!Decode(pawns, nFirst, p)) {
        ++nFirst;
    }
    EXPECT_EQ(nFirst, 2u);  // white king c1, black king a1
    EXPECT_EQ(p.nWhiteKing, 2);
    EXPECT_EQ(p.nBlackKing, 0);
    EXPECT_EQ(p.aSquares[8], 0x42);  // digit 0: a2
    // Digit 47 stands on h7; a man on a king's square is refused.
    ASSERT_TRUE(Decode(pawns, (47u * 64 + 2) * 32, p));
    EXPECT_EQ(p.aSquares[55], 0x42);
    TGlobalRegister queen(GetTypeCodeFromName("Q"));
    EXPECT_FALSE(Decode(queen, (63u * 64 + 63) * 10, p));  // queen on the black king
    EXPECT_TRUE(Decode(queen, (62u * 64 + 63) * 10, p));
}

TEST(PositionIndex, MissingManHasNoIndex)
{
    TGlobalRegister reg(GetTypeCodeFromName("QR"));
    TPlacement p = KingsAt(0, 63);
    p.aSquares[9] = 0x4C;
    EXPECT_EQ(Encode(reg, p), kNoPositionIndex);
    p.aSquares[10] = 0x48;
    EXPECT_NE(Encode(reg, p), kNoPositionIndex);
    TGlobalRegister pawns(GetTypeCodeFromName("PPpp"));
    ASSERT_TRUE(pawns.BuildCombinationIndexes());
    p = KingsAt(0, 63);
    p.aSquares[9] = 0x42;
    p.aSquares[3] = 0x42;  // a pawn on rank 1 is no placement of the table
    p.aSquares[40] = 0x82;
    p.aSquares[41] = 0x82;
    EXPECT_EQ(Encode(pawns, p), kNoPositionIndex);
}

TEST(PositionIndex, MarkedBlackPawnCountsAsPawn)
{
    TGlobalRegister reg(GetTypeCodeFromName("p"));
    TPlacement p = KingsAt(0, 63);
    p.aSquares[20] = 0x82;
    const std::uint64_t n = Encode(reg, p);
    p.aSquares[20] = 0xA2;
    EXPECT_EQ(Encode(reg, p), n);
}

// The digit weights reproduce the index as the sum of digit x weight.
TEST(PositionIndex, DigitWeightsMatchTheIndex)
{
    for (const char* sName : {"QRN", "Ppp", "QQRr", "PPPpp", "RNbn"}) {
        TGlobalRegister reg(GetTypeCodeFromName(sName));
        reg.BuildCombinationIndexes();
        const bool bPawns = reg.m_bHasPawns != 0;
        const std::size_t nLetters = reg.m_sTypeName.size();
        EXPECT_EQ(reg.m_aDigitWeights[nLetters + 1], 1u);
        EXPECT_EQ(reg.m_aDigitWeights[nLetters], bPawns ? 32u : 10u);
        TPlacement p;
        const std::uint64_t nCount =
            reg.m_aDigitWeights[0] * (reg.m_bCombinationMode && reg.m_vRunLengths[0] >= 2 ? reg.m_vRunCounts[0]
                                                                                           : (bPawns && reg.m_aPawnFlags[0] ? 48 : 64));
        std::uint64_t i = 987654321ull % nCount;
        for (; !Decode(reg, i, p); ++i) {
        }
        ASSERT_EQ(Encode(reg, p), i);
        // Digits by hand from the decoded board.
        const std::vector<std::uint8_t> vTriangle{0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
        const std::uint64_t nWhiteKingDigit =
            bPawns ? p.nWhiteKing % 8 + 4 * (p.nWhiteKing / 8)
                   : static_cast<std::uint64_t>(std::find(vTriangle.begin(), vTriangle.end(), p.nWhiteKing) -
                                                vTriangle.begin());
        std::uint64_t nSum = nWhiteKingDigit + reg.m_aDigitWeights[nLetters] * p.nBlackKing;
        std::array<int, 256> aTaken{};
        for (std::size_t k = 0; k < nLetters;) {
            const std::uint8_t nCode = GetTypeLetterPieceCode(reg.m_sTypeName[k]);
            const std::size_t nRun = reg.m_bCombinationMode && reg.m_vRunLengths[k] >= 2 ? reg.m_vRunLengths[k] : 1;
            std::array<unsigned char, 5> aRun{};
            for (std::size_t j = 0; j < nRun; ++j) {
                int n = 0;
                for (std::uint8_t s = 0; s < 64; ++s) {
                    if (p.aSquares[s] == nCode && n++ == aTaken[nCode]) {
                        aRun[j] = s;
                        break;
                    }
                }
                ++aTaken[nCode];
            }
            const std::uint64_t nDigit = nRun > 1 ? reg.m_vRunIndexes[k]->SquaresToIndex(aRun.data())
                                                  : aRun[0] - (reg.m_aPawnFlags[k] ? 8u : 0u);
            nSum += nDigit * reg.m_aDigitWeights[k];
            k += nRun;
        }
        EXPECT_EQ(nSum, i) << sName;
    }
}

TEST(GlobalRegister, CombinationIndexesOfDescriptors)
{
    struct TCase {
        const char* sName;
        bool bBuilt;
        std::vector<std::uint8_t> vLengths;
        std::vector<std::uint64_t> vCounts;
    };
    const TCase aCases[] = {
        {"Q", false, {0}, {0}},
        {"QQ", false, {0, 0}, {0, 0}},
        {"PPp", false, {0, 0, 0}, {0, 0, 0}},
        {"QQRr", true, {2, 0, 0, 0}, {2016, 0, 0, 0}},
        {"PPPpp", true, {3, 0, 0, 2, 0}, {17296, 0, 0, 1128, 0}},
        {"QqQq", false, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"QRBN", false, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"RRRRR", true, {5, 0, 0, 0, 0}, {7624512, 0, 0, 0, 0}},
        {"Nbbbb", true, {0, 4, 0, 0, 0}, {0, 635376, 0, 0, 0}},
    };
    for (const TCase& c : aCases) {
        // "QqQq" is no name the generator forms; build it by hand.
        TGlobalRegister reg(GetTypeCodeFromName(c.sName));
        ASSERT_EQ(reg.m_sTypeName, c.sName);
        EXPECT_EQ(reg.BuildCombinationIndexes(), c.bBuilt) << c.sName;
        EXPECT_EQ(reg.m_bCombinationMode != 0, c.bBuilt) << c.sName;
        EXPECT_EQ(reg.m_vRunLengths, c.vLengths) << c.sName;
        EXPECT_EQ(reg.m_vRunCounts, c.vCounts) << c.sName;
        for (std::size_t i = 0; i < c.vLengths.size(); ++i) {
            EXPECT_EQ(reg.m_vRunIndexes[i] != nullptr, c.vLengths[i] != 0) << c.sName << " " << i;
        }
    }
}

TEST(GlobalRegister, TypeCodeConstructorDerivesFlags)
{
    TGlobalRegister reg(GetTypeCodeFromName("QRqp"));
    EXPECT_EQ(reg.m_sTypeName, "QRqp");
    EXPECT_EQ(reg.GetMenCount(), 6);
    EXPECT_TRUE(reg.m_bHasPawns);
    EXPECT_TRUE(reg.m_bPawnSquares48);
    EXPECT_FALSE(reg.m_bHasX);
    EXPECT_TRUE(reg.m_b2BitMode);
    EXPECT_EQ(reg.m_aPawnFlags, (std::array<std::uint8_t, 8>{0, 0, 0, 1, 0, 0, 0, 0}));
    std::array<std::uint8_t, 8> aMask{};
    EXPECT_EQ(reg.GetPawnMask(aMask.data()), 1u);
    EXPECT_EQ(reg.m_aDigitWeights,
              (std::array<std::uint64_t, 8>{2048ull * 48 * 64 * 64, 2048ull * 48 * 64, 2048ull * 48, 2048, 32, 1, 0, 0}));
    TGlobalRegister small(GetTypeCodeFromName("Qr"));
    EXPECT_FALSE(small.m_bHasPawns);
    EXPECT_FALSE(small.m_b2BitMode);
    EXPECT_EQ(small.m_aDigitWeights, (std::array<std::uint64_t, 8>{640 * 64, 640, 10, 1, 0, 0, 0, 0}));
}

}  // namespace
