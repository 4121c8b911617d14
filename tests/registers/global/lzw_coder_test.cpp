#include "registers/global/lzw_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace RandomAccessLZWBuffer;

namespace {

// The coder as the sorted dictionary describes it, step by step: binary search of the
// string at the current start, one element longer while found; on a miss the code of the
// last match is written and the string is inserted at its sorted place. The fast coder
// must write exactly the same bytes.
struct TReferenceResult {
    std::vector<std::uint8_t> m_bytes;
    bool m_bPoolLimitHit = false;
    bool m_bEntryLimitHit = false;
};

template <typename T, std::uint32_t N>
TReferenceResult CompressByReference(const std::vector<T>& source, bool bPlain)
{
    using TDictionary = TLZWDictionary<T, N>;
    TDictionary dictionary = TLZWCodeBook<T, N>::BuildInitialDictionary(bPlain);
    TReferenceResult result;
    result.m_bytes.assign(source.size() * 2 + 16, 0);
    std::uint64_t nBit = 0;
    auto write = [&](std::uint32_t nCode) {
        for (std::uint32_t k = 0; k < dictionary.m_nWidth; ++k, ++nBit) {
            if ((nCode >> k) & 1) {
                result.m_bytes[nBit / 8] |= static_cast<std::uint8_t>(1u << (nBit % 8));
            }
        }
    };
    const auto n = static_cast<std::uint32_t>(source.size());
    std::uint32_t nStart = 0, nLength = 1, nLast = 0;
    while (nStart + nLength <= n) {
        std::uint32_t nPosition = 0;
        if (FindLZWDictionaryEntry(dictionary, source.data() + nStart, nLength, nPosition)) {
            nLast = nPosition;
            ++nLength;
            continue;
        }
        write(dictionary.GetCode(dictionary.m_auTable[nLast]));
        if (dictionary.CanAddEntry(nLength)) {
            dictionary.InsertEntry(nPosition, source.data() + nStart, nLength);
        } else if (dictionary.m_nCount >= N) {
            result.m_bEntryLimitHit = true;
        } else {
            result.m_bPoolLimitHit = true;
        }
        nStart += nLength - 1;
        nLength = 1;
    }
    write(dictionary.GetCode(dictionary.m_auTable[nLast]));
    result.m_bytes.resize((nBit + 7) / 8);
    return result;
}

template <typename T, std::uint32_t N>
std::vector<std::uint8_t> Compress(const std::vector<T>& source, bool bPlain, std::uint64_t nRoom = 0)
{
    if (nRoom == 0) {
        nRoom = source.size() * 2 + 16;
    }
    std::vector<std::uint8_t> out(nRoom, 0);
    TLZWCompressorWork work;
    const std::uint64_t nBytes = CompressLZWBlock<T, N>(TLZWCodeBook<T, N>::Get(bPlain), work, out.data(), nRoom,
                                                        source.data(), static_cast<std::uint32_t>(source.size()));
    out.resize(nBytes);
    return out;
}

template <typename T, std::uint32_t N>
std::vector<T> Decompress(const std::vector<std::uint8_t>& bytes, std::uint32_t nCount, bool bPlain,
                          std::uint32_t nWanted = 0xFFFFFFFFu)
{
    std::vector<T> out(nCount);
    TLZWDecoderWork<N> work;
    const std::uint32_t nProduced = DecompressLZWBlock<T, N>(TLZWCodeBook<T, N>::Get(bPlain), work, nWanted,
                                                             bytes.data(), bytes.size(), out.data(), nCount);
    out.resize(nProduced);
    return out;
}

template <typename T>
std::vector<T> MakeData(int nKind, std::uint32_t nCount, bool bPlain, std::uint32_t nSeed)
{
    std::mt19937 rng(nSeed);
    const std::uint32_t nMaxValue = sizeof(T) == 1 ? 255 : 1023;
    const T allOnes = static_cast<T>(~T{0});
    std::vector<T> data(nCount);
    switch (nKind) {
    case 0:  // uniform random values: the dictionary fills up
        for (auto& v : data) {
            v = static_cast<T>(rng() % (nMaxValue + 1));
        }
        break;
    case 1:  // one value
        std::fill(data.begin(), data.end(), static_cast<T>(7));
        break;
    case 2: {  // runs of a few values, like mate distances of a table
        std::uint32_t i = 0;
        while (i < nCount) {
            T v = static_cast<T>(rng() % 6);
            if (!bPlain && rng() % 3 == 0) {
                v = allOnes;
            }
            const std::uint32_t nRun = 1 + rng() % 40;
            for (std::uint32_t k = 0; k < nRun && i < nCount; ++k) {
                data[i++] = v;
            }
        }
        break;
    }
    case 3: {  // a random pattern repeated: long dictionary strings
        std::vector<T> pattern(37);
        for (auto& v : pattern) {
            v = static_cast<T>(rng() % 4);
        }
        for (std::uint32_t i = 0; i < nCount; ++i) {
            data[i] = pattern[i % pattern.size()];
        }
        break;
    }
    case 4:  // every value, high ones too
        for (std::uint32_t i = 0; i < nCount; ++i) {
            data[i] = static_cast<T>((i * 7919u) % (nMaxValue + 1));
        }
        if (!bPlain) {
            for (std::uint32_t i = 0; i < nCount; i += 5) {
                data[i] = allOnes;
            }
        }
        break;
    }
    return data;
}

template <typename T, std::uint32_t N, std::uint32_t nBlock>
void CheckAgainstReference(bool& bPoolLimitSeen, bool& bEntryLimitSeen)
{
    for (const bool bPlain : {true, false}) {
        for (int nKind = 0; nKind <= 4; ++nKind) {
            for (const std::uint32_t nCount : {1u, 2u, 3u, 1000u, nBlock}) {
                SCOPED_TRACE(testing::Message() << "plain " << bPlain << " kind " << nKind << " count " << nCount);
                const std::vector<T> data = MakeData<T>(nKind, nCount, bPlain, nCount + 31u * nKind);
                const TReferenceResult reference = CompressByReference<T, N>(data, bPlain);
                const std::vector<std::uint8_t> bytes = Compress<T, N>(data, bPlain);
                ASSERT_EQ(bytes, reference.m_bytes);
                ASSERT_EQ((Decompress<T, N>(bytes, nCount, bPlain)), data);
                bPoolLimitSeen |= reference.m_bPoolLimitHit;
                bEntryLimitSeen |= reference.m_bEntryLimitHit;
            }
        }
    }
}

template <typename T, std::uint32_t N>
std::vector<T> EntryString(bool bPlain, std::uint32_t nCode)
{
    const auto& book = TLZWCodeBook<T, N>::Get(bPlain);
    const T* p = book.m_aStrings.data() + book.m_auOffset[nCode];
    return std::vector<T>(p, p + book.m_auLength[nCode]);
}

}  // namespace

