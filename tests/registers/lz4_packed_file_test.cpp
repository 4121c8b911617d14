#include "registers/lz4_packed_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/files.h"
#include "registers/lz4_coder.h"

namespace {

using Bytes = std::vector<uint8_t>;

uint64_t GetU64(const Bytes& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | b[at + i];
    return v;
}

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Mostly zeros with scattered bytes: compresses fast even with the 16 MiB window.
Bytes MakeSparse(size_t n) {
    Bytes v(n, 0);
    std::mt19937 rng(4);
    for (size_t i = 0; i < n; i += 4096 + rng() % 512)
        v[i] = uint8_t(rng());
    return v;
}

class PackedFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("quarnel_packed_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Writes data through a temporary source file; returns the packed file's bytes.
    Bytes Pack(const Bytes& data, uint16_t nValue, bool& bOk) {
        FILE* pSource = std::tmpfile();
        if (!data.empty()) std::fwrite(data.data(), 1, data.size(), pSource);
        std::rewind(pSource);
        bOk = WriteLZ4eRandomAccessFile((m_dir / "t.packed.lz4").wstring(), pSource, data.size(), nValue);
        std::fclose(pSource);
        return ReadAll(m_dir / "t.packed.lz4");
    }

    std::filesystem::path m_dir;
};

// Decodes every bucket through the offset table and checks the header.
void CheckPacked(const Bytes& file, const Bytes& data, uint16_t nValue) {
    const uint64_t nBuckets = (data.size() + LZ4_PACKED_BUCKET_SIZE - 1) / LZ4_PACKED_BUCKET_SIZE;
    const uint64_t nTableEnd = 32 + 8 * nBuckets;
    ASSERT_GE(file.size(), nTableEnd);
    EXPECT_EQ(GetU64(file, 0), 32 + file.size() - nTableEnd);
    EXPECT_EQ(GetU64(file, 8), data.size());
    EXPECT_EQ(GetU64(file, 16), LZ4_PACKED_BUCKET_SIZE);
    EXPECT_EQ(file[24] | file[25] << 8, nValue);
    EXPECT_EQ(file[26] | file[27], 0);
    EXPECT_EQ(std::memcmp(file.data() + 28, "LZ4e", 4), 0);
    for (uint64_t k = 0; k < nBuckets; ++k) {
        const uint64_t nBegin = GetU64(file, 32 + 8 * k);
        const uint64_t nEnd = k + 1 < nBuckets ? GetU64(file, 32 + 8 * (k + 1)) : file.size();
        ASSERT_LE(nBegin, nEnd);
        ASSERT_LE(nEnd, file.size());
        const size_t nOffset = size_t(k * LZ4_PACKED_BUCKET_SIZE);
        const size_t nLength = std::min<size_t>(data.size() - nOffset, LZ4_PACKED_BUCKET_SIZE);
        Bytes bucket(nLength);
        ASSERT_TRUE(DecodeLZ4Sequences(std::span(file.data() + nBegin, nEnd - nBegin), bucket, true));
        EXPECT_TRUE(std::equal(bucket.begin(), bucket.end(), data.begin() + nOffset));
    }
}

TEST_F(PackedFile, BucketsOfSixteenMiB) {
    for (size_t n : {size_t(0), size_t(1000), size_t(LZ4_PACKED_BUCKET_SIZE), size_t(LZ4_PACKED_BUCKET_SIZE + 1)}) {
        SCOPED_TRACE(n);
        const Bytes data = MakeSparse(n);
        bool bOk = false;
        const Bytes file = Pack(data, 0xBEEF, bOk);
        ASSERT_TRUE(bOk);
        CheckPacked(file, data, 0xBEEF);
        if (n == LZ4_PACKED_BUCKET_SIZE + 1) {
            // The second bucket holds the one last byte: a token with one literal.
            EXPECT_EQ(Bytes(file.end() - 2, file.end()), Bytes({0x10, data.back()}));
        }
    }
    const Bytes log = ReadAll(m_dir / "t.packed.lz4.log");
    const std::string line(log.begin(), log.end());
    EXPECT_EQ(line.rfind("Compressed bucket 1. Packed 16777217 of 16777217 (100%). Compression ratio ", 0), 0u)
        << line;
}

TEST_F(PackedFile, ShortSourceFailsAndKeepsTheOldFile) {
    const Bytes data = MakeSparse(5000);
    bool bOk = false;
    const Bytes before = Pack(data, 1, bOk);
    ASSERT_TRUE(bOk);
    FILE* pSource = std::tmpfile();
    std::fwrite(data.data(), 1, 100, pSource);
    std::rewind(pSource);
    EXPECT_FALSE(WriteLZ4eRandomAccessFile((m_dir / "t.packed.lz4").wstring(), pSource, 5000, 2));
    std::fclose(pSource);
    EXPECT_EQ(ReadAll(m_dir / "t.packed.lz4"), before);
}

}  // namespace
