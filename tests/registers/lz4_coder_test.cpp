#include "registers/lz4_coder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include "platform/system_info.h"

#include "registers/lz4_test_data.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Header(const char* magic, uint32_t nUncompressed, uint32_t nChunkSize) {
    Bytes b(magic, magic + 4);
    for (uint32_t v : {nUncompressed, nChunkSize, 0u})
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Compress(const Bytes& input, bool bExtended) {
    Bytes out;
    EXPECT_TRUE(bExtended ? CompressLZ4e(input, out) : CompressLZ4(input, out));
    return out;
}

Bytes Decompress(const Bytes& chunk) {
    Bytes out;
    EXPECT_TRUE(DecompressLZ4Chunk(chunk, out));
    return out;
}

TEST(LZ4Coder, EmptyInputGivesHeaderAndOneEmptyToken) {
    EXPECT_EQ(Compress({}, false), Concat(Header("LZ4 ", 0, 17), {0x00}));
    EXPECT_EQ(Compress({}, true), Concat(Header("LZ4e", 0, 17), {0x00}));
    EXPECT_TRUE(Decompress(Compress({}, false)).empty());
}

TEST(LZ4Coder, TwentyEqualBytesGiveThirtyByteChunk) {
    const Bytes input(20, 'a');
    // 4 literals + match 4 at offset 4; match 8 at offset 8; match 4 at offset 4; empty token.
    const Bytes expected = Concat(Header("LZ4 ", 20, 30),
                                  {0x40, 'a', 'a', 'a', 'a', 4, 0, 0x04, 8, 0, 0x00, 4, 0, 0x00});
    EXPECT_EQ(Compress(input, false), expected);
    EXPECT_EQ(Decompress(expected), input);
}

TEST(LZ4Coder, HundredEqualBytesUseDistanceSixteenForTheLongMatch) {
    const Bytes input(100, 7);
    // 4 literals + 4 at 4; 8 at 8; 84 at 16 (nibble 15, extended byte 84 - 19 = 65); empty.
    const Bytes expected = Concat(Header("LZ4e", 100, 31),
                                  {0x40, 7, 7, 7, 7, 4, 0, 0x04, 8, 0, 0x0F, 65, 16, 0, 0x00});
    EXPECT_EQ(Compress(input, true), expected);
    EXPECT_EQ(Decompress(expected), input);
    const Bytes standard = Compress(input, false);
    EXPECT_EQ(Decompress(standard), input);
    // Standard sequences carry the match length bytes after the offset.
    EXPECT_EQ(Bytes(standard.begin() + 16, standard.end()),
              Bytes({0x40, 7, 7, 7, 7, 4, 0, 0x04, 8, 0, 0x0F, 16, 0, 65, 0x00}));
}

TEST(LZ4Coder, ThreeBytesAreOneLiteralSequence) {
    EXPECT_EQ(Compress({1, 2, 3}, true), Concat(Header("LZ4e", 3, 20), {0x30, 1, 2, 3}));
}

struct TSequenceCase {
    const char* m_szName;
    bool m_bExtended;
    uint64_t m_nLiterals, m_nMatch, m_nDistance;
    Bytes m_expectedWithoutLiterals;  // token, length bytes, match part (literals left out)
};

