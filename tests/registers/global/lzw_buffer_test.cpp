#include "registers/global/lzw_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "core/chess_exception.h"
#include "platform/files.h"
#include "platform/text.h"

using namespace RandomAccessLZWBuffer;

namespace {

// A file in the temporary folder, removed at the end of the test.
class CTempFile {
public:
    explicit CTempFile(const std::string& name)
    {
        // Test processes run in parallel: a random part keeps their names apart.
        static const std::string prefix = "quarnel_lzw_" + std::to_string(std::random_device{}()) + "_";
        static int nCounter = 0;
        m_path = std::filesystem::temp_directory_path() / (prefix + std::to_string(++nCounter) + "_" + name);
    }
    ~CTempFile()
    {
        std::error_code error;
        std::filesystem::remove(m_path, error);
    }
    std::wstring WidePath() const { return platform::Utf8ToWide(m_path.string()); }
    std::vector<std::uint8_t> ReadBytes() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    std::filesystem::path m_path;
};

std::uint64_t ReadLE64(const std::vector<std::uint8_t>& bytes, std::size_t nOffset)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | bytes[nOffset + i];
    }
    return v;
}

void WriteLE64(std::vector<std::uint8_t>& bytes, std::size_t nOffset, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i) {
        bytes[nOffset + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

// Data shaped like mate-distance tables: runs of small values, some "unknown" (all ones).
template <typename T>
std::vector<T> MakeTableData(std::uint64_t nCount, std::uint32_t nSeed, bool bAllOnes = true)
{
    std::mt19937 rng(nSeed);
    std::vector<T> data(nCount);
    std::uint64_t i = 0;
    while (i < nCount) {
        T v = static_cast<T>(rng() % 12);
        if (bAllOnes && rng() % 7 == 0) {
            v = static_cast<T>(~T{0});
        }
        const std::uint32_t nRun = 1 + rng() % 30;
        for (std::uint32_t k = 0; k < nRun && i < nCount; ++k) {
            data[i++] = v;
        }
    }
    return data;
}

template <typename TBuffer>
std::unique_ptr<TBuffer> MakeBuffer(bool bPlain)
{
    if constexpr (requires { TBuffer(true); }) {
        return std::make_unique<TBuffer>(bPlain);
    } else {
        return std::make_unique<TBuffer>();
    }
}

template <typename TBuffer>
constexpr bool kAlwaysPlain = !requires { TBuffer(true); };

template <typename TBuffer, typename T>
void ExpectAllElements(TBuffer& buffer, const std::vector<T>& data)
{
    ASSERT_EQ(buffer.GetElementCount(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(buffer.Get(i), data[i]) << "index " << i;
    }
}

template <typename TBuffer>
class LZWBuffer : public ::testing::Test {};

using TBufferTypes = ::testing::Types<CLZWBuffer8x8192, CLZWBuffer8x16384, CLZWBuffer16x8192, CLZWBuffer16x16384,
                                      CLZWWriter8, CLZWWriter16>;
TYPED_TEST_SUITE(LZWBuffer, TBufferTypes);

}  // namespace

TEST(LZWBufferLayout, TwentyThousandBytesGiveThreeBlocksTheFirstAtOffset56)
{
    const auto data = MakeTableData<std::uint8_t>(20000, 1);
    CLZWBuffer8x8192 buffer(false);
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), true));
    EXPECT_EQ(buffer.GetBlockCount(), 3u);
    EXPECT_EQ(buffer.GetBlockOffset(0), 56u);
    EXPECT_LT(buffer.GetBlockOffset(0), buffer.GetBlockOffset(1));
    EXPECT_LT(buffer.GetBlockOffset(1), buffer.GetBlockOffset(2));
    EXPECT_LT(buffer.GetBlockOffset(2), buffer.GetPackedSize() - 8);
    // The last block holds 20,000 - 2 * 8,192 = 3,616 elements.
    EXPECT_EQ(buffer.Get(2 * 8192 + 3615), data[19999]);
    ExpectAllElements(buffer, data);

    CTempFile file("layout.packed.lzw");
    ASSERT_TRUE(buffer.Save(file.WidePath(), true, 0x0006));
    const auto bytes = file.ReadBytes();
    ASSERT_EQ(bytes.size(), buffer.GetPackedSize() - 8);  // Save writes no padding
    EXPECT_EQ(ReadLE64(bytes, 0), bytes.size());  // extended dictionary: top bit clear
    EXPECT_EQ(ReadLE64(bytes, 8), 20000u);
    EXPECT_EQ(bytes[16] | (bytes[17] << 8), 8192);
    EXPECT_EQ(bytes[24], 6);
    EXPECT_EQ(ReadLE64(bytes, 32), 56u);
}

