// Verification of precalculated data: a generated table verifies clean, a damaged element
// is found, listed and repaired in a new file with the old one kept as a backup.
#include "registers/global/precalc_test_support.h"

#include "core/chessboard.h"
#include "platform/files.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "search/precalc/precalc_verification.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace precalc_test;

class VerificationTest : public CGenerationTestBase {
protected:
    // The failure list of the rook table, as text with the line ends of either platform
    // read as "\n" (it is a text file: Windows writes CR LF).
    std::string ReadFailureList() const
    {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(m_dir / "PrecalcFailuresR.txt");
        std::string sText;
        for (std::uint8_t ch : bytes)
            if (ch != '\r') sText.push_back(static_cast<char>(ch));
        return sText;
    }

    void SetUp() override
    {
        CGenerationTestBase::SetUp();
        g_Settings.LanguageId = 1;
        m_host.m_answer = platform::UiAnswer::No;
        ASSERT_EQ(GeneratePlainTypeForTest("R", 4), 1);
        m_pCache->UnloadRegisters(false);
        // Only the plain data file: the verification reads and repairs that one.
        std::filesystem::remove(PrecalcFile("R", ".lz4"));
        TChessboard& root = *m_problem.m_pRootBoard;
        std::memset(root.squares, 0, sizeof root.squares);
        ASSERT_TRUE(root.SetFromFEN("8/8/8/3k4/8/8/8/R3K3", nullptr, nullptr));
        root.InitFromSquaresNoThrow(true);
        root.pliesLeft = 1;
    }
    TVerificationResult Verify(int nFix)
    {
        TVerificationOptions options;
        options.m_nFix = nFix;
        return VerifyGlobalRegisterData(m_problem, *m_problem.m_pRootBoard, options);
    }
    // An index of a legal White-to-move position stored as a mate in nMoves.
    std::uint64_t FindMateIndex(const std::vector<std::uint8_t>& data, std::uint8_t nMoves) const
    {
        TGlobalRegister shape(GetTypeCodeFromName("R"));
        for (std::uint64_t i = 1; i < data.size(); ++i) {
            TChessboard board;
            if (data[i] == nMoves && shape.SetUpPositionFromIndex<0, 0>(i, board) && board.InitFromSquaresNoThrow(true) &&
                board.blackKingChecker == NO_SQUARE) {
                return i;
            }
        }
        return 0;
    }

    // Stores the element of a position the rook table holds as a mate in nMoves as
    // nStored in the data file; nIndex stays 0 when the table has no such position.
    struct TDamage {
        std::vector<std::uint8_t> good, damaged;
        std::uint64_t nIndex = 0;
    };
    TDamage DamageMateElement(std::uint8_t nMoves, std::uint8_t nStored) const
    {
        TDamage d;
        d.good = ReadFileBytes(PrecalcFile("R"));
        d.nIndex = FindMateIndex(d.good, nMoves);
        d.damaged = d.good;
        if (d.nIndex != 0) {
            d.damaged[d.nIndex] = nStored;
            WriteFileBytes(PrecalcFile("R"), d.damaged);
        }
        return d;
    }

    TChessProblem m_problem;
};

TEST_F(VerificationTest, GeneratedRookTableVerifiesWithoutFaults)
{
    const TVerificationResult result = Verify(1);
    EXPECT_EQ(result.m_nResult, 1);
    EXPECT_EQ(result.m_nFaults, 0u);
    EXPECT_EQ(result.m_nFixable, 0u);
    EXPECT_EQ(result.m_nFixed, 0u);
    EXPECT_EQ(result.m_nProcessed, 10u * 64 * 64);
    EXPECT_EQ(m_host.GetStatusText(), L"Complete (0 fault(s) found, 0 fixable, 0 fixed)");
    EXPECT_FALSE(std::filesystem::exists(m_dir / "PrecalcFailuresR.txt"));
    EXPECT_TRUE(result.m_wsBackup.empty());
    EXPECT_EQ(m_problem.m_chSolveState.load(), SOLVE_STOP);
    // The shown position is restored as the run prepared it (at least 5 plies: 13).
    EXPECT_EQ(m_problem.m_pRootBoard->pliesLeft, 13);
}