TEST(LZ4Coder, SequenceWritersEncodeLengthsAndOffsets) {
    const TSequenceCase cases[] = {
        {"15 literals", true, 15, 0, 0, {0xF0, 0}},
        {"270 literals", true, 270, 0, 0, {0xF0, 255, 0}},
        {"14 literals", false, 14, 0, 0, {0xE0}},
        {"match 18 near", true, 0, 18, 100, {0x0E, 100, 0}},
        {"match 19 near", true, 0, 19, 100, {0x0F, 0x00, 100, 0}},
        {"match 19 far", true, 0, 19, 70000, {0x0F, 0x80, 0x70, 0x11, 0x01}},
        {"match 146 far", true, 0, 146, 70000, {0x0F, 0xFF, 0, 0x70, 0x11, 0x01}},
        {"match 146+255 near", true, 0, 401, 9, {0x0F, 0x7F, 255, 0, 9, 0}},
        {"standard match 19", false, 0, 19, 300, {0x0F, 0x2C, 0x01, 0}},
        {"standard match 19+255", false, 0, 274, 65535, {0x0F, 0xFF, 0xFF, 255, 0}},
        {"standard 15 literals and match 4", false, 15, 4, 4, {0xF0, 0, 4, 0}},
    };
    for (const TSequenceCase& tc : cases) {
        SCOPED_TRACE(tc.m_szName);
        const Bytes literals(tc.m_nLiterals, 'x');
        Bytes out(1024);
        const size_t n = tc.m_bExtended
                             ? WriteLZ4eSequence(out.data(), tc.m_nLiterals, tc.m_nMatch,
                                                 literals.data(), tc.m_nDistance)
                             : WriteLZ4Sequence(out.data(), tc.m_nLiterals, tc.m_nMatch,
                                                literals.data(), tc.m_nDistance);
        out.resize(n);
        // Drop the literals: they follow the token and its literal length bytes.
        const size_t nLengthBytes = tc.m_nLiterals >= 15 ? 1 + (tc.m_nLiterals - 15) / 255 : 0;
        ASSERT_GE(out.size(), 1 + nLengthBytes + tc.m_nLiterals);
        Bytes shape(out.begin(), out.begin() + 1 + nLengthBytes);
        shape.insert(shape.end(), out.begin() + 1 + nLengthBytes + tc.m_nLiterals, out.end());
        EXPECT_EQ(shape, tc.m_expectedWithoutLiterals);
    }
}

// A repeat 70,000 bytes back is used with a three-byte offset only from 19 bytes on.
TEST(LZ4Coder, FarRepeatNeedsNineteenBytes) {
    for (size_t nRepeat : {18u, 19u}) {
        SCOPED_TRACE(nRepeat);
        Bytes input = MakeRandomBytes(70000, 1);
        input.insert(input.end(), input.begin(), input.begin() + nRepeat);
        const Bytes chunk = Compress(input, true);
        EXPECT_EQ(Decompress(chunk), input);
        // The chunk ends with the far match (extension byte 0x80, offset 70,000) and the
        // empty last token, or with the repeat as literals.
        const Bytes farEnd = {0x80, 0x70, 0x11, 0x01, 0x00};
        EXPECT_EQ(Bytes(chunk.end() - 5, chunk.end()) == farEnd, nRepeat == 19);
        if (nRepeat == 18) {
            EXPECT_EQ(Bytes(chunk.end() - 18, chunk.end()), Bytes(input.begin(), input.begin() + 18));
        }
    }
}

TEST(LZ4Coder, RoundTripOnCorpusBothKinds) {
    for (const TTestInput& input : MakeLZ4TestCorpus()) {
        SCOPED_TRACE(input.m_sName);
        for (bool bExtended : {false, true}) {
            // The extended coder scans a 16 MiB window: its large inputs are left to the
            // benchmark and the far-match test below.
            if (bExtended && input.m_data.size() > (1 << 20))
                continue;
            const Bytes chunk = Compress(input.m_data, bExtended);
            EXPECT_LE(chunk.size(), GetLZ4ChunkBound(input.m_data.size()));
            EXPECT_EQ(Decompress(chunk), input.m_data);
            // The bare sequences decode without any slack past the output.
            Bytes exact(input.m_data.size());
            EXPECT_TRUE(DecodeLZ4Sequences(std::span(chunk).subspan(16), exact, bExtended));
            EXPECT_EQ(exact, input.m_data);
        }
    }
}

// Far matches of the extended coder: a block repeated 1 MiB later.
TEST(LZ4Coder, ExtendedCoderFindsMatchesBeyondSixtyFourKiB) {
    Bytes input = MakeRandomBytes(1 << 20, 3);
    input.insert(input.end(), input.begin(), input.begin() + (1 << 20));
    const Bytes extended = Compress(input, true);
    const Bytes standard = Compress(input, false);
    EXPECT_LT(extended.size(), input.size() * 6 / 10);
    EXPECT_GT(standard.size(), input.size());
    EXPECT_EQ(Decompress(extended), input);
    EXPECT_EQ(Decompress(standard), input);
}