TYPED_TEST(LZWBuffer, EveryElementReadsBackInMemoryAndFromDisk)
{
    const std::uint32_t B = MakeBuffer<TypeParam>(true)->GetBlockSize();
    const bool bWide = MakeBuffer<TypeParam>(true)->GetElementSize() == 2;
    for (const bool bPlain : {true, false}) {
        if (kAlwaysPlain<TypeParam> && !bPlain) {
            continue;
        }
        // A count that is a multiple of the block length, one more (a last block of one
        // element) and one that ends mid-block.
        for (const std::uint64_t nCount : {std::uint64_t{3} * B, std::uint64_t{3} * B + 1, std::uint64_t{2} * B + 777}) {
            SCOPED_TRACE(testing::Message() << "plain " << bPlain << " count " << nCount);
            auto check = [&](const auto& data) {
                auto buffer = MakeBuffer<TypeParam>(bPlain);
                ASSERT_TRUE(buffer->Pack(nCount, data.data(), false));
                EXPECT_EQ(buffer->GetBlockCount(), (nCount + B - 1) / B);
                ExpectAllElements(*buffer, data);
                auto [pAll, nBytes] = buffer->UnpackAll();
                ASSERT_EQ(nBytes, nCount * buffer->GetElementSize());
                EXPECT_EQ(std::memcmp(pAll.get(), data.data(), nBytes), 0);

                CTempFile file("every.packed.lzw");
                ASSERT_TRUE(buffer->Save(file.WidePath(), false, bWide ? 4 : 0));
                for (const bool bDisk : {false, true}) {
                    auto loaded = MakeBuffer<TypeParam>(bPlain);
                    ASSERT_TRUE(loaded->Load(file.WidePath(), bDisk));
                    EXPECT_EQ(loaded->IsDiskAccessMode(), bDisk);
                    EXPECT_EQ(loaded->Get(0), data[0]);
                    EXPECT_EQ(loaded->Get(nCount - 1), data[nCount - 1]);
                    ExpectAllElements(*loaded, data);
                    auto [pLoaded, nLoaded] = loaded->UnpackAll();
                    ASSERT_EQ(nLoaded, nBytes);
                    EXPECT_EQ(std::memcmp(pLoaded.get(), data.data(), nBytes), 0);
                    EXPECT_EQ(loaded->GetSize(), bDisk ? 40 + 8 * loaded->GetBlockCount() : buffer->GetPackedSize());
                }
            };
            if (bWide) {
                check(MakeTableData<std::uint16_t>(nCount, 7, !bPlain));
            } else {
                check(MakeTableData<std::uint8_t>(nCount, 7));
            }
        }
    }
}

TEST(LZWBuffer, PlainDictionaryIsMarkedInTheFileAndNotInMemory)
{
    const auto data = MakeTableData<std::uint8_t>(5000, 2);
    CLZWWriter8 writer;
    ASSERT_TRUE(writer.Pack(data.size(), data.data(), true));
    writer.SetHeaderField(0xA1B2C3D4u);
    CTempFile file("plain.packed.lzw");
    ASSERT_TRUE(writer.Save(file.WidePath(), true, 2));
    const auto bytes = file.ReadBytes();
    EXPECT_EQ(ReadLE64(bytes, 0), bytes.size() | 0x8000000000000000ull);

    CLZWBuffer8x16384 reader(true);
    ASSERT_TRUE(reader.Load(file.WidePath(), false));
    EXPECT_EQ(reader.GetHeaderField(), 0xA1B2C3D4u);
    EXPECT_EQ(reader.GetPackedSize(), bytes.size() + 8);
    ExpectAllElements(reader, data);
}

