#include <gtest/gtest.h>

#include <cstring>

#include "core/chessboard.h"
#include "core/chessboard_id.h"
#include "platform/files.h"
#include "platform/test_util.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "registers/register_file_keys.h"
#include "registers/temporary_register.h"

namespace {

using platform::test::CScratchDir;
using platform::test::ReadText;
using platform::test::WriteText;

TChessboard MakeBoard(const char* szFen) {
    TChessboard board;
    EXPECT_TRUE(board.SetFromFEN(szFen, nullptr, nullptr)) << szFen;
    return board;
}

TChessboardRegisterItem MakeKey(uint32_t n) { return MakeNumberedKey(n, false); }

const char* const kFen = "4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1";

class SolvedPositionsDb : public ::testing::Test {
protected:
    void SetUp() override {
        m_wsSavedStart = platform::GetStartDirectory();
        platform::SetStartDirectory(m_Dir.Dir());
        platform::CreateDirectories(platform::BuildPath(L"SolvedProblemsDB"));
        m_Board = MakeBoard(kFen);
    }
    void TearDown() override { platform::SetStartDirectory(m_wsSavedStart); }

    // A register of the test position whose files are read at once.
    void Open(TChessboardRegister<bool>& reg) {
        reg.m_nItemCapacity = 1000000;
        reg.SetProblemPosition(m_Board, nullptr);
    }