TEST_F(VerificationTest, FlippedElementIsListedAndRepairedWithTheOldFileKept)
{
    // Stored as "no mate": a fixable fault.
    const TDamage d = DamageMateElement(7, 0);
    const std::uint64_t nIndex = d.nIndex;
    const std::vector<std::uint8_t>& good = d.good;
    const std::vector<std::uint8_t>& damaged = d.damaged;
    ASSERT_NE(nIndex, 0u);
    // The compressed copy holds the same damage; the run reads it first.
    ASSERT_TRUE(CompressDataToLZ4eFile(damaged.data(), damaged.size(), platform::Utf8ToWide(PrecalcFile("R", ".lz4").string())));

    const TVerificationResult result = Verify(1);
    EXPECT_EQ(result.m_nResult, 1);
    EXPECT_GE(result.m_nFaults, 1u);
    EXPECT_EQ(result.m_nFixable, 1u);
    EXPECT_EQ(result.m_nFixed, 1u);
    // The list names the index, its placement, the stored and the derived plies.
    const std::string sList = ReadFailureList();
    TGlobalRegister shape(GetTypeCodeFromName("R"));
    TChessboard board;
    ASSERT_TRUE((shape.SetUpPositionFromIndex<0, 0>(nIndex, board)));
    const std::string sLine = std::to_string(nIndex) + "," + board.GetFEN(true) + ",0,13\n";
    EXPECT_NE(sList.find(sLine), std::string::npos) << sList;
    // The data file is whole again; the backup holds the damaged data.
    EXPECT_EQ(ReadFileBytes(PrecalcFile("R")), good);
    ASSERT_FALSE(result.m_wsBackup.empty());
    EXPECT_EQ(ReadFileBytes(platform::WideToUtf8(result.m_wsBackup)), damaged);
    EXPECT_EQ(platform::WideToUtf8(result.m_wsBackup), PrecalcFile("R").string() + ".BAK");
    EXPECT_FALSE(std::filesystem::exists(PrecalcFile("R", ".lz4")));
    EXPECT_TRUE(std::filesystem::exists(PrecalcFile("R", ".lz4.BAK")));

    // A second run over the repaired file finds nothing (the answer to the question about
    // the earlier list is No: a full first pass).
    std::filesystem::remove(m_dir / "PrecalcFailuresR.txt");
    const TVerificationResult again = Verify(1);
    EXPECT_EQ(again.m_nFaults, 0u);
}

TEST_F(VerificationTest, WithoutFixingTheFileStaysAndOnlyMemoryIsCorrected)
{
    const TDamage d = DamageMateElement(3, 0);
    ASSERT_NE(d.nIndex, 0u);
    const TVerificationResult result = Verify(0);
    EXPECT_EQ(result.m_nFixable, 1u);
    EXPECT_EQ(result.m_nFixed, 0u);
    EXPECT_EQ(ReadFileBytes(PrecalcFile("R")), d.damaged);
    EXPECT_TRUE(result.m_wsBackup.empty());
    EXPECT_EQ(m_host.GetStatusText(), L"Complete (" + std::to_wstring(result.m_nFaults) + L" fault(s) found, 1 fixable, 0 fixed)");
}

TEST_F(VerificationTest, ShorterStoredMateIsAFaultButNotFixable)
{
    const TDamage d = DamageMateElement(3, 1);
    const std::uint64_t nIndex = d.nIndex;
    ASSERT_NE(nIndex, 0u);
    const TVerificationResult result = Verify(1);
    EXPECT_GE(result.m_nFaults, 1u);
    EXPECT_EQ(result.m_nFixed, result.m_nFixable);
    EXPECT_EQ(ReadFileBytes(PrecalcFile("R"))[nIndex], 1);
    const std::string sList = ReadFailureList();
    EXPECT_NE(sList.find(std::to_string(nIndex) + ","), std::string::npos);
    EXPECT_NE(sList.find(",1,5\n"), std::string::npos);
}

// A value that cannot be derived (the successors' elements are unknown) is no repair: the
// position is listed, but nothing is counted fixable and nothing is written over it.
TEST_F(VerificationTest, UnknownDerivedValueIsNeverWrittenAsARepair)
{
    TDamage d = DamageMateElement(2, 0);
    ASSERT_NE(d.nIndex, 0u);
    // Every mate in one unknown: the mating line of the damaged position reaches only those.
    for (std::uint8_t& v : d.damaged) {
        v = v == 1 ? 255 : v;
    }
    WriteFileBytes(PrecalcFile("R"), d.damaged);
    const TVerificationResult result = Verify(1);
    EXPECT_EQ(result.m_nFixable, 0u);
    EXPECT_EQ(result.m_nFixed, 0u);
    EXPECT_EQ(ReadFileBytes(PrecalcFile("R")), d.damaged);
    EXPECT_NE(ReadFailureList().find(std::to_string(d.nIndex) + ","), std::string::npos);
}

}  // namespace

