#include "registers/register_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "registers/lz4_coder.h"
#include "registers/register_test_support.h"
#include "registers/register_file_keys.h"
#include "registers/temporary_register.h"

namespace {

using Bytes = std::vector<uint8_t>;

TChessboardRegisterItem MakeKey(uint32_t n) { return MakeNumberedKey(n, true); }

Bytes Header(int64_t nKey) {
    Bytes b(4, 0xFF);
    for (int i = 0; i < 8; ++i) b.push_back(uint8_t(uint64_t(nKey) >> (8 * i)));
    return b;
}

Bytes Item(uint16_t nMate, uint16_t nNoMate, const TChessboardRegisterItem& key) {
    Bytes b(68);
    b[0] = uint8_t(nMate);
    b[1] = uint8_t(nMate >> 8);
    b[2] = uint8_t(nNoMate);
    b[3] = uint8_t(nNoMate >> 8);
    std::memcpy(b.data() + 4, key.m_aSquares, 64);
    return b;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::filesystem::path& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

class RegisterFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_SavedSettings = g_Settings;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                (std::string("quarnel_regfiles_") + info->name() + "_" + std::to_string(platform::GetCurrentProcessId()));
        std::error_code error;  // a folder left by an earlier run goes first
        std::filesystem::remove_all(m_dir, error);
        std::filesystem::create_directories(m_dir);
        PrepareRegister(m_Problem.m_TempRegister, 256, 1000000);
    }
    void TearDown() override {
        g_Settings = m_SavedSettings;
        std::error_code error;  // the load log may still be open
        std::filesystem::remove_all(m_dir, error);
    }

    std::wstring PathOf(const char* szName) const { return (m_dir / szName).wstring(); }

    // Loads the bytes as a file into the register; returns Load's result.
    bool LoadBytes(TAggregatedTemporaryChessboardRegister& reg, const Bytes& data, TRegisterLoadStatistics* pStats) {
        WriteAll(m_dir / "in.tmpReg", data);
        FILE* pFile = platform::OpenFile((m_dir / "in.tmpReg").wstring(), "rb");
        EXPECT_NE(pFile, nullptr);
        struct TClose {
            FILE* p;
            ~TClose() { std::fclose(p); }
        } close{pFile};
        return reg.Load(pFile, 256, data.size(), pStats);
    }

    TSettings m_SavedSettings;
    std::filesystem::path m_dir;
    TChessProblem m_Problem;
    CRecordingUiHost m_Host;
    CUiHostScope m_HostScope{&m_Host};
};

// Every class from the top odd class down gets its headers, even with no item in it.
TEST_F(RegisterFiles, StreamHoldsOddClassesFromTheTopWithAllHeaders) {
    TAggregatedTemporaryChessboardRegister& reg = m_Problem.m_TempRegister;
    reg.m_Table.InsertOrAssign(MakeKey(1), 3);            // mate in 3 plies: class 3
    reg.m_Table.InsertOrAssign(MakeKey(2), 7 | 9 << 16);  // saved once, in class 9
    reg.m_Table.InsertOrAssign(MakeKey(3), 8);            // even class: never saved
    reg.InsertIntoSubregister(5, MakeKey(4), 0x10, 0x300, true);
    m_Problem.m_nPlies = 10;  // the top class is 9

    ASSERT_EQ(SaveRegisterFile(&m_Problem, PathOf("a.tmpReg"), false, false, 1), 1);
    const int64_t nSub = MakeHeuristicKey(0x10, 0x300);
    const Bytes expected = Header(0) + Item(7, 9, MakeKey(2)) + Header(nSub) +  // class 9
                           Header(0) + Header(nSub) +                            // class 7
                           Header(0) + Header(nSub) + Item(0, 5, MakeKey(4)) +   // class 5
                           Header(0) + Item(3, 0, MakeKey(1)) + Header(nSub) +   // class 3
                           Header(0) + Header(nSub);                             // class 1
    EXPECT_EQ(ReadAll(m_dir / "a.tmpReg"), expected);
    ASSERT_EQ(m_Host.m_vMessages.size(), 1u);
    EXPECT_EQ(m_Host.m_vMessages[0], L"Information|File created: " + PathOf("a.tmpReg"));
}