    std::wstring m_wsSavedStart;
    CScratchDir m_Dir;
    TChessboard m_Board;
};

TEST_F(SolvedPositionsDb, FilesAreNamedAfterThePositionIdentifier) {
    TChessboardRegister<bool> reg;
    Open(reg);
    TChessboardId id;
    id.FromBoard(m_Board.squares);
    const std::wstring wsStem = platform::BuildPath(L"SolvedProblemsDB") + platform::GetPathSeparator() +
                                platform::Utf8ToWide(id.GetFileStem());
    EXPECT_EQ(platform::Utf8ToWide(reg.m_sDatabasePath), wsStem + L".cspdb");
    EXPECT_EQ(platform::Utf8ToWide(reg.m_sSummaryPath), wsStem + L".cpdb");

    // With a problem the files are left for later.
    TChessProblem problem;
    TChessboardRegister<bool> other;
    other.SetProblemPosition(m_Board, &problem);
    EXPECT_EQ(problem.m_bSolvedFilesPending, 1);
    EXPECT_EQ(other.m_sDatabasePath, reg.m_sDatabasePath);
}

TEST_F(SolvedPositionsDb, DepthMapRoundTripWithSeveralDepthsOfOneKey) {
    TChessboardRegister<bool> reg;
    Open(reg);
    const TChessboardRegisterItem key = MakeKey(5);
    const uint32_t nExtra = 0x00001C0C;
    reg.m_bPruneRedundant = 0;
    reg.Insert(7, key, true);
    reg.Insert(5, key, true, &nExtra);
    reg.InsertDefence(4, MakeKey(6), false);
    reg.m_bPruneRedundant = 1;
    ASSERT_TRUE(reg.WriteDatabaseFile());

    // Byte layout of the first record (plies 4 comes first).
    const std::string file = ReadText(platform::Utf8ToWide(reg.m_sDatabasePath));
    ASSERT_EQ(file.size(), 3u * 76);
    const TChessboardRegisterItem first = MakeKey(6);
    EXPECT_EQ(file.substr(0, 64), std::string(reinterpret_cast<const char*>(first.m_aSquares), 64));
    EXPECT_EQ(file.substr(64, 12), std::string("\x04\x00\xDA\x03\x00\x00\x00\x00\x00\x00\x00\x00", 12));
    EXPECT_EQ(file.substr(76 + 64, 12), std::string("\x05\x00\xDA\x03\x0C\x1C\x00\x00\x01\x00\x00\x00", 12));

    TChessboardRegister<bool> back;
    Open(back);  // reads the file: both depths of the key stay, as pruning is off meanwhile
    EXPECT_EQ(back.m_mapDepths.size(), 3u);
    EXPECT_EQ(back.m_nItemCount.load(), 2u);
    EXPECT_EQ(back.m_mapDepths[7].count(key), 1u);
    EXPECT_EQ(back.m_bPruneRedundant, 1);
    EXPECT_EQ(back.Find(5, key), REGISTER_MATE);
    EXPECT_EQ(back.m_mapDepths[5].at(key).m_nExtra, nExtra);
    EXPECT_EQ(back.FindSubproblem(4, MakeKey(6)), REGISTER_NO_MATE);
}

TEST_F(SolvedPositionsDb, DatabaseFileKeepsItsRecordLimitAndSaysSo) {
    TChessboardRegister<bool> reg;
    Open(reg);
    for (uint32_t i = 0; i < 13798; ++i) reg.Insert(3, MakeKey(i), true);
    EXPECT_FALSE(reg.WriteDatabaseFile());
    EXPECT_EQ(ReadText(platform::Utf8ToWide(reg.m_sDatabasePath)).size(), 1048572u);
    const std::string log = ReadText(platform::BuildPath(L"chessGUI.log"));
    EXPECT_NE(log.find("Solved-positions database file full: " + reg.m_sDatabasePath +
                       " (13797 of 13798 records written)"),
              std::string::npos)
        << log;
}

TEST_F(SolvedPositionsDb, DamagedDatabaseFilesChangeNothing) {
    TChessboardRegister<bool> reg;
    Open(reg);
    reg.Insert(5, MakeKey(1), true);
    ASSERT_TRUE(reg.WriteDatabaseFile());
    const std::wstring wsPath = platform::Utf8ToWide(reg.m_sDatabasePath);
    const std::string good = ReadText(wsPath);
    std::string badConstant = good;
    badConstant[66] = 1;
    std::string badFlag = good;
    badFlag[72] = 7;
    // The same key as no mate in 7 after a mate in 5.
    std::string contradiction = good + good;
    contradiction[76 + 64] = 7;
    contradiction[76 + 72] = 0;
    // One record more than the format holds.
    std::string tooLong;
    for (int i = 0; i < 13798; ++i) tooLong += good;
    for (const std::string& bytes : {good.substr(0, 70), good + "x", badConstant, badFlag, contradiction, tooLong}) {
        WriteText(wsPath, bytes);
        TChessboardRegister<bool> other;
        other.m_nItemCapacity = 100;
        other.m_bNoFiles = 1;
        other.SetProblemPosition(m_Board, nullptr);  // no files yet
        other.m_bNoFiles = 0;
        other.m_sDatabasePath = reg.m_sDatabasePath;
        other.Insert(9, MakeKey(2), false);
        EXPECT_FALSE(other.ReadDatabaseFile());
        EXPECT_EQ(other.Find(9, MakeKey(2)), REGISTER_NO_MATE);
        EXPECT_EQ(other.m_nItemCount.load(), 1u);
    }
}

TEST_F(SolvedPositionsDb, SummaryRoundTripAndQueries) {
    TChessboardRegister<bool> reg;
    Open(reg);
    CMoveVector moves;
    moves.m_vMoves = {TMove{12, 28, 0, 0}, TMove{0, 3, 0, 0}};
    reg.RecordSolution(moves, 5, 1234);
    const TMove key{12, 20, 0x4C, 0};  // kind with a mark bit above the low five
    reg.RecordNoSolution(7, &key, 99);

    TChessboardRegister<bool> back;
    Open(back);
    const TSolvedProblemSummary s = back.GetSummary();
    EXPECT_EQ(s.m_shPlies, 7);
    EXPECT_EQ(s.m_bSolved, 1);
    EXPECT_EQ(s.m_bNoSolution, 1);
    EXPECT_EQ(s.m_nKeyMoveFlag, 1u);
    EXPECT_EQ(s.m_aKeyMove[0], 12);
    EXPECT_EQ(s.m_aKeyMove[2], 0x0C);
    EXPECT_EQ(s.m_Solved.m_nSolvingMs, 1234u);
    EXPECT_EQ(s.m_Solved.m_nConstant, 986u);
    EXPECT_GT(s.m_Solved.m_nDate, 20200000u);
    EXPECT_EQ(s.m_NoSolution.m_nSolvingMs, 99u);
    EXPECT_EQ(s.m_nSolutionMoves, 2);
    ASSERT_EQ(back.m_SolutionMoves.size(), 2u);
    EXPECT_EQ(back.m_SolutionMoves[0], (TMove{12, 28, 0, 0}));

    // The same key move again changes nothing.
    const std::string before = ReadText(platform::Utf8ToWide(reg.m_sSummaryPath));
    reg.RecordNoSolution(9, &key, 5);
    EXPECT_EQ(ReadText(platform::Utf8ToWide(reg.m_sSummaryPath)), before);

    EXPECT_TRUE(back.HasSolutionFor(int16_t(0x8000)));
    EXPECT_FALSE(back.HasSolutionFor(5));  // the stored plies are now 7
    EXPECT_TRUE(back.HasSolutionFor(7));
    // Key-move flag set: a key move found in 7 plies answers every question from 7 on.
    EXPECT_TRUE(back.HasNoSolutionFor(7));
    EXPECT_TRUE(back.HasNoSolutionFor(9));
    EXPECT_FALSE(back.HasNoSolutionFor(5));
    reg.RecordNoSolution(7, nullptr, 1);  // no solution within 7 plies
    TChessboardRegister<bool> third;
    Open(third);
    EXPECT_TRUE(third.HasNoSolutionFor(5));
    EXPECT_TRUE(third.HasNoSolutionFor(7));
    EXPECT_FALSE(third.HasNoSolutionFor(9));
    EXPECT_TRUE(third.HasNoSolutionFor(int16_t(0x8000)));

    std::string text;
    back.PrintSolutionMoves(&text, true, m_Board.squares);
    EXPECT_EQ(text, "\n1. e2-e4\n2. Ra1-d1\n");
}

TEST_F(SolvedPositionsDb, DamagedSummaryFilesChangeNothing) {
    TChessboardRegister<bool> reg;
    Open(reg);
    CMoveVector moves;
    moves.m_vMoves = {TMove{12, 28, 0, 0}};
    reg.RecordSolution(moves, 5, 1);
    const std::wstring wsPath = platform::Utf8ToWide(reg.m_sSummaryPath);
    const std::string good = ReadText(wsPath);
    std::string hugeCount = good;
    hugeCount[47] = 0x7F;  // two billion moves announced
    for (const std::string& bytes : {good.substr(0, 47), good.substr(0, 50), hugeCount}) {
        WriteText(wsPath, bytes);
        TChessboardRegister<bool> other;
        other.m_sSummaryPath = reg.m_sSummaryPath;
        other.m_Summary.m_shPlies = 3;
        EXPECT_FALSE(other.ReadSummaryFile());
        EXPECT_EQ(other.m_Summary.m_shPlies, 3);
        EXPECT_TRUE(other.m_SolutionMoves.empty());
    }
}

TEST_F(SolvedPositionsDb, RewrittenFilesKeepABackup) {
    TChessboardRegister<bool> reg;
    Open(reg);
    reg.Insert(5, MakeKey(1), true);
    ASSERT_TRUE(reg.WriteDatabaseFile());
    const std::string first = ReadText(platform::Utf8ToWide(reg.m_sDatabasePath));
    reg.Insert(7, MakeKey(2), true);
    ASSERT_TRUE(reg.WriteDatabaseFile());
    EXPECT_EQ(ReadText(platform::Utf8ToWide(reg.m_sDatabasePath + ".BAK")), first);
}

}  // namespace