TEST(LZWBuffer, FileWrittenFromAFileHasPaddingAfterEveryChunkAndReadsAlike)
{
    constexpr std::uint64_t B = 16384;
    const auto data = MakeTableData<std::uint16_t>(5 * B + 100, 3, false);
    CTempFile source("source.precalc");
    {
        std::vector<std::uint8_t> raw(data.size() * 2);
        std::memcpy(raw.data(), data.data(), raw.size());
        source.WriteBytes(raw);
    }
    CTempFile chunked("chunked.packed.lzw");
    CTempFile whole("whole.packed.lzw");
    for (const std::uint64_t nChunk : {std::uint64_t{1} << 29, 2 * B}) {
        const CTempFile& target = nChunk == 2 * B ? chunked : whole;
        FILE* pSource = platform::OpenFile(source.WidePath(), "rb");
        ASSERT_NE(pSource, nullptr);
        CLZWWriter16 writer;
        const bool bWritten = nChunk == 2 * B ? writer.WritePackedFileInChunks(target.WidePath(), pSource, data.size(), 4 | 2, nChunk)
                                              : writer.WritePackedFileFromFile(target.WidePath(), pSource, data.size(), 4 | 2);
        std::fclose(pSource);
        ASSERT_TRUE(bWritten);
    }
    // One chunk: the blocks, then 8 padding bytes; the data end equals the file size.
    const auto wholeBytes = whole.ReadBytes();
    EXPECT_EQ(ReadLE64(wholeBytes, 0), wholeBytes.size() | 0x8000000000000000ull);
    EXPECT_EQ(wholeBytes[24], 6);
    // Chunks of two blocks: 8 padding bytes behind blocks 1, 3 and 5 (the last).
    const auto chunkedBytes = chunked.ReadBytes();
    EXPECT_EQ(ReadLE64(chunkedBytes, 0), chunkedBytes.size() | 0x8000000000000000ull);
    EXPECT_EQ(chunkedBytes.size(), wholeBytes.size() + 16);
    EXPECT_EQ(ReadLE64(chunkedBytes, 32), 32u + 6 * 8);

    // Packed in memory and saved: the same blocks, without padding.
    CLZWWriter16 packer;
    ASSERT_TRUE(packer.Pack(data.size(), data.data(), true));
    CTempFile saved("saved.packed.lzw");
    ASSERT_TRUE(packer.Save(saved.WidePath(), false, 4 | 2));
    const auto savedBytes = saved.ReadBytes();
    EXPECT_EQ(savedBytes.size() + 8, wholeBytes.size());
    EXPECT_TRUE(std::equal(savedBytes.begin() + 8, savedBytes.end(), wholeBytes.begin() + 8));

    for (const CTempFile* pFile : {&whole, &chunked, &saved}) {
        for (const bool bDisk : {false, true}) {
            CLZWBuffer16x16384 reader(true);
            ASSERT_TRUE(reader.Load(pFile->WidePath(), bDisk));
            ExpectAllElements(reader, data);
        }
    }
}

// A block whose code stream fills the room Pack gives it to its last bytes: the padding
// behind the chunk written from a file still lies inside the image (a read past the image
// shows under the address sanitizer) and is zero, and the file reads back.
TEST(LZWBuffer, PaddingBehindABlockThatFillsItsRoom)
{
    constexpr std::uint64_t B = 16384;
    // Noise at both ends of a block of zeros, sized (by a search) so that the stream ends
    // less than the padding before the end of the room.
    std::mt19937 rng(7);
    std::vector<std::uint8_t> noise(2 * B);
    for (std::uint8_t& v : noise) {
        v = static_cast<std::uint8_t>(rng());
    }
    std::vector<std::uint8_t> data(B, 0);
    std::copy_n(noise.begin(), 3933, data.begin());
    std::copy_n(noise.begin() + B, 1241, data.rbegin());
    CLZWWriter8 packer;
    ASSERT_TRUE(packer.Pack(B, data.data(), false));
    constexpr std::uint64_t nRoomEnd = 32 + 8 + (B + 8) + 32;  // header, table, one block's room
    ASSERT_GT(packer.GetPackedSize(), nRoomEnd);  // data end + 8 padding bytes

    CTempFile source("full_room.precalc");
    source.WriteBytes(data);
    CTempFile packed("full_room.packed.lzw");
    FILE* pSource = platform::OpenFile(source.WidePath(), "rb");
    ASSERT_NE(pSource, nullptr);
    CLZWWriter8 writer;
    const bool bWritten = writer.WritePackedFileFromFile(packed.WidePath(), pSource, B, 0);
    std::fclose(pSource);
    ASSERT_TRUE(bWritten);
    const auto bytes = packed.ReadBytes();
    ASSERT_EQ(bytes.size(), packer.GetPackedSize());
    EXPECT_TRUE(std::all_of(bytes.end() - 8, bytes.end(), [](std::uint8_t b) { return b == 0; }));
    CLZWBuffer8x16384 reader(true);
    ASSERT_TRUE(reader.Load(packed.WidePath(), false));
    ExpectAllElements(reader, data);
}