TEST_F(RegisterFiles, SaveAndLoadRoundTripPlainAndCompressed) {
    TAggregatedTemporaryChessboardRegister& reg = m_Problem.m_TempRegister;
    for (uint32_t i = 0; i < 3000; ++i) {
        const uint16_t nDepth = uint16_t(1 + 2 * (i % 5));
        reg.InsertKey(nDepth, MakeKey(i), i % 3 != 0);
    }
    for (uint32_t i = 0; i < 500; ++i) reg.InsertIntoSubregister(uint16_t(1 + 2 * (i % 4)), MakeKey(i), 7, i % 3, i % 2);
    m_Problem.m_nPlies = 9;

    for (bool bCompress : {false, true}) {
        SCOPED_TRACE(bCompress);
        const std::wstring path = PathOf(bCompress ? "c.tmpReg" : "p.tmpReg");
        ASSERT_EQ(SaveRegisterFile(&m_Problem, path, bCompress, true), 1);
        const Bytes file = ReadAll(path);
        ASSERT_GE(file.size(), 4u);
        EXPECT_EQ(IsLZ4Magic(file.data()), bCompress);

        TAggregatedTemporaryChessboardRegister back;
        PrepareRegister(back, 64, 1000000);
        TRegisterLoadStatistics stats;
        ASSERT_TRUE(LoadBytes(back, file, &stats));
        EXPECT_EQ(stats.m_nRecords, 3000u + reg.GetSecondaryCount());
        EXPECT_EQ(back.m_nTableItemCount.load(), 3000u);
        EXPECT_EQ(back.GetSecondaryCount(), reg.GetSecondaryCount());
        EXPECT_EQ(stats.m_nSmallestClass, 1);
        EXPECT_EQ(stats.m_nLargestClass, 9);
        for (uint32_t i = 0; i < 3000; ++i)
            ASSERT_EQ(GetOwnDepths(back, MakeKey(i)), GetOwnDepths(reg, MakeKey(i))) << i;
        for (uint32_t i = 0; i < 500; ++i)
            ASSERT_EQ(back.FindInSubregister(9, 1, MakeKey(i), 7, i % 3), reg.FindInSubregister(9, 1, MakeKey(i), 7, i % 3));
    }
    EXPECT_TRUE(m_Host.m_vMessages.empty());  // the autosave shows nothing
}

// The size limit keeps the deepest classes; the message says which.
TEST_F(RegisterFiles, SizeLimitKeepsTheDeepestClasses) {
    TAggregatedTemporaryChessboardRegister& reg = m_Problem.m_TempRegister;
    // 10,000 items of class 9, 10,000 of class 7: 1 MB holds the first and part of the second.
    for (uint32_t i = 0; i < 20000; ++i) reg.m_Table.InsertOrAssign(MakeKey(i + 1000000), i < 10000 ? 9 : 7);
    m_Problem.m_nPlies = 9;
    ASSERT_EQ(SaveRegisterFile(&m_Problem, PathOf("s.tmpReg"), false, false, 1), 1);
    const Bytes file = ReadAll(m_dir / "s.tmpReg");
    EXPECT_LE(file.size(), 1048576u);
    EXPECT_GT(file.size(), 1048576u - 68 - 12);
    ASSERT_EQ(m_Host.m_vMessages.size(), 1u);
    EXPECT_EQ(m_Host.m_vMessages[0], L"Information|File created: " + PathOf("s.tmpReg") +
                                         L"\n\nPositions that fitted in the required size start from #5 to #4.");
    TAggregatedTemporaryChessboardRegister back;
    PrepareRegister(back, 64, 1000000);
    TRegisterLoadStatistics stats;
    ASSERT_TRUE(LoadBytes(back, file, &stats));
    EXPECT_EQ(stats.m_nRecords, (file.size() - 24) / 68);
    EXPECT_EQ(stats.m_nSmallestClass, 7);

    // Compressed: the 1 MB limit holds 5 MB of records before compression: everything.
    m_Host.m_vMessages.clear();
    ASSERT_EQ(SaveRegisterFile(&m_Problem, PathOf("sc.tmpReg"), true, false, 1), 1);
    ASSERT_EQ(m_Host.m_vMessages.size(), 1u);
    EXPECT_EQ(m_Host.m_vMessages[0], L"Information|File created: " + PathOf("sc.tmpReg"));
}

