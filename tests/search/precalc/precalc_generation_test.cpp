// Generation of precalculated tables: levels, files, resumption, the longest stored mate and
// its ".idx" cache, and the mate test by precalculated data.
#include "registers/global/precalc_test_support.h"

#include "core/chessboard.h"
#include "parallel/position_with_context.h"
#include "problems/chess_problem.h"
#include "platform/system_info.h"
#include "platform/ui_host.h"
#include "search/precalc/precalc_generation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace precalc_test;

class GenerationTest : public CGenerationTestBase {
protected:

    // Generates the plain type of the given men (white king f7, black king h7, men from a2).
    std::int8_t Generate(const std::string& sType, std::uint32_t nThreads = 4, bool bBitMode = false)
    {
        return GeneratePlainTypeForTest(sType, nThreads, bBitMode);
    }
    // Runs a generation of the type and stops it once the level file shows nLevel.
    void StopAfterLevel(const std::string& sType, std::uint8_t nLevel, bool bBitMode = false)
    {
        TChessProblem problem;
        SetUpTypeRoot(problem, sType);
        TGlobalRegister reg(GetTypeCodeFromName(sType));
        reg.m_b2BitMode = bBitMode ? 1 : reg.m_b2BitMode;
        std::atomic<bool> bDone{false};
        std::thread stopper([&] {
            while (!bDone.load()) {
                const auto level = ReadFileBytes(PrecalcFile(sType, ".iter"));
                if (level.size() == 4 && level[0] >= nLevel) {
                    problem.m_chSolveState.store(SOLVE_STOP);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const std::int8_t result = GeneratePrecalculatedData(reg, problem, nullptr, 2);
        bDone.store(true);
        stopper.join();
        EXPECT_EQ(result, -1);
    }
    std::vector<std::uint8_t> Data(const std::string& sType) const { return ReadFileBytes(PrecalcFile(sType)); }

};

std::uint8_t MaxValue(const std::vector<std::uint8_t>& data)
{
    std::uint8_t m = 0;
    for (std::size_t i = 1; i < data.size(); ++i) {
        m = std::max(m, data[i]);
    }
    return m;
}

TEST_F(GenerationTest, ThreeManTablesHaveTheKnownLongestMatesAndNoMarks)
{
    ASSERT_EQ(Generate("Q"), 1);
    ASSERT_EQ(Generate("R"), 1);
    ASSERT_EQ(Generate("B"), 1);
    ASSERT_EQ(Generate("N"), 1);
    const auto q = Data("Q"), r = Data("R"), b = Data("B"), n = Data("N");
    ASSERT_EQ(q.size(), 10u * 64 * 64);
    EXPECT_EQ(MaxValue(q), 10);
    EXPECT_EQ(MaxValue(r), 16);
    EXPECT_EQ(MaxValue(b), 0);
    EXPECT_EQ(MaxValue(n), 0);
    for (std::size_t i = 1; i < q.size(); ++i) {
        ASSERT_LT(q[i], 0x7F) << i;  // final level: no undecided byte, no Black mark
    }
    EXPECT_TRUE(std::filesystem::exists(PrecalcFile("Q", ".lz4")));
    EXPECT_FALSE(std::filesystem::exists(PrecalcFile("Q", ".SAVE_PENDING")));
    EXPECT_EQ(ReadFileBytes(PrecalcFile("Q", ".iter")), (std::vector<std::uint8_t>{255, 0, 0, 0}));
}

TEST_F(GenerationTest, PawnTableNeedsThePromotionTablesAndCarriesThePawnHeader)
{
    ASSERT_EQ(Generate("Q"), 1);
    ASSERT_EQ(Generate("R"), 1);
    ASSERT_EQ(Generate("B"), 1);
    ASSERT_EQ(Generate("N"), 1);
    ASSERT_EQ(Generate("P"), 1);
    const auto p = Data("P");
    ASSERT_EQ(p.size(), 32u * 64 * 48);
    EXPECT_EQ(p[0] & 1, 1);
    EXPECT_EQ(MaxValue(p), 28);  // the longest K+P v K mate
}

TEST_F(GenerationTest, OneThreadAndManyThreadsGiveTheSameTable)
{
    ASSERT_EQ(Generate("R", 1), 1);
    const auto one = Data("R");
    std::filesystem::remove_all(m_dir / "Precalc");
    std::filesystem::create_directories(m_dir / "Precalc");
    ASSERT_EQ(Generate("R", 7), 1);
    EXPECT_EQ(Data("R"), one);
}

TEST_F(GenerationTest, MissingPromotionTableFailsWithTheTypeInTheMessage)
{
    m_host.m_answer = platform::UiAnswer::No;  // keep the partial files
    EXPECT_EQ(Generate("P"), 0);
    ASSERT_FALSE(m_host.m_questions.empty());
    EXPECT_NE(m_host.m_questions.back().find(L"No global register found for position type Q"), std::wstring::npos);
    EXPECT_TRUE(std::filesystem::exists(PrecalcFile("P")));
}

TEST_F(GenerationTest, PendingMarkerRefusesAndLeavesFilesAlone)
{
    WriteFileBytes(PrecalcFile("Q", ".SAVE_PENDING"), {});
    EXPECT_EQ(Generate("Q"), -1);
    EXPECT_FALSE(std::filesystem::exists(PrecalcFile("Q")));
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_NE(m_host.m_messages[0].find(L"The following file exists: "), std::wstring::npos);
}

// An interrupted generation: stopped during a level, it leaves the files of the last
// completed level. Resuming with Yes (next level) or No (the same level again over the
// data as read) gives the table of an uninterrupted run.
TEST_F(GenerationTest, ResumeAfterAnInterruptedLevelEqualsAnUninterruptedRun)
{
    ASSERT_EQ(Generate("R"), 1);
    const auto full = Data("R");
    for (const auto answer : {platform::UiAnswer::Yes, platform::UiAnswer::No}) {
        for (const char* ext : {"", ".iter", ".lz4"}) {
            std::filesystem::remove(PrecalcFile("R", ext));
        }
        StopAfterLevel("R", 5);
        const auto level = ReadFileBytes(PrecalcFile("R", ".iter"));
        ASSERT_EQ(level.size(), 4u);
        ASSERT_GE(level[0], 5);
        ASSERT_LT(level[0], 60);
        m_host.m_answer = answer;
        m_host.m_questions.clear();
        ASSERT_EQ(Generate("R"), 1);
        ASSERT_EQ(m_host.m_questions.size(), 1u);
        EXPECT_NE(m_host.m_questions[0].find(L"contains up to #" + std::to_wstring(level[0] / 2 + 1) + L"."),
                  std::wstring::npos);
        EXPECT_EQ(Data("R"), full);
    }
}

// A level file that names a level beyond the last one the generation runs is damaged: the
// run resumes nothing, asks nothing, reports failure and leaves the data file as it was.
TEST_F(GenerationTest, DamagedLevelFileStopsTheResume)
{
    ASSERT_EQ(Generate("R"), 1);
    const auto full = Data("R");
    for (const std::vector<std::uint8_t>& level : {std::vector<std::uint8_t>{0, 1, 0, 0},
                                                    std::vector<std::uint8_t>{255, 255, 255, 255}}) {
        WriteFileBytes(PrecalcFile("R", ".iter"), level);
        m_host.m_questions.clear();
        EXPECT_EQ(Generate("R"), 0) << int(level[1]);
        EXPECT_TRUE(m_host.m_questions.empty());
        EXPECT_EQ(Data("R"), full);
    }
    EXPECT_NE(ReadLog().find("cannot resume"), std::string::npos);
}

TEST_F(GenerationTest, StopDuringALevelKeepsTheFilesOfTheLastCompletedLevel)
{
    TChessProblem problem;
    SetUpTypeRoot(problem, "R");
    TGlobalRegister reg(GetTypeCodeFromName("R"));
    std::thread stopper([&] {
        while (!std::filesystem::exists(PrecalcFile("R", ".iter"))) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        problem.m_chSolveState.store(SOLVE_STOP);
    });
    const std::int8_t result = GeneratePrecalculatedData(reg, problem, nullptr, 2);
    stopper.join();
    EXPECT_EQ(result, -1);
    const auto level = ReadFileBytes(PrecalcFile("R", ".iter"));
    ASSERT_EQ(level.size(), 4u);
    EXPECT_GE(level[0], 1);
    EXPECT_LT(level[0], 255);
    EXPECT_FALSE(std::filesystem::exists(PrecalcFile("R", ".SAVE_PENDING")));
}

TEST_F(GenerationTest, LongestMateIndexesAndTheirCacheFollowTheData)
{
    ASSERT_EQ(Generate("Q"), 1);
    std::filesystem::create_directories(m_dir / "MaxMateIndexesCache");
    TGlobalRegister reg(GetTypeCodeFromName("Q"));
    ASSERT_TRUE(reg.Load(false, true));
    std::set<std::uint64_t> all;
    const auto q = Data("Q");
    const auto nTens = static_cast<std::size_t>(std::count(q.begin() + 1, q.end(), 10));
    std::set<std::uint64_t> one;
    EXPECT_EQ(reg.FindMaxMateIndexes(one, 1, false), 10);
    EXPECT_EQ(one.size(), 1u);
    EXPECT_EQ(reg.FindMaxMateIndexes(all, 1000, false), 10);
    EXPECT_EQ(all.size(), nTens);
    for (const std::uint64_t i : all) {
        EXPECT_EQ(q[i], 10);
    }
    // The cache is written from the slow forms only; fake one and see it is honoured
    // while the data stays, and ignored once the data file changed.
    std::set<std::uint64_t> cached{*all.begin()};
    ASSERT_TRUE(reg.SaveMaxMateIndexes(77, cached));
    std::set<std::uint64_t> fromCache;
    EXPECT_EQ(reg.LoadMaxMateIndexes(fromCache), 77);
    EXPECT_EQ(fromCache, cached);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::filesystem::remove(PrecalcFile("Q", ".iter"));
    std::filesystem::remove(PrecalcFile("Q"));
    std::filesystem::remove(PrecalcFile("Q", ".lz4"));
    ASSERT_EQ(Generate("Q"), 1);  // regenerated: same size, new time
    std::set<std::uint64_t> stale;
    EXPECT_EQ(reg.LoadMaxMateIndexes(stale), 0xFFFF);
    EXPECT_TRUE(stale.empty());
}

TEST_F(GenerationTest, RepeatedLettersYieldEachPlacementOnce)
{
    TGlobalRegister reg(GetTypeCodeFromName("RR"));
    EXPECT_TRUE(reg.HasRepeatedLetter());
    ASSERT_TRUE(reg.AllocateGenerationArray(0));
    // Two indexes of one placement (the rooks exchanged) hold the same value.
    TChessboard board;
    std::memset(board.squares, 0, sizeof board.squares);
    board.squares[0] = WHITE_KING;
    board.squares[63] = BLACK_KING;
    board.squares[10] = WHITE_ROOK;
    board.squares[20] = WHITE_ROOK;
    ASSERT_TRUE(board.InitFromSquaresNoThrow(true));
    const std::uint64_t a = reg.GetPositionIndex<0>(board);
    std::uint8_t squares[64];
    std::uint8_t wk = 0, bk = 0;
    ASSERT_TRUE(reg.PlaceIndexOnSquares<0>(a, squares, wk, bk, nullptr));
    // The exchanged order: the rook digits swapped.
    const std::uint64_t w = reg.m_aDigitWeights[0], v = reg.m_aDigitWeights[1];
    const std::uint64_t d0 = a / w % 64, d1 = a / v % 64;
    const std::uint64_t b = a - d0 * w - d1 * v + d1 * w + d0 * v;
    ASSERT_NE(a, b);
    reg.SetMateByIndex(a, 9);
    reg.SetMateByIndex(b, 9);
    std::set<std::uint64_t> found;
    EXPECT_EQ(reg.FindMaxMateIndexes(found, 10, false), 9);
    EXPECT_EQ(found, (std::set<std::uint64_t>{std::min(a, b)}));
}

TEST_F(GenerationTest, SubTypeBoundCoversPromotionsAndRemovals)
{
    ASSERT_EQ(Generate("Q"), 1);
    ASSERT_EQ(Generate("R"), 1);
    TChessboard root;
    TGlobalRegister qr(GetTypeCodeFromName("QR"));
    EXPECT_EQ(MaxMateOfSubTypes(qr, root), 16);  // K+R v K after the queen is gone
    TGlobalRegister p(GetTypeCodeFromName("P"));
    EXPECT_EQ(MaxMateOfSubTypes(p, root), 16);  // promotions: rook 16, queen 10, no B or N data
    TGlobalRegister b(GetTypeCodeFromName("B"));
    EXPECT_EQ(MaxMateOfSubTypes(b, root), 0);
}

// The search's mate test by precalculated data on small fixtures.
TEST_F(GenerationTest, FindMateByGlobalRegisterOnFixtures)
{
    ASSERT_EQ(Generate("Q"), 1);
    ASSERT_EQ(Generate("R"), 1);
    struct TCase {
        const char* m_szFen;
        std::uint16_t m_nMoves;
        bool m_bMate;
    };
    const TCase cases[] = {
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1, true},    // Ra8#
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 1, false},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2, true},    // Kg6 then Ra8#
    };
    for (const TCase& c : cases) {
        TPositionWithContext boardOwner;
        TChessboard& board = *boardOwner;
        ASSERT_TRUE(board.SetFromFEN(c.m_szFen, nullptr, nullptr)) << c.m_szFen;
        board.pliesLeft = static_cast<std::uint16_t>(2 * c.m_nMoves - 1);
        board.rootPlies = board.pliesLeft;
        const bool bMate = FindMateByGlobalRegister(board, c.m_nMoves, {}, {}, true);
        EXPECT_EQ(bMate, c.m_bMate) << c.m_szFen << " in " << c.m_nMoves;
    }
    // Positions of the generated K+R v K table: mate in exactly their stored length.
    TGlobalRegister reg(GetTypeCodeFromName("R"));
    const auto data = Data("R");
    int nChecked = 0;
    for (std::uint64_t i = 1; i < data.size() && nChecked < 12; i += 101) {
        if (data[i] < 2 || data[i] > 6) {
            continue;
        }
        TPositionWithContext boardOwner;
        TChessboard& board = *boardOwner;
        ASSERT_TRUE((reg.SetUpPositionFromIndex<0, 0>(i, board)));
        ASSERT_TRUE(board.InitFromSquaresNoThrow(true));
        if (board.blackKingChecker != NO_SQUARE) {
            continue;
        }
        const std::uint16_t v = data[i];
        board.pliesLeft = board.rootPlies = static_cast<std::uint16_t>(2 * v - 1);
        EXPECT_TRUE(FindMateByGlobalRegister(board, v, {}, {}, true)) << i;
        board.pliesLeft = board.rootPlies = static_cast<std::uint16_t>(2 * v - 3);
        EXPECT_FALSE(FindMateByGlobalRegister(board, static_cast<std::uint16_t>(v - 1), {}, {}, true)) << i;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 5);
    // White's mates in two here begin Kg6 or Kf7: a move onto a fixed square is not tried,
    // unless the second list admits the square.
    TPositionWithContext boardOwner;
    TChessboard& board = *boardOwner;
    ASSERT_TRUE(board.SetFromFEN("7k/8/5K2/8/8/8/8/R7 w - - 0 1", nullptr, nullptr));
    board.pliesLeft = board.rootPlies = 3;
    EXPECT_TRUE(FindMateByGlobalRegister(board, 2, {46}, {}, true));
    EXPECT_TRUE(FindMateByGlobalRegister(board, 2, {53}, {}, true));
    EXPECT_FALSE(FindMateByGlobalRegister(board, 2, {46, 53}, {}, true));
    EXPECT_TRUE(FindMateByGlobalRegister(board, 2, {46, 53}, {53}, true));
    EXPECT_FALSE(FindMateByGlobalRegister(board, 2, {45}, {}, true));  // the king's own square
}

}  // namespace