TEST(LZWCoder, InitialDictionariesNumberTheirEntriesInStringOrder)
{
    const auto& plain8 = TLZWCodeBook<std::uint8_t, 2048>::Get(true);
    EXPECT_EQ(plain8.m_nCount, 256u);
    EXPECT_EQ(plain8.m_nWidth, 9u);
    const auto& plain16 = TLZWCodeBook<std::uint16_t, 4096>::Get(true);
    EXPECT_EQ(plain16.m_nCount, 1024u);
    EXPECT_EQ(plain16.m_nWidth, 11u);
    EXPECT_EQ(plain16.m_anSingleCode[65535], -1);

    using V8 = std::vector<std::uint8_t>;
    const auto& extended8 = TLZWCodeBook<std::uint8_t, 4096>::Get(false);
    EXPECT_EQ(extended8.m_nCount, 403u);
    EXPECT_EQ(extended8.m_nWidth, 9u);
    EXPECT_EQ(extended8.m_nThreshold, 512u);
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 0)), V8{0});
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 1)), V8{1});
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 2)), (V8{1, 255}));
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 3)), V8{2});
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 40)), (V8{20, 255}));
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 41)), V8{21});
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 275)), V8{255});
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 276)), (V8{255, 255}));
    EXPECT_EQ((EntryString<std::uint8_t, 4096>(false, 402)), V8(128, 255));

    using V16 = std::vector<std::uint16_t>;
    const auto& extended16 = TLZWCodeBook<std::uint16_t, 2048>::Get(false);
    EXPECT_EQ(extended16.m_nCount, 1172u);
    EXPECT_EQ(extended16.m_nWidth, 11u);
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 0)), V16{65535});
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 127)), V16(128, 65535));
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 128)), V16{0});
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 129)), V16{1});
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 130)), (V16{1, 65535}));
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 168)), (V16{20, 65535}));
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 169)), V16{21});
    EXPECT_EQ((EntryString<std::uint16_t, 2048>(false, 1171)), V16{1023});
}