size_t CountLive(CLZ4HashChains& chains, uint32_t nHash) {
    const CLZ4HashChains::TChain& chain = chains.GetChain(nHash);
    return chain.m_vEntries.size() - chain.m_nStart;
}

TEST(LZ4Coder, HashChainsAreCutAndPruned) {
    CLZ4HashChains chains;
    for (uint32_t i = 0; i < 5000; ++i)
        chains.AppendPosition(7, i);
    // Cut at 4096 to the newest 4064, then filled again: between 4064 and 4096 remain.
    EXPECT_EQ(CountLive(chains, 7), 4064u + (5000 - 4096) % 32);
    EXPECT_EQ(chains.m_vChains[7].m_vEntries.back().m_nPosition, 4999u);

    CLZ4HashChains pruned;
    for (uint32_t i : {0u, 10u, 100000u, 165535u, 165536u, 165537u})
        pruned.AppendPosition(1, i);
    PruneLZ4HashChains(pruned, 231073);  // 165537 is 65,536 behind: dropped with the older
    EXPECT_EQ(CountLive(pruned, 1), 0u);
    for (uint32_t i : {231073u, 231074u})
        pruned.AppendPosition(1, i);
    PruneLZ4HashChains(pruned, 231073 + 65535);
    EXPECT_EQ(CountLive(pruned, 1), 2u);
    PruneLZ4HashChains(pruned, 231073 + 65536);
    EXPECT_EQ(CountLive(pruned, 1), 1u);

    CLZ4HashChains far;
    for (uint32_t i : {0u, 1u, 2u})
        far.AppendPosition(1, i);
    PruneLZ4eHashChains(far, 16777217);  // 1 lies 16 MiB behind, 2 does not
    ASSERT_EQ(CountLive(far, 1), 1u);
    EXPECT_EQ(far.m_vChains[1].m_vEntries.back().m_nPosition, 2u);
}

TEST(LZ4Coder, HashOfFourBytes) {
    const uint8_t p[] = {0x01, 0x02, 0x03, 0x04};
    const uint32_t v = 0x04030201;
    EXPECT_EQ(ComputeLZ4Hash(p), (v ^ (v >> 15)) & 0xFFFF);
}

// Overlapping matches decode byte by byte as the format defines, also with offsets our own
// writers never use (1 to 15 with a longer match).
TEST(LZ4Coder, DecoderRepeatsShortOffsetPatterns) {
    for (uint8_t nOffset = 1; nOffset < 20; ++nOffset) {
        SCOPED_TRACE(int(nOffset));
        Bytes literals;
        for (uint8_t i = 0; i < nOffset; ++i)
            literals.push_back(uint8_t('a' + i));
        Bytes expected = literals;
        for (int i = 0; i < 200; ++i)
            expected.push_back(literals[i % nOffset]);
        Bytes seq(1024);
        size_t n = WriteLZ4Sequence(seq.data(), nOffset, 200, literals.data(), nOffset);
        n += WriteLZ4Sequence(seq.data() + n, 0, 0, nullptr, 0);
        seq.resize(n);
        Bytes chunk = Concat(Header("LZ4 ", uint32_t(expected.size()), uint32_t(16 + n)), seq);
        EXPECT_EQ(Decompress(chunk), expected);
    }
}

TEST(LZ4Coder, VersionTwoChunkTakesSizeFromLastField) {
    Bytes chunk = Compress({5, 6, 7, 8, 9}, false);
    chunk[3] = '2';
    std::memset(chunk.data() + 4, 0xEE, 4);
    chunk[12] = 5;
    EXPECT_EQ(Decompress(chunk), Bytes({5, 6, 7, 8, 9}));
}