// A buffer limit that falls just after a header must not let the next record overrun it.
TEST_F(RegisterFiles, BufferWriterNeverPassesItsSize) {
    TAggregatedTemporaryChessboardRegister& reg = m_Problem.m_TempRegister;
    reg.m_Table.InsertOrAssign(MakeKey(1), 9);
    reg.InsertIntoSubregister(9, MakeKey(2), 1, 2, true);
    for (uint64_t nSize = 0; nSize < 200; ++nSize) {
        SCOPED_TRACE(nSize);
        Bytes buffer(nSize + 16, 0xAB);
        uint64_t nCount = 0;
        reg.SaveExact(buffer.data(), nSize, nCount, 9);
        EXPECT_LE(nCount, nSize);
        EXPECT_EQ(Bytes(buffer.begin() + long(nSize), buffer.end()), Bytes(16, 0xAB));
    }
}

TEST_F(RegisterFiles, LoadEdgeCases) {
    struct TCase {
        const char* m_szName;
        Bytes m_data;
        bool m_bResult;
        uint64_t m_nRecords;
    };
    const TCase cases[] = {
        {"one header only", Header(0), true, 0},
        {"four bytes of anything", {'a', 'b', 'c', 'd'}, true, 0},
        {"leading zero unit is skipped", Bytes(68, 0) + Item(3, 0, MakeKey(1)), true, 1},
        {"header, item, trailing header", Header(0) + Item(3, 0, MakeKey(1)) + Header(5), true, 1},
        {"unknown black piece", Item(3, 0, [] { auto k = MakeKey(1); k.m_aSquares[30] = 0x80; return k; }()), false, 1},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.m_szName);
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg, 64, 1000);
        TRegisterLoadStatistics stats;
        EXPECT_EQ(LoadBytes(reg, tc.m_data, &stats), tc.m_bResult);
        EXPECT_EQ(stats.m_nRecords, tc.m_nRecords);
    }
}