TEST(LZWCoder, DictionarySearchGivesFoundPositionOrInsertionPoint)
{
    const auto dictionary = TLZWCodeBook<std::uint16_t, 4096>::BuildInitialDictionary(false);
    struct TCase {
        std::vector<std::uint16_t> m_string;
        bool m_bFound;
        std::uint32_t m_nPosition;
    };
    const TCase cases[] = {
        {{65535}, true, 0},
        {{65535, 65535, 65535}, true, 2},
        {std::vector<std::uint16_t>(129, 65535), false, 128},  // after the longest run, before (0)
        {{0}, true, 128},
        {{0, 5}, false, 129},  // an extension of (0) comes right after it
        {{1, 65535}, true, 130},
        {{1, 0}, false, 131},  // after (1, 65535): 65,535 sorts below 0
        {{1023}, true, 1171},
        {{1023, 1}, false, 1172},
        {{2000}, false, 1172},
        {{40000}, false, 0},  // negative as a 16-bit number: below 65535
    };
    for (const auto& c : cases) {
        std::uint32_t nPosition = 12345;
        const bool bFound = FindLZWDictionaryEntry(dictionary, c.m_string.data(),
                                                   static_cast<std::uint32_t>(c.m_string.size()), nPosition);
        EXPECT_EQ(bFound, c.m_bFound) << c.m_string[0];
        EXPECT_EQ(nPosition, c.m_nPosition) << c.m_string[0];
    }
}

TEST(LZWCoder, CodesArePackedLeastSignificantBitFirst)
{
    const std::vector<std::uint8_t> data{5, 3};
    EXPECT_EQ((Compress<std::uint8_t, 2048>(data, true)), (std::vector<std::uint8_t>{0x05, 0x06, 0x00}));
    EXPECT_EQ((Decompress<std::uint8_t, 2048>({0x05, 0x06, 0x00}, 2, true)), data);
}

TEST(LZWCoder, RoomOneByteTooSmallFails)
{
    const std::vector<std::uint8_t> data = MakeData<std::uint8_t>(2, 5000, true, 3);
    const std::vector<std::uint8_t> bytes = Compress<std::uint8_t, 2048>(data, true);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ((Compress<std::uint8_t, 2048>(data, true, bytes.size())), bytes);
    EXPECT_TRUE((Compress<std::uint8_t, 2048>(data, true, bytes.size() - 1)).empty());
}

TEST(LZWCoder, CodeEqualToTheCountDecodes)
{
    // "aaa": the second code is the entry (a, a) that the decoder adds while reading it.
    const std::vector<std::uint8_t> data{9, 9, 9};
    const auto bytes = Compress<std::uint8_t, 2048>(data, true);
    EXPECT_EQ(bytes.size(), 3u);  // codes 9 and 256, 9 bits each
    EXPECT_EQ((Decompress<std::uint8_t, 2048>(bytes, 3, true)), data);
}

TEST(LZWCoder, OneValueRepeatedGivesAShortStream)
{
    const std::vector<std::uint8_t> data(8192, 7);
    const auto bytes = Compress<std::uint8_t, 2048>(data, true);
    // Strings grow by one element per code: 1 + 2 + ... + 128 > 8,192, so about 128 codes.
    EXPECT_LE(bytes.size(), 128u * 9 / 8 + 2);
    EXPECT_EQ((Decompress<std::uint8_t, 2048>(bytes, 8192, true)), data);
}