TEST(LZWBuffer, WriterRefusesAnElementSizeOtherThanItsOwn)
{
    CTempFile source("small.precalc");
    source.WriteBytes(std::vector<std::uint8_t>(100, 1));
    CTempFile target("small.packed.lzw");
    FILE* pSource = platform::OpenFile(source.WidePath(), "rb");
    ASSERT_NE(pSource, nullptr);
    CLZWWriter8 writer;
    EXPECT_FALSE(writer.WritePackedFileFromFile(target.WidePath(), pSource, 50, 4));
    // A source shorter than the count fails too.
    EXPECT_FALSE(writer.WritePackedFileFromFile(target.WidePath(), pSource, 500, 0));
    std::fclose(pSource);
}

TEST(LZWBuffer, PackFailsWhenTheDataCannotBeCoded)
{
    std::mt19937 rng(4);
    // Random 16-bit values compress to more than the room Pack gives a block.
    std::vector<std::uint16_t> noise(40000);
    for (auto& v : noise) {
        v = static_cast<std::uint16_t>(rng() % 1024);
    }
    CLZWBuffer16x8192 buffer(true);
    EXPECT_FALSE(buffer.Pack(noise.size(), noise.data(), true));
    EXPECT_EQ(buffer.GetPackedSize(), 8u);
    // Values the plain 16-bit dictionary lacks cannot be coded at all.
    std::vector<std::uint16_t> high(1000, 3);
    high[500] = 65535;
    EXPECT_FALSE(buffer.Pack(high.size(), high.data(), true));
    CLZWBuffer16x8192 extended(false);
    EXPECT_TRUE(extended.Pack(high.size(), high.data(), true));
    EXPECT_EQ(extended.Get(500), 65535u);
}

TEST(LZWBuffer, FindMaxValueIndexesSkipsTheAllOnesValueAndIndexZero)
{
    std::vector<std::uint8_t> data(30000, 3);
    data[0] = 200;       // index 0 never counts
    data[12345] = 255;   // the all-ones value never counts
    data[20000] = 9;
    data[20001] = 9;
    data[29999] = 9;
    CLZWBuffer8x8192 buffer(false);
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), true));
    std::set<std::uint64_t> indexes{1, 2, 3};
    EXPECT_EQ(buffer.FindMaxValueIndexes(indexes, 100), 9u);
    EXPECT_EQ(indexes, (std::set<std::uint64_t>{20000, 20001, 29999}));
    EXPECT_EQ(buffer.FindMaxValueIndexes(indexes, 2), 9u);
    EXPECT_EQ(indexes, (std::set<std::uint64_t>{20000, 20001}));
    EXPECT_EQ(buffer.FindMaxValueIndexes(indexes, 0), 9u);
    EXPECT_TRUE(indexes.empty());

    const std::vector<std::uint16_t> zeros(20000, 0);
    CLZWBuffer16x16384 zero(true);
    ASSERT_TRUE(zero.Pack(zeros.size(), zeros.data(), true));
    EXPECT_EQ(zero.FindMaxValueIndexes(indexes, 4), 0u);
    EXPECT_EQ(indexes, (std::set<std::uint64_t>{1, 2, 3, 4}));
}

TEST(LZWBuffer, UpdateIsRefusedAndGetChecksTheIndex)
{
    const std::vector<std::uint8_t> data(100, 1);
    CLZWBuffer8x8192 buffer(true);
    EXPECT_THROW(buffer.Get(0), ChessException);
    ASSERT_TRUE(buffer.Pack(data.size(), data.data(), true));
    try {
        buffer.Update(5, 2);
        FAIL() << "Update must throw";
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Call to Update for non-update'able instance of CRandomAccessLZWBuffer.");
    }
    EXPECT_EQ(buffer.Get(5), 1u);
    EXPECT_THROW(buffer.Get(100), ChessException);
}