namespace {

TEST_F(VerificationTest, SecondPassRechecksListedAndNoMatePositionsOnce)
{
    const TDamage d = DamageMateElement(4, 0);
    const std::uint64_t nIndex = d.nIndex;
    ASSERT_NE(nIndex, 0u);
    const TVerificationResult first = Verify(0);
    ASSERT_GE(first.m_nFaults, 1u);

    // The earlier list is there: the answer Yes runs the second pass, which checks the
    // listed positions and those stored as no mate, and writes a list of its own.
    m_host.m_answer = platform::UiAnswer::Yes;
    const TVerificationResult second = Verify(0);
    ASSERT_FALSE(m_host.m_questions.empty());
    EXPECT_EQ(m_host.m_questions.back().rfind(L"Unempty log file ", 0), 0u);
    EXPECT_EQ(platform::WideToUtf8(second.m_wsFailureList), (m_dir / "PrecalcFailuresR_pass2.txt").string());
    EXPECT_GE(second.m_nFaults, 1u);
    const std::vector<std::uint8_t> list = ReadFileBytes(m_dir / "PrecalcFailuresR_pass2.txt");
    EXPECT_NE(std::string(list.begin(), list.end()).find(std::to_string(nIndex) + ","), std::string::npos);

    // A second-pass list that exists already must be merged by hand: the run ends at once.
    const TVerificationResult third = Verify(0);
    EXPECT_EQ(third.m_nProcessed, 0u);
    EXPECT_NE(m_host.m_messages.back().find(L"PrecalcFailuresR_pass2.txt"), std::wstring::npos);
}

}  // namespace

namespace {

TEST_F(VerificationTest, DriverVerifiesPresentTypesAndListsTheMissingOnes)
{
    ASSERT_EQ(GeneratePlainTypeForTest("Q", 4), 1);
    std::filesystem::remove(PrecalcFile("Q", ".lz4"));
    m_pCache->UnloadRegisters(false);
    // Verify: Yes; the question after the list of missing three-man types with pawns: No.
    class CDriverHost : public CScriptedHost {
    public:
        platform::UiAnswer AskQuestion(std::wstring_view text, std::wstring_view c, platform::UiButtons b,
                                       platform::UiAnswer a) override
        {
            CScriptedHost::AskQuestion(text, c, b, a);
            return m_questions.size() == 1 ? platform::UiAnswer::Yes : platform::UiAnswer::No;
        }
    } host;
    platform::SetUiHost(&host);
    EXPECT_EQ(VerifyAllGlobalRegisterFiles(m_problem, *m_problem.m_pRootBoard, true, false), -1);
    platform::SetUiHost(&m_host);
    ASSERT_EQ(host.m_questions.size(), 2u);
    EXPECT_EQ(host.m_questions[1],
              L"List of missing precalculated data for positions with 3 pieces with pawns:\nP\n\nShould program look for "
              L"missing precalculated data for positions with more pieces?");
    const std::string log = ReadLog();
    EXPECT_NE(log.find("Verification of precalculated data for position type Q complete - all OK"), std::string::npos);
    EXPECT_NE(log.find("Verification of precalculated data for position type R complete - all OK"), std::string::npos);
    EXPECT_EQ(log.find("Starting verification of precalculated data for position type B"), std::string::npos);
}

}  // namespace

namespace {

// Repairs change the data in memory while other checks read it on the parallel loop.
class VerificationConcurrency : public VerificationTest {};

TEST_F(VerificationConcurrency, RepairsWhileOtherChecksReadTheData)
{
    const std::vector<std::uint8_t> good = ReadFileBytes(PrecalcFile("R"));
    std::vector<std::uint8_t> damaged = good;
    std::vector<std::uint64_t> flipped;
    for (std::uint8_t nMoves : {2, 5, 8, 11, 14}) {
        const std::uint64_t nIndex = FindMateIndex(good, nMoves);
        ASSERT_NE(nIndex, 0u);
        damaged[nIndex] = 0;
        flipped.push_back(nIndex);
    }
    WriteFileBytes(PrecalcFile("R"), damaged);
    TVerificationOptions options;
    options.m_nFix = 1;
    options.m_nMaxThreads = 4;
    const TVerificationResult result = VerifyGlobalRegisterData(m_problem, *m_problem.m_pRootBoard, options);
    EXPECT_EQ(result.m_nResult, 1);
    EXPECT_GE(result.m_nFixable, flipped.size());
    const std::vector<std::uint8_t> repaired = ReadFileBytes(PrecalcFile("R"));
    for (const std::uint64_t nIndex : flipped) {
        EXPECT_EQ(repaired[nIndex], good[nIndex]) << nIndex;
    }
}

}  // namespace