TEST(LZWCoder, ValueMissingFromTheDictionaryIsRefused)
{
    // The plain 16-bit dictionary holds 0 .. 1,023 only; no code can stand for 65,535 or 5,000.
    EXPECT_TRUE((Compress<std::uint16_t, 4096>({1, 2, 65535}, true)).empty());
    EXPECT_TRUE((Compress<std::uint16_t, 4096>({5000}, true)).empty());
    EXPECT_FALSE((Compress<std::uint16_t, 4096>({1, 2, 65535}, false)).empty());
}

TEST(LZWCoder, FastCoderWritesTheSameStreamAsTheSortedDictionary)
{
    bool bPoolLimit = false, bEntryLimit = false;
    CheckAgainstReference<std::uint8_t, 2048, 8192>(bPoolLimit, bEntryLimit);
    CheckAgainstReference<std::uint8_t, 4096, 16384>(bPoolLimit, bEntryLimit);
    CheckAgainstReference<std::uint16_t, 2048, 8192>(bPoolLimit, bEntryLimit);
    CheckAgainstReference<std::uint16_t, 4096, 16384>(bPoolLimit, bEntryLimit);
    // The cases fill the dictionary, after which both coders stop adding entries. (A block
    // can never fill the pool: its entries hold at most the block's elements and headers.)
    EXPECT_FALSE(bPoolLimit);
    EXPECT_TRUE(bEntryLimit);
}

TEST(LZWCoder, DecodingStopsOnceTheWantedElementsAreThereAndContinues)
{
    const auto data = MakeData<std::uint16_t>(2, 16384, false, 11);
    const auto bytes = Compress<std::uint16_t, 4096>(data, false);
    const auto& book = TLZWCodeBook<std::uint16_t, 4096>::Get(false);
    TLZWDecoderWork<4096> work;
    TLZWDecoderState state;
    std::vector<std::uint16_t> out(16384);
    StartLZWBlockDecoding(book, state);
    std::uint32_t nProduced = 0;
    for (const std::uint32_t nWanted : {1u, 100u, 5000u, 5001u, 16384u}) {
        nProduced = ContinueLZWBlockDecoding(book, work, state, bytes.data(), bytes.size(), out.data(), 16384,
                                             nWanted);
        ASSERT_GE(nProduced, nWanted);
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + nProduced, data.begin()));
    }
    EXPECT_EQ(nProduced, 16384u);
}

TEST(LZWCoder, CorruptStreamsGiveAnErrorNotAnOverrun)
{
    const auto data = MakeData<std::uint8_t>(2, 8192, true, 5);
    auto bytes = Compress<std::uint8_t, 2048>(data, true);
    // Truncated stream.
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + bytes.size() / 2);
    EXPECT_THROW((Decompress<std::uint8_t, 2048>(truncated, 8192, true)), CCorruptLZWBlock);
    // Empty stream.
    EXPECT_THROW((Decompress<std::uint8_t, 2048>({}, 8192, true)), CCorruptLZWBlock);
    // A first code beyond the initial dictionary (300 > 255).
    EXPECT_THROW((Decompress<std::uint8_t, 2048>({0x2C, 0x01, 0x00}, 8192, true)), CCorruptLZWBlock);
    // A block that decodes to more elements than the block holds.
    EXPECT_THROW((Decompress<std::uint8_t, 2048>(bytes, 8000, true)), CCorruptLZWBlock);
    // Random garbage: an error or some elements, never more than the block.
    std::mt19937 rng(1);
    for (int i = 0; i < 200; ++i) {
        std::vector<std::uint8_t> garbage(1 + rng() % 300);
        for (auto& b : garbage) {
            b = static_cast<std::uint8_t>(rng());
        }
        try {
            EXPECT_LE((Decompress<std::uint16_t, 4096>(garbage, 16384, false).size()), 16384u);
        } catch (const CCorruptLZWBlock&) {
        }
    }
}