// Every damaged file is refused with its message, and nothing of it is stored.
TEST_F(RegisterFiles, DamagedFilesAreRefusedAndChangeNothing) {
    const Bytes stream = Header(0) + Item(3, 0, MakeKey(1)) + Item(5, 0, MakeKey(2)) + Header(9) + Item(0, 3, MakeKey(3));
    Bytes chunk;
    ASSERT_TRUE(CompressLZ4(stream, chunk));
    Bytes flipped = chunk;
    flipped[16] ^= 0x10;  // the first token's literal count
    Bytes badSize = chunk;
    badSize[4] ^= 1;
    struct TCase {
        const char* m_szName;
        Bytes m_data;
        const char* m_szMessage;
    };
    const TCase cases[] = {
        {"empty", {}, "Error - data file is empty."},
        {"three bytes", {0xFF, 0xFF, 0xFF}, "Error - data file is empty."},
        {"cut in a record", Bytes(stream.begin(), stream.end() - 10), "Error reading file in TAggregatedTemporaryChessboardRegister::Load"},
        {"cut in a header", Bytes(stream.begin(), stream.begin() + 80 + 68 + 6), "Error reading file in TAggregatedTemporaryChessboardRegister::Load"},
        {"compressed, cut", Bytes(chunk.begin(), chunk.end() - 3), "An error occurred during LZ4 decompression."},
        {"compressed, oversized", chunk + Bytes(5, 0), "An error occurred during LZ4 decompression."},
        {"compressed, bit flipped", flipped, "An error occurred during LZ4 decompression."},
        {"compressed, wrong size", badSize, "An error occurred during LZ4 decompression."},
        {"container header only", Bytes({'l', 'z', '4', ' ', 9, 9, 0, 0}), "An error occurred during LZ4 decompression."},
    };
    for (const TCase& tc : cases) {
        SCOPED_TRACE(tc.m_szName);
        TAggregatedTemporaryChessboardRegister reg;
        PrepareRegister(reg, 64, 1000);
        reg.InsertKey(7, MakeKey(77), true);
        try {
            LoadBytes(reg, tc.m_data, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const ChessException& e) {
            EXPECT_STREQ(e.GetText(), tc.m_szMessage);
        }
        EXPECT_EQ(reg.m_nTableItemCount.load(), 1u);
        EXPECT_EQ(reg.GetSecondaryCount(), 0u);
    }
    // The undamaged chunk loads.
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 64, 1000);
    EXPECT_TRUE(LoadBytes(reg, chunk, nullptr));
    EXPECT_EQ(reg.m_nTableItemCount.load(), 2u);
}

TEST_F(RegisterFiles, StatisticsText) {
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 64, 1000);
    const Bytes stream = Header(0) + Item(9, 0, MakeKey(1)) + Item(0, 7, MakeKey(2)) + Item(5, 0, MakeKey(3)) +
                         Header(4) + Item(0, 5, MakeKey(4)) + Item(0, 9, MakeKey(5)) + Item(7, 0, MakeKey(6));
    TRegisterLoadStatistics stats;
    ASSERT_TRUE(LoadBytes(reg, stream, &stats));
    EXPECT_EQ(FormatLoadStatistics(stats),
              L"Total number of positions: 6\n"
              L"#n range: #3-#5\n"
              L"Total number of 'mate' positions: 2\n"
              L"Total number of 'no mate' positions: 1\n"
              L"Total number of 'mate doubtful' positions: 2\n"
              L"Total number of 'mate not doubtful' positions: 1");
}

TEST_F(RegisterFiles, OpenFailureShowsItsMessage) {
    const std::wstring path = PathOf("missing_folder/x.tmpReg");
    EXPECT_EQ(SaveRegisterFile(&m_Problem, path, false, false, 1), 0);
    ASSERT_EQ(m_Host.m_vMessages.size(), 1u);
    EXPECT_EQ(m_Host.m_vMessages[0], L"Information|Error opening file " + path);
    m_Host.m_vMessages.clear();
    EXPECT_EQ(SaveRegisterFile(&m_Problem, path, true, true), 0);
    EXPECT_TRUE(m_Host.m_vMessages.empty());
}