namespace {

// The published longest mate of K+B+B v K is 19 moves. Four-man types take too long in
// unoptimised and sanitised builds; the release build runs this.
TEST_F(GenerationTest, FourManLongestMateIsThePublishedOne)
{
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "four-man generation runs in the release build only";
#else
    ASSERT_EQ(Generate("BB", std::max(4u, platform::GetLogicalProcessorCount())), 1);
    EXPECT_EQ(MaxValue(Data("BB")), 19);
#endif
}

}  // namespace

namespace {

// Workers read and write the one table of the level at once (and look other tables up
// through the register cache); run under ThreadSanitizer with the concurrency suites.
class GenerationConcurrency : public GenerationTest {};

TEST_F(GenerationConcurrency, WorkersShareTheTableWithoutRaces)
{
    ASSERT_EQ(Generate("Q", 8), 1);
    EXPECT_EQ(MaxValue(Data("Q")), 10);
    const auto bytes = Data("Q");
    for (const char* ext : {"", ".iter", ".lz4"}) {
        std::filesystem::remove(PrecalcFile("Q", ext));
    }
    ASSERT_EQ(Generate("Q", 8, true), 1);  // bit mode: four indexes of two workers share a byte
    EXPECT_EQ(Data("Q"), bytes);
}

}  // namespace

