// Data files of a register in every storage form, lookups by index and by position, file
// names, and damaged files.
#include "precalc_test_support.h"

#include "registers/lz4_packed_file.h"

#include <atomic>
#include <cstring>

#include "platform/ui_host.h"

using namespace precalc_test;

namespace {

constexpr const char* kType = "Q";

enum class EForm {
    PlainMemory,
    DiskAccess,
    LZ4Chunk,
    LZ4eChunk,
    LZ4Container,
    LZWInMemory,
    LZWDiskAccess,
    LZWUnpacked,
    PrecalcPathFolder,
    MenSubFolder,
};

struct TFormCase {
    EForm m_form;
    const char* m_szName;
};

class GlobalRegisterForms : public CPrecalcTest, public ::testing::WithParamInterface<TFormCase> {};

// Every storage form of the same table answers every index and every position alike.
TEST_P(GlobalRegisterForms, AnswerTheSameLookups)
{
    const std::uint64_t nCode = GetTypeCodeFromName(kType);
    TGlobalRegister shape(nCode);
    const std::uint64_t nCount = shape.GetPositionCount();
    ASSERT_EQ(nCount, 10u * 64 * 64);
    const std::vector<std::uint8_t> data = MakeTypeData(nCount, 5);
    TByteBuffer packed;
    switch (GetParam().m_form) {
    case EForm::PlainMemory:
        WriteFileBytes(PrecalcFile(kType), data);
        break;
    case EForm::DiskAccess:
        g_Settings.GlobalRegisterForceDiskAccess = true;
        WriteFileBytes(PrecalcFile(kType), data);
        break;
    case EForm::LZ4Chunk:
        ASSERT_TRUE(CompressLZ4(data, packed));
        WriteFileBytes(PrecalcFile(kType, ".lz4"), packed);
        break;
    case EForm::LZ4eChunk:
        ASSERT_TRUE(CompressLZ4e(data, packed));
        WriteFileBytes(PrecalcFile(kType, ".lz4"), packed);
        break;
    case EForm::LZ4Container:
        ASSERT_TRUE(CompressLZ4Container(data, packed, 3));
        WriteFileBytes(PrecalcFile(kType, ".lz4"), packed);
        break;
    case EForm::LZWInMemory:
        WriteFileBytes(PrecalcFile(kType, ".packed.lzw"), PackLZW(data));
        break;
    case EForm::LZWDiskAccess:
        g_Settings.GlobalRegisterForceDiskAccess = true;
        g_Settings.PrecalcLimitBytes = 16 << 10;  // the packed file is above a quarter of it
        WriteFileBytes(PrecalcFile(kType, ".packed.lzw"), PackLZW(data));
        break;
    case EForm::LZWUnpacked:
        g_Settings.UseDataPackedForRandomAccess = 1;  // an LZW copy is unpacked whole
        WriteFileBytes(PrecalcFile(kType, ".packed.lzw"), PackLZW(data));
        break;
    case EForm::PrecalcPathFolder:
        g_Settings.PrecalcPath = L"tables";
        WriteFileBytes(m_dir / "tables" / (GetPrecalcFileBaseName(kType) + ".precalc"), data);
        // A broken copy in the program's folder loses to the one under PrecalcPath.
        WriteFileBytes(PrecalcFile(kType), std::vector<std::uint8_t>(nCount, 7));
        break;
    case EForm::MenSubFolder:
        WriteFileBytes(m_dir / "Precalc" / "3pieces-pawns" / (GetPrecalcFileBaseName(kType) + ".precalc"), data);
        break;
    }

    const TChessboard probe = FindBoardOfType(shape, 12345);
    TGlobalRegister* pRegister = GetGlobalRegisterForPosition(nullptr, probe);
    ASSERT_NE(pRegister, nullptr) << ReadLog();
    CGlobalRegisterHandle handle(pRegister);

    switch (GetParam().m_form) {
    case EForm::DiskAccess:
        EXPECT_TRUE(pRegister->HasOpenFile());
        EXPECT_EQ(pRegister->GetMemorySize(), 0u);
        break;
    case EForm::LZWInMemory:
    case EForm::LZWDiskAccess:
        ASSERT_NE(pRegister->GetPackedBuffer(), nullptr);
        EXPECT_EQ(pRegister->m_nStorageKind, kStoragePacked);
        EXPECT_EQ(pRegister->GetPackedBuffer()->IsDiskAccessMode(), GetParam().m_form == EForm::LZWDiskAccess);
        break;
    default:
        EXPECT_FALSE(pRegister->HasOpenFile());
        EXPECT_EQ(pRegister->m_nStorageKind, kStoragePlainArray);
        EXPECT_EQ(pRegister->GetMemorySize(), nCount);
        break;
    }

    for (std::uint64_t i = 1; i < nCount; ++i) {
        ASSERT_EQ(pRegister->GetResultByIndex(i), ExpectedResult(data[i])) << "index " << i;
    }
    EXPECT_EQ(pRegister->GetResultByIndex(nCount), kNoPrecalcData);
    EXPECT_EQ(pRegister->GetResultByIndex(kNoPositionIndex), kNoPrecalcData);
    for (const auto& [board, nIndex] : MakePositions(*pRegister, 211)) {
        ASSERT_EQ(pRegister->IsMateByIndex(board), ExpectedResult(data[nIndex]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, GlobalRegisterForms,
    ::testing::Values(TFormCase{EForm::PlainMemory, "PlainMemory"}, TFormCase{EForm::DiskAccess, "DiskAccess"},
                      TFormCase{EForm::LZ4Chunk, "LZ4Chunk"}, TFormCase{EForm::LZ4eChunk, "LZ4eChunk"},
                      TFormCase{EForm::LZ4Container, "LZ4Container"}, TFormCase{EForm::LZWInMemory, "LZWInMemory"},
                      TFormCase{EForm::LZWDiskAccess, "LZWDiskAccess"},
                      TFormCase{EForm::LZWUnpacked, "LZWUnpacked"},
                      TFormCase{EForm::PrecalcPathFolder, "PrecalcPathFolder"},
                      TFormCase{EForm::MenSubFolder, "MenSubFolder"}),
    [](const ::testing::TestParamInfo<TFormCase>& info) { return std::string(info.param.m_szName); });

TEST(GlobalRegisterRunLength, ImageAnswersAsThePlainArray)
{
    TGlobalRegister reg(GetTypeCodeFromName(kType));
    const std::uint64_t nCount = reg.GetPositionCount();
    std::vector<std::uint8_t> data = MakeTypeData(nCount, 11);
    // A block that starts with a run of exactly 128 equal values, and a run crossing a
    // block boundary.
    std::fill(data.begin() + 2048, data.begin() + 2048 + 128, 9);
    std::fill(data.begin() + 4096 - 50, data.begin() + 4096 + 50, 3);
    bool bEncodable = false;
    std::vector<std::uint8_t> image = EncodeRunLengthImage(data.data(), nCount, bEncodable);
    ASSERT_TRUE(bEncodable);
    std::uint32_t nSecondBlock = 0;
    std::memcpy(&nSecondBlock, image.data() + 12, 4);
    const std::uint8_t* pStream = image.data() + 8 + 4 * 20;
    EXPECT_EQ(pStream[nSecondBlock], 9);
    EXPECT_EQ(pStream[nSecondBlock + 1], 0xFE);
    ASSERT_TRUE(reg.SetRunLengthImage(image));
    EXPECT_EQ(reg.GetMemorySize(), nCount);  // small types count their whole array
    for (std::uint64_t i = 1; i < nCount; ++i) {
        ASSERT_EQ(reg.GetResultByIndex(i), ExpectedResult(data[i])) << "index " << i;
    }

    // Elements 0x80..0xFE cannot be coded; a table whose offsets leave the stream is refused.
    data[77] = 0x90;
    EncodeRunLengthImage(data.data(), nCount, bEncodable);
    EXPECT_FALSE(bEncodable);
    std::uint32_t nBad = static_cast<std::uint32_t>(image.size());
    std::memcpy(image.data() + 16, &nBad, 4);
    TGlobalRegister other(GetTypeCodeFromName(kType));
    EXPECT_FALSE(other.SetRunLengthImage(image));
}

TEST_F(CPrecalcTest, WritesChangeOneElementAndElementZeroIsTheHeader)
{
    TGlobalRegister shape(GetTypeCodeFromName(kType));
    const std::vector<std::uint8_t> data = MakeTypeData(shape.GetPositionCount(), 4);
    WriteFileBytes(PrecalcFile(kType), data);
    TGlobalRegister reg(GetTypeCodeFromName(kType));
    ASSERT_TRUE(reg.Load(false, false));
    ASSERT_FALSE(reg.HasOpenFile());
    reg.SetMateByIndex(100, 4);
    EXPECT_EQ(reg.GetResultByIndex(100), 7);
    EXPECT_EQ(reg.GetResultByIndex(101), ExpectedResult(data[101]));
    reg.SetMateByIndex(0, 2);
    EXPECT_EQ(reg.GetResultByIndex(0), 3);
    reg.SetMateByIndex(reg.GetPositionCount(), 2);  // beyond the table: nothing happens
}

TEST_F(CPrecalcTest, TwoBitArrayNeedsItsValuesFile)
{
    TGlobalRegister shape(GetTypeCodeFromName(kType));
    const std::uint64_t nCount = shape.GetPositionCount();
    std::vector<std::uint8_t> bits(nCount / 4);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        bits[i] = static_cast<std::uint8_t>(i * 37);
    }
    WriteFileBytes(PrecalcFile(kType), bits);
    {
        TGlobalRegister reg(GetTypeCodeFromName(kType));
        EXPECT_FALSE(reg.Load(false, false));
    }
    WriteFileBytes(PrecalcFile(kType, ".details"), std::vector<std::uint8_t>(nCount, 0));
    TGlobalRegister reg(GetTypeCodeFromName(kType));
    ASSERT_TRUE(reg.Load(false, false));
    EXPECT_EQ(reg.m_b2BitMode, 1);
    EXPECT_EQ(reg.GetMemorySize(), nCount);  // small types count their whole array
    for (std::uint64_t i = 1; i < nCount; i += 13) {
        ASSERT_EQ(reg.GetResultByIndex(i), (bits[i / 4] >> (2 * (i % 4))) & 3);
    }
    // 2-bit writes OR into their two bits; queued values reach the values file.
    reg.SetMateByIndex(6, 3);
    EXPECT_EQ(reg.GetResultByIndex(6), 3);
    EXPECT_EQ(reg.GetResultByIndex(5), (bits[1] >> 2) & 3);
    ASSERT_TRUE(reg.SetBitData(1000, 17));
    ASSERT_TRUE(reg.FlushDetails(true));
    reg.Unload();
    EXPECT_EQ(ReadFileBytes(PrecalcFile(kType, ".details"))[1000], 17);
}

TEST_F(CPrecalcTest, DiskAccessIsForcedByDefaultAndALongFileOnlyWarns)
{
    g_Settings.GlobalRegisterForceDiskAccess = true;
    TGlobalRegister shape(GetTypeCodeFromName(kType));
    std::vector<std::uint8_t> data = MakeTypeData(shape.GetPositionCount(), 3);
    data.push_back(0);
    WriteFileBytes(PrecalcFile(kType), data);
    TGlobalRegister reg(GetTypeCodeFromName(kType));
    ASSERT_TRUE(reg.Load(false, false));
    EXPECT_TRUE(reg.HasOpenFile());
    EXPECT_EQ(reg.GetResultByIndex(500), ExpectedResult(data[500]));
    EXPECT_NE(ReadLog().find("Data file size and/or its header seems improper"), std::string::npos);
    // Preferring memory reads the same file into memory.
    TGlobalRegister inMemory(GetTypeCodeFromName(kType));
    ASSERT_TRUE(inMemory.Load(false, true));
    EXPECT_FALSE(inMemory.HasOpenFile());
    EXPECT_EQ(inMemory.GetResultByIndex(500), ExpectedResult(data[500]));
}

TEST_F(CPrecalcTest, OnlyARandomAccessLZ4eCopyIsNotRead)
{
    g_Settings.UseDataPackedForRandomAccess = 3;
    TGlobalRegister shape(GetTypeCodeFromName(kType));
    const std::vector<std::uint8_t> data = MakeTypeData(shape.GetPositionCount(), 3);
    const std::wstring source = platform::Utf8ToWide((m_dir / "source.bin").string());
    WriteFileBytes(m_dir / "source.bin", data);
    FILE* pSource = platform::OpenFile(source, "rb");
    ASSERT_NE(pSource, nullptr);
    ASSERT_TRUE(WriteLZ4eRandomAccessFile(platform::Utf8ToWide(PrecalcFile(kType, ".packed.lz4").string()), pSource,
                                          data.size(), 0));
    std::fclose(pSource);
    TGlobalRegister reg(GetTypeCodeFromName(kType));
    EXPECT_FALSE(reg.Load(false, false));
}

struct TDamageCase {
    const char* m_szName;
    const char* m_szExtension;
    int m_nForm;  // 0 plain, 1 LZ4 chunk, 2 LZ4 container, 3 LZW
    bool m_bTruncate;
};

class GlobalRegisterDamagedFiles : public CPrecalcTest, public ::testing::WithParamInterface<TDamageCase> {};

// A short or damaged file: the type has no data, and the log says why.
TEST_P(GlobalRegisterDamagedFiles, GiveNoDataAndALogLine)
{
    const TDamageCase& c = GetParam();
    g_Settings.GlobalRegisterForceDiskAccess = c.m_nForm == 0;
    TGlobalRegister shape(GetTypeCodeFromName(kType));
    const std::vector<std::uint8_t> data = MakeTypeData(shape.GetPositionCount(), 9);
    std::vector<std::uint8_t> bytes;
    TByteBuffer packed;
    switch (c.m_nForm) {
    case 0: bytes = data; break;
    case 1: ASSERT_TRUE(CompressLZ4(data, packed)); bytes = packed; break;
    case 2: ASSERT_TRUE(CompressLZ4Container(data, packed, 2)); bytes = packed; break;
    default: bytes = PackLZW(data); break;
    }
    if (c.m_bTruncate) {
        bytes.resize(bytes.size() * 2 / 3);
    } else if (c.m_nForm == 3) {
        // The block offset table (LZW code streams carry no check of their own).
        for (std::size_t i = 40; i < 56; ++i) {
            bytes[i] = static_cast<std::uint8_t>(0xA5 ^ i);
        }
    } else {
        // Garbage over the middle of the stream.
        for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64 && i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(0xF0 ^ i);
        }
    }
    WriteFileBytes(PrecalcFile(kType, c.m_szExtension), bytes);

    const TChessboard probe = FindBoardOfType(shape, 9876);
    TGlobalRegister* pRegister = GetGlobalRegisterForPosition(nullptr, probe);
    if (pRegister != nullptr) {
        // A damaged block found only when it is read: unknown for its elements, never a
        // wrong value.
        CGlobalRegisterHandle handle(pRegister);
        std::uint64_t nUnknown = 0;
        for (std::uint64_t i = 1; i < shape.GetPositionCount(); ++i) {
            const std::uint16_t v = pRegister->GetResultByIndex(i);
            if (v == kNoPrecalcData && data[i] != 255) {
                ++nUnknown;
            } else {
                ASSERT_EQ(v, ExpectedResult(data[i])) << "index " << i;
            }
        }
        EXPECT_GT(nUnknown, 0u);
    } else {
        EXPECT_EQ(GetGlobalRegisterForPosition(nullptr, probe), nullptr);
        EXPECT_EQ(m_pCache->m_nLoadsStarted.load(), 1u);
    }
    EXPECT_NE(ReadLog().find("Precalculated data of type Q"), std::string::npos) << ReadLog();
}

INSTANTIATE_TEST_SUITE_P(
    Damage, GlobalRegisterDamagedFiles,
    ::testing::Values(TDamageCase{"TruncatedData", "", 0, true}, TDamageCase{"TruncatedLZ4", ".lz4", 1, true},
                      TDamageCase{"CorruptLZ4", ".lz4", 1, false},
                      TDamageCase{"TruncatedLZ4Container", ".lz4", 2, true},
                      TDamageCase{"CorruptLZ4Container", ".lz4", 2, false},
                      TDamageCase{"TruncatedLZW", ".packed.lzw", 3, true},
                      TDamageCase{"CorruptLZW", ".packed.lzw", 3, false}),
    [](const ::testing::TestParamInfo<TDamageCase>& info) { return std::string(info.param.m_szName); });

// Pawn types are indexed with the pawn routine: a position and its mirror image share an
// element, and every stored value comes back through the position.
TEST_F(CPrecalcTest, PawnTypeLookupsGoThroughThePawnIndex)
{
    TGlobalRegister shape(GetTypeCodeFromName("P"));
    const std::uint64_t nCount = shape.GetPositionCount();
    ASSERT_EQ(nCount, 32u * 64 * 48);
    std::vector<std::uint8_t> data = MakeTypeData(nCount, 8);
    data[0] = 1;  // header: pawns numbered on 48 squares
    WriteFileBytes(PrecalcFile("P"), data);
    TGlobalRegister reg(GetTypeCodeFromName("P"));
    ASSERT_TRUE(reg.Load(false, false));
    int nChecked = 0;
    for (std::uint64_t i = 1; i < nCount; i += 173) {
        TChessboard board;
        if (!reg.SetUpPositionFromIndex<1, 0>(i, board) || !board.InitFromSquaresNoThrow(true)) {
            continue;
        }
        ASSERT_EQ(reg.IsMateByIndex(board), ExpectedResult(data[i])) << "index " << i;
        TChessboard mirrored = board;
        for (int sq = 0; sq < 64; ++sq) {
            mirrored.squares[sq] = board.squares[sq ^ 7];
        }
        ASSERT_TRUE(mirrored.InitFromSquaresNoThrow(true));
        ASSERT_EQ(reg.IsMateByIndex(mirrored), ExpectedResult(data[i]));
        ++nChecked;
    }
    EXPECT_GT(nChecked, 200);
}

// Messages and questions of the loader reach the user only on a thread that may ask;
// elsewhere they go to the log and questions take their default answer.
TEST_F(CPrecalcTest, SearchThreadsNeverSeeADialog)
{
    struct CRecordingHost : platform::CConsoleUiHost {
        std::atomic<int> m_nMessages{0};
        void ShowMessage(std::wstring_view, std::wstring_view, platform::UiIcon) override { ++m_nMessages; }
    } host;
    platform::SetUiHost(&host);
    TGlobalRegister shape(GetTypeCodeFromName(kType));
    std::vector<std::uint8_t> data = MakeTypeData(shape.GetPositionCount(), 3);
    data.push_back(0);  // one byte too long: a warning
    WriteFileBytes(PrecalcFile(kType), data);
    {
        TGlobalRegister reg(GetTypeCodeFromName(kType));
        ASSERT_TRUE(reg.Load(false, false));
    }
    EXPECT_EQ(host.m_nMessages.load(), 0);
    EXPECT_NE(ReadLog().find("seems improper"), std::string::npos);
    {
        CGlobalRegisterDialogScope mayAsk;
        TGlobalRegister reg(GetTypeCodeFromName(kType));
        ASSERT_TRUE(reg.Load(false, false));
    }
    EXPECT_EQ(host.m_nMessages.load(), 2);  // the size warning and the undecided-elements notice
    EXPECT_FALSE(MayAskUserAboutPrecalcData());
    platform::SetUiHost(nullptr);
}

TEST_F(CPrecalcTest, FileNames)
{
    TGlobalRegister reg(GetTypeCodeFromName("Qr"));
    const std::wstring start = platform::GetStartDirectory();
    EXPECT_EQ(reg.GetFileName(kPrecalcFileData, false, 1), L"");
    EXPECT_EQ(reg.GetFileName(kPrecalcFileLZW, true, 0),
              platform::JoinPath(start, L"Precalc/Qr_.precalc.details.packed.lzw"));
    g_Settings.PrecalcPath = platform::Utf8ToWide((m_dir / "elsewhere").string());
    EXPECT_EQ(reg.GetFileName(kPrecalcFileLZ4, false, 1), platform::JoinPath(g_Settings.PrecalcPath, L"Qr_.precalc.lz4"));
    reg.m_wsExplicitFileName = L"mine.precalc";
    EXPECT_EQ(reg.GetFileName(kPrecalcFileLZW, false, 0), platform::JoinPath(start, L"mine.precalc_SKIPTHIS"));
    EXPECT_EQ(reg.GetFileName(kPrecalcFileData, false, 0), platform::JoinPath(start, L"mine.precalc"));

    std::wstring packed;
    GetPackedFileName(L"a/Q.precalc", packed, true);
    EXPECT_EQ(packed, L"a/Q.precalc.packed.lzw");
    GetPackedFileName(L"a/Q.precalc.LZ4", packed, false);
    EXPECT_EQ(packed, L"a/Q.precalc.packed.lz4");
    EXPECT_EQ(ReadFirstFileByte(platform::JoinPath(start, L"missing")), -1);

    const std::filesystem::path scratch = m_dir / "scratch.tmp";
    WriteFileBytes(scratch, {42});
    EXPECT_EQ(ReadFirstFileByte(platform::Utf8ToWide(scratch.string())), 42);
    {
        TemporaryFileGuard guard(scratch.string());
    }
    EXPECT_FALSE(std::filesystem::exists(scratch));
}

}  // namespace