TEST(LZ4Coder, DecoderRejectsMalformedChunks) {
    const Bytes good = Compress(Bytes(20, 'a'), false);  // see TwentyEqualBytes...
    struct TCase {
        const char* m_szName;
        Bytes m_chunk;
    };
    auto with = [&](size_t i, uint8_t v) {
        Bytes b = good;
        b[i] = v;
        return b;
    };
    const TCase cases[] = {
        {"too short for a header", Bytes(good.begin(), good.begin() + 15)},
        {"wrong magic", with(0, 'X')},
        {"chunk size beyond input", with(8, 31)},
        {"stray byte after the chunk", Concat(good, {0x00})},
        {"chunk size below header", with(8, 15)},
        {"uncompressed size too large", with(4, 21)},
        {"uncompressed size too small", with(4, 19)},
        {"offset zero", with(21, 0)},
        {"offset before output start", with(21, 5)},
        {"truncated in the offset", Concat(Header("LZ4 ", 20, 22), {0x40, 'a', 'a', 'a', 'a', 4})},
        {"literal count past input", Concat(Header("LZ4 ", 20, 18), {0x50, 'a'})},
        {"literal length bytes past input", Concat(Header("LZ4 ", 300, 18), {0xF0, 255})},
        {"match past declared size", Concat(Header("LZ4 ", 7, 23), {0x40, 1, 2, 3, 4, 4, 0})},
        {"implausible size", Concat(Header("LZ4 ", 0xFFFFFFFF, 17), {0x00})},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.m_szName);
        Bytes out = {1, 2, 3};
        EXPECT_FALSE(DecompressLZ4Chunk(tc.m_chunk, out));
        EXPECT_TRUE(out.empty());
    }
}

TEST(LZ4Coder, DecoderRejectsMalformedExtendedSequences) {
    const Bytes cases[] = {
        {0x4F, 1, 2, 3, 4},                     // input ends before the extension byte
        {0x4F, 1, 2, 3, 4, 0x7F},               // ... in the continued length
        {0x4F, 1, 2, 3, 4, 0x80, 4, 0},         // ... in a three-byte offset
        {0x4F, 1, 2, 3, 4, 0x00, 5, 0, 0},      // offset 5 before the start
    };
    for (const Bytes& seq : cases) {
        Bytes out(23);
        EXPECT_FALSE(DecodeLZ4Sequences(seq, out, true));
    }
}

TEST(LZ4Container, PiecesFollowCoreCountRoundedToSixteen) {
    struct TCase {
        uint64_t m_nLength;
        uint32_t m_nPieces;
        std::vector<uint32_t> m_vPieceSizes;
    };
    const TCase cases[] = {
        {1000000, 8, {125008, 125008, 125008, 125008, 125008, 125008, 125008, 124944}},
        {1048576, 8, std::vector<uint32_t>(8, 131072)},
        {100, 8, {16, 16, 16, 16, 16, 16, 4, 0}},
        {0, 3, {0, 0, 0}},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.m_nLength);
        const Bytes input = MakeRegisterLikeBytes(tc.m_nLength, 11);
        Bytes container;
        ASSERT_TRUE(CompressLZ4Container(input, container, tc.m_nPieces));
        ASSERT_GE(container.size(), 32u);
        EXPECT_EQ(std::string(container.begin(), container.begin() + 4), "lz4 ");
        auto u32 = [&](size_t at) {
            return uint32_t(container[at]) | uint32_t(container[at + 1]) << 8 |
                   uint32_t(container[at + 2]) << 16 | uint32_t(container[at + 3]) << 24;
        };
        EXPECT_EQ(u32(4), tc.m_nLength);
        EXPECT_EQ(u32(8), container.size() - 32);
        EXPECT_EQ(u32(12), tc.m_nPieces);
        EXPECT_EQ(Bytes(container.begin() + 16, container.begin() + 32), Bytes(16, 0));
        size_t at = 32;
        for (uint32_t nPieceSize : tc.m_vPieceSizes) {
            EXPECT_EQ(std::string(container.begin() + at, container.begin() + at + 4), "LZ4 ");
            EXPECT_EQ(u32(at + 4), nPieceSize);
            at += u32(at + 8);
        }
        EXPECT_EQ(at, container.size());
        EXPECT_EQ(Decompress(container), input);
    }
}