namespace {

// Bit mode (the storage of the largest types) on a small type: two-bit states in D while
// the levels run, the lengths in the values file; at the end D holds the values and equals
// the byte-mode table, the states are kept beside it.
TEST_F(GenerationTest, BitModeGivesTheByteModeTable)
{
    for (const char* sType : {"Q", "R"}) {
        ASSERT_EQ(Generate(sType), 1);
        const auto bytes = Data(sType);
        for (const char* ext : {"", ".iter", ".lz4"}) {
            std::filesystem::remove(PrecalcFile(sType, ext));
        }
        TChessProblem problem;
        SetUpTypeRoot(problem, sType);
        TGlobalRegister reg(GetTypeCodeFromName(sType));
        reg.m_b2BitMode = 1;
        ASSERT_EQ(GeneratePrecalculatedData(reg, problem, nullptr, 3), 1);
        EXPECT_EQ(Data(sType), bytes) << sType;
        EXPECT_EQ(ReadFileBytes(PrecalcFile(sType, ".BIT_DATA")).size(), bytes.size() / 4);
        EXPECT_FALSE(std::filesystem::exists(PrecalcFile(sType, ".details")));
        EXPECT_FALSE(std::filesystem::exists(PrecalcFile(sType, ".SAVE_PENDING")));
    }
    // Interrupted in bit mode and resumed: the same table.
    const auto full = Data("R");
    for (const char* ext : {"", ".iter", ".BIT_DATA", ".BAK"}) {
        std::filesystem::remove(PrecalcFile("R", ext));
    }
    StopAfterLevel("R", 5, true);
    EXPECT_TRUE(std::filesystem::exists(PrecalcFile("R", ".details")));
    ASSERT_EQ(Generate("R", 3, true), 1);
    EXPECT_EQ(Data("R"), full);
}

}  // namespace