TEST_F(RegisterFiles, AutoSaveDescription) {
    TChessboard board{};
    board.squares[4] = WHITE_KING;
    board.squares[60] = BLACK_KING;
    board.squares[0] = WHITE_ROOK;
    board.rootPlies = 5;
    board.pliesLeft = 5;
    m_Problem.m_pShownBoard = &board;
    m_Problem.m_wsDescription = L"Zadanie ąę";
    m_Problem.m_chHybridPhase = 0;
    m_Problem.m_chSolveMode = SOLVE_MODE_ALL_SOLUTIONS;
    const std::wstring ini = PathOf("AutoSave.tmpReg.ini"), cp = PathOf("AutoSave.cp");
    WriteAutoSaveDescription(&m_Problem, ini, cp);
    m_Problem.m_pShownBoard = nullptr;
    const std::string fen = board.GetFEN(false);
    EXPECT_EQ(platform::ReadIniString(L"AutoSave", L"FEN", L"", ini), platform::Utf8ToWide(fen));
    EXPECT_EQ(platform::ReadIniString(L"AutoSave", L"Stipulation", L"", ini), L"3");
    EXPECT_EQ(platform::ReadIniString(L"AutoSave", L"Description", L"", ini), L"Zadanie ąę");
    EXPECT_EQ(platform::ReadIniString(L"AutoSave", L"HybridBruteForce", L"", ini), L"0");
    EXPECT_EQ(platform::ReadIniString(L"AutoSave", L"AllSolutions", L"", ini), L"1");
    EXPECT_EQ(platform::ReadIniString(L"AutoSave", L"ProcessId", L"", ini),
              std::to_wstring(platform::GetCurrentProcessId()));
    const Bytes text = ReadAll(m_dir / "AutoSave.cp");
    EXPECT_EQ(std::string(text.begin(), text.end()), "1 #3 AllSolutions\n{  FEN: " + fen + "\n}\n");
}

}  // namespace

namespace {

// The logging loader dumps the decoded stream and writes one line per record.
TEST_F(RegisterFiles, LoadWithLogDumpsAndLogsEveryRecord) {
    const std::wstring wsSavedStart = platform::GetStartDirectory();
    platform::SetStartDirectory(m_dir.wstring());
    const Bytes stream = Header(0) + Item(3, 0, MakeKey(1)) + Header(MakeHeuristicKey(16, 768)) + Item(0, 5, MakeKey(2));
    Bytes chunk;
    ASSERT_TRUE(CompressLZ4(stream, chunk));
    WriteAll(m_dir / "in.tmpReg", chunk);
    FILE* pFile = platform::OpenFile((m_dir / "in.tmpReg").wstring(), "rb");
    ASSERT_NE(pFile, nullptr);
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 64, 1000);
    const bool bLoaded = reg.LoadWithLog(pFile, 64, chunk.size(), nullptr);
    std::fclose(pFile);
    platform::SetStartDirectory(wsSavedStart);
    EXPECT_TRUE(bLoaded);
    EXPECT_EQ(ReadAll(m_dir / "UncompressedTmpRegLoadData.tmpReg"), stream);
    const Bytes log = ReadAll(m_dir / "TmpRegLoad.log");
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN\n"
              "3,0,0,0,4k3/1p6/8/8/8/P7/8/4K3\n"
              "0,5,16,768,4k3/2p5/8/8/8/1P6/8/4K3\n");
}

}  // namespace

namespace {

// Plain files are read through a window: units that straddle its refills load the same.
TEST_F(RegisterFiles, LargePlainFilesLoadAcrossTheReadWindow) {
    Bytes stream;
    uint64_t nItems = 0;
    for (uint32_t i = 0; stream.size() < 3 * 1048576; ++i) {
        if (i % 7 == 0) {
            const Bytes header = Header(i % 3 == 0 ? 0 : MakeHeuristicKey(i % 5, 1));
            stream.insert(stream.end(), header.begin(), header.end());
        }
        const Bytes item = Item(uint16_t(1 + 2 * (i % 4)), 0, MakeKey(i));
        stream.insert(stream.end(), item.begin(), item.end());
        ++nItems;
    }
    TAggregatedTemporaryChessboardRegister reg;
    PrepareRegister(reg, 1024, 1000000);
    TRegisterLoadStatistics stats;
    ASSERT_TRUE(LoadBytes(reg, stream, &stats));
    EXPECT_EQ(stats.m_nRecords, nItems);
    EXPECT_EQ(stats.m_nLargestClass, 7);

    TAggregatedTemporaryChessboardRegister cut;
    PrepareRegister(cut, 64, 1000000);
    EXPECT_THROW(LoadBytes(cut, Bytes(stream.begin(), stream.end() - 30), nullptr), ChessException);
    EXPECT_EQ(cut.m_nTableItemCount.load(), 0u);
}

}  // namespace