TEST(LZ4Container, ThreadedCompressionChoosesContainerForLargeInputs) {
    const Bytes small = MakeRegisterLikeBytes(LZ4_PARALLEL_THRESHOLD, 5);
    Bytes out;
    ASSERT_TRUE(CompressLZ4WithThreads(small, out));
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "LZ4 ");
    EXPECT_EQ(Decompress(out), small);

    const Bytes large = MakeRegisterLikeBytes(LZ4_PARALLEL_THRESHOLD + 1, 5);
    ASSERT_TRUE(CompressLZ4WithThreads(large, out));
    if (platform::GetPhysicalCoreCount() > 1) {
        EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "lz4 ");
    }
    EXPECT_EQ(Decompress(out), large);
}

TEST(LZ4Container, DecoderRejectsMalformedContainers) {
    const Bytes input = MakeRegisterLikeBytes(5000, 2);
    Bytes good;
    ASSERT_TRUE(CompressLZ4Container(input, good, 3));
    auto with32 = [&](size_t at, uint32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    const uint32_t nSum = uint32_t(good.size() - 32);
    const Bytes cases[] = {
        Bytes(good.begin(), good.begin() + 31),           // short header
        Bytes(good.begin(), good.end() - 1),              // truncated last chunk
        with32(4, 4999),                                  // total smaller than the chunks
        with32(4, 5001),                                  // total larger than the chunks
        Concat(good, {0x00}),                             // stray byte after the chunks
        with32(8, nSum + 1),                              // sum past the input
        with32(8, nSum - 1),                              // sum cuts the last chunk
        with32(12, 2),                                    // fewer chunks than stored
        with32(12, 4),                                    // more chunks than stored
        with32(12, 0xFFFFFFFF),                           // absurd chunk count
        with32(32 + 8, 0xFFFFFF),                         // first chunk's size past the sum
        with32(32 + 4, 0),                                // first chunk's size smaller
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        Bytes out;
        EXPECT_FALSE(DecompressLZ4Chunk(cases[i], out));
        EXPECT_TRUE(out.empty());
    }
    Bytes out;
    EXPECT_TRUE(DecompressLZ4Chunk(good, out));
    EXPECT_EQ(out, input);
}

// A chunk may not reach back into the output of the chunk before it.
TEST(LZ4Container, ChunkMatchesStayInsideTheirOwnChunk) {
    Bytes first = Compress({1, 2, 3, 4, 5, 6, 7, 8}, false);
    Bytes second = Concat(Header("LZ4 ", 4, 20), {0x00, 8, 0, 0x00});
    Bytes container = {'l', 'z', '4', ' ', 12, 0, 0, 0};
    const uint32_t nSum = uint32_t(first.size() + second.size());
    for (uint32_t v : {nSum, 2u})
        for (int i = 0; i < 4; ++i)
            container.push_back(uint8_t(v >> (8 * i)));
    container.resize(32, 0);
    container = Concat(Concat(container, first), second);
    Bytes out;
    EXPECT_FALSE(DecompressLZ4Chunk(container, out));
}

TEST(LZ4Coder, MagicOfCompressedFiles) {
    for (const char* magic : {"LZ4 ", "LZ4e", "lz4 ", "lz4e"})
        EXPECT_TRUE(IsLZ4Magic(reinterpret_cast<const uint8_t*>(magic))) << magic;
    for (const char* magic : {"LZ42", "lz42", "LZ4x", "\xFF\xFF\xFF\xFF"})
        EXPECT_FALSE(IsLZ4Magic(reinterpret_cast<const uint8_t*>(magic))) << magic;
}

}  // namespace

namespace {

// The container's pieces are compressed on threads of their own (run under ThreadSanitizer).
TEST(LZ4Concurrency, ContainerPiecesOnThreads) {
    const std::vector<uint8_t> input = MakeRegisterLikeBytes(300000, 21);
    std::vector<uint8_t> container, back;
    ASSERT_TRUE(CompressLZ4Container(input, container, 8));
    ASSERT_TRUE(DecompressLZ4Chunk(container, back));
    EXPECT_EQ(back, input);
}

}  // namespace
