// Cross-checks of the LZ4 coders against liblz4, in both directions.
#include <gtest/gtest.h>
#include <lz4.h>

#include <cstring>

#include "registers/lz4_coder.h"
#include "registers/lz4_test_data.h"

namespace {

// Decodes the standard sequences of [p, p + n) with liblz4 into exactly nSize bytes.
// Our blocks keep no LZ4 end-of-block margin (the last match may run to the last byte and
// be followed only by an empty token), while liblz4 insists on a few bytes after a match's
// length bytes even when it decodes partially: the sequences get padding behind them, and
// the partial decoder stops as soon as the requested size is reached, without reading it.
int DecodeWithLibLZ4(const uint8_t* p, size_t n, std::vector<char>& decoded, int nSize) {
    std::vector<char> padded(p, p + n);
    padded.resize(n + 16, 0);
    decoded.assign(size_t(nSize) + 1, 0);
    return LZ4_decompress_safe_partial(padded.data(), decoded.data(), int(padded.size()), nSize,
                                       nSize);
}

// Our "LZ4 " chunks carry standard LZ4 block sequences: liblz4 decodes their payload.
TEST(LZ4Peer, LibLZ4DecodesOurChunks) {
    for (const TTestInput& input : MakeLZ4TestCorpus()) {
        SCOPED_TRACE(input.m_sName);
        TByteBuffer chunk;
        ASSERT_TRUE(CompressLZ4(input.m_data, chunk));
        const int nSize = int(input.m_data.size());
        std::vector<char> decoded;
        ASSERT_EQ(DecodeWithLibLZ4(chunk.data() + LZ4_CHUNK_HEADER_SIZE,
                                   chunk.size() - LZ4_CHUNK_HEADER_SIZE, decoded, nSize),
                  nSize);
        EXPECT_TRUE(input.m_data.empty() ||
                    std::memcmp(decoded.data(), input.m_data.data(), input.m_data.size()) == 0);
    }
}

// Blocks made by liblz4, wrapped in our chunk header, decode with our decoder; that
// includes overlapping matches with offsets below 16, which our writers never make.
TEST(LZ4Peer, OurDecoderReadsLibLZ4Blocks) {
    for (const TTestInput& input : MakeLZ4TestCorpus()) {
        SCOPED_TRACE(input.m_sName);
        const int nSize = int(input.m_data.size());
        std::vector<char> block(LZ4_compressBound(nSize) + 1);
        const int nBlock = LZ4_compress_default(reinterpret_cast<const char*>(input.m_data.data()),
                                                block.data(), nSize, int(block.size()));
        ASSERT_GT(nBlock, 0);
        TByteBuffer chunk(LZ4_CHUNK_HEADER_SIZE);
        std::memcpy(chunk.data(), "LZ4 ", 4);
        const uint32_t fields[] = {uint32_t(nSize), uint32_t(LZ4_CHUNK_HEADER_SIZE + nBlock), 0};
        for (int f = 0; f < 3; ++f)
            for (int i = 0; i < 4; ++i)
                chunk[4 + 4 * f + i] = uint8_t(fields[f] >> (8 * i));
        chunk.insert(chunk.end(), block.begin(), block.begin() + nBlock);
        TByteBuffer decoded;
        ASSERT_TRUE(DecompressLZ4Chunk(chunk, decoded));
        EXPECT_EQ(decoded, input.m_data);
    }
}

// Each chunk of our parallel container is a standard block too.
TEST(LZ4Peer, LibLZ4DecodesEveryChunkOfOurContainer) {
    const std::vector<uint8_t> input = MakeRegisterLikeBytes(3 << 20, 77);
    TByteBuffer container;
    ASSERT_TRUE(CompressLZ4Container(input, container, 5));
    size_t at = LZ4_CONTAINER_HEADER_SIZE, nDone = 0;
    auto u32 = [&](size_t i) {
        return uint32_t(container[i]) | uint32_t(container[i + 1]) << 8 |
               uint32_t(container[i + 2]) << 16 | uint32_t(container[i + 3]) << 24;
    };
    for (int k = 0; k < 5; ++k) {
        const int nSize = int(u32(at + 4)), nChunk = int(u32(at + 8));
        std::vector<char> decoded;
        ASSERT_EQ(DecodeWithLibLZ4(container.data() + at + 16, nChunk - 16, decoded, nSize), nSize);
        EXPECT_EQ(0, std::memcmp(decoded.data(), input.data() + nDone, nSize));
        at += nChunk;
        nDone += nSize;
    }
    EXPECT_EQ(nDone, input.size());
    EXPECT_EQ(at, container.size());
}

}  // namespace