TEST(LZWBuffer, BadFilesAreRefusedAndDamagedBlocksGiveAnError)
{
    const auto data = MakeTableData<std::uint8_t>(3 * 8192 + 10, 5);
    CLZWBuffer8x8192 packer(true);
    ASSERT_TRUE(packer.Pack(data.size(), data.data(), true));
    CTempFile good("good.packed.lzw");
    ASSERT_TRUE(packer.Save(good.WidePath(), false, 0));
    const auto bytes = good.ReadBytes();

    CTempFile bad("bad.packed.lzw");
    auto expectRefused = [&](const std::vector<std::uint8_t>& content, const char* what) {
        bad.WriteBytes(content);
        for (const bool bDisk : {false, true}) {
            CLZWBuffer8x8192 reader(true);
            EXPECT_FALSE(reader.Load(bad.WidePath(), bDisk)) << what;
            EXPECT_EQ(reader.GetPackedSize(), 8u) << what;
        }
    };
    expectRefused({bytes.begin(), bytes.begin() + 20}, "short header");
    expectRefused({bytes.begin(), bytes.end() - 1}, "truncated blocks");
    auto wrongBlock = bytes;
    wrongBlock[17] = 0x40;  // 16,384
    expectRefused(wrongBlock, "other block length");
    auto hugeCount = bytes;
    WriteLE64(hugeCount, 8, 0x0FFFFFFFFFFFFFFFull);
    expectRefused(hugeCount, "table larger than the file");
    auto backwards = bytes;
    WriteLE64(backwards, 48, ReadLE64(bytes, 40) - 1);
    expectRefused(backwards, "offsets going backwards");
    auto beyond = bytes;
    WriteLE64(beyond, 56, bytes.size() + 1);
    expectRefused(beyond, "offset beyond the data end");
    expectRefused({}, "empty file");
    {
        CLZWBuffer8x8192 reader(true);
        EXPECT_FALSE(reader.Load(L"/nonexistent/dir/x.packed.lzw", false));
    }

    // A block whose code stream is damaged: an error, in memory and from disk.
    auto damaged = bytes;
    const std::size_t nSecond = static_cast<std::size_t>(ReadLE64(bytes, 40));
    const std::size_t nThird = static_cast<std::size_t>(ReadLE64(bytes, 48));
    for (std::size_t i = nSecond; i < nThird; ++i) {
        damaged[i] = 0xFF;
    }
    bad.WriteBytes(damaged);
    for (const bool bDisk : {false, true}) {
        CLZWBuffer8x8192 reader(true);
        ASSERT_TRUE(reader.Load(bad.WidePath(), bDisk));
        EXPECT_EQ(reader.Get(5), data[5]);
        EXPECT_THROW(reader.Get(8192 + 4000), CCorruptLZWBlock);
        EXPECT_EQ(reader.Get(2 * 8192 + 3), data[2 * 8192 + 3]);
        EXPECT_THROW(reader.UnpackAll(), CCorruptLZWBlock);
    }
}

TEST(LZWBufferConcurrency, NineThreadsReadAtOnce)
{
    const auto data = MakeTableData<std::uint16_t>(6 * 16384 + 5, 8, false);
    CLZWWriter16 packer;
    ASSERT_TRUE(packer.Pack(data.size(), data.data(), true));
    CTempFile file("threads.packed.lzw");
    ASSERT_TRUE(packer.Save(file.WidePath(), false, 4));
    for (const bool bDisk : {false, true}) {
        CLZWBuffer16x16384 buffer(true);
        ASSERT_TRUE(buffer.Load(file.WidePath(), bDisk));
        std::atomic<int> nWrong{0};
        std::atomic<int> nReady{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 9; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937_64 rng(t);
                ++nReady;
                while (nReady.load() < 9) {
                    std::this_thread::yield();
                }
                for (int k = 0; k < 300; ++k) {
                    const std::uint64_t i = rng() % data.size();
                    if (buffer.Get(i) != data[i]) {
                        ++nWrong;
                    }
                }
            });
        }
        // A whole-buffer scan runs beside the lookups.
        std::set<std::uint64_t> indexes;
        buffer.FindMaxValueIndexes(indexes, 10);
        for (auto& thread : threads) {
            thread.join();
        }
        EXPECT_EQ(nWrong.load(), 0) << "disk " << bDisk;
    }
}
