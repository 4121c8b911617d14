// Generation of custom types (men on fixed squares), the widening of bit-mode values to two
// bytes, and the progress text of the generation.
#include "registers/global/precalc_test_support.h"

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/mate_in_one.h"
#include "parallel/position_with_context.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "registers/temporary_register.h"
#include "search/precalc/precalc_generation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace precalc_test;

// White mates with the queen alone against a fortress: king h1 and the pawns a2 g2 h2 are
// blocked by a3 g3 h3. The queen and the black king are the free men.
constexpr const char* kFortress = "8/8/8/4k3/8/p5pp/P5PP/3Q3K w - - 0 1";
// The same with a free black pawn on c6 (it can have come from c7).
constexpr const char* kFortressWithPawn = "8/8/2p5/4k3/8/p5pp/P5PP/3Q3K w - - 0 1";

class CustomTypeGenerationTest : public CGenerationTestBase {
protected:
    // The problem of a sample position whose lookups form the custom type (the decision
    // the search takes for blocked positions).
    static void SetUpSample(TChessProblem& problem, const char* szFen)
    {
        TChessboard& root = *problem.m_pRootBoard;
        ASSERT_TRUE(root.SetFromFEN(szFen, nullptr, nullptr)) << szFen;
        root.problem = &problem;
        root.context->m_chCustomTypeDecision = 1;
    }
    std::int8_t Generate(const char* szFen, TGlobalRegister& reg, TChessProblem& problem)
    {
        SetUpSample(problem, szFen);
        return GeneratePrecalculatedData(reg, problem, nullptr, 1);
    }

};

// A placement of the free men (square, piece code) beside the fixed men of the sample;
// true when it is a legal position with Black not in check. The black king's fields follow
// the placement also when it is not legal, so that its index can be read.
bool PlaceFreeMen(TChessboard& board, const TChessboard& sample, const TGlobalRegister& reg,
                  std::initializer_list<std::pair<int, std::uint8_t>> men)
{
    board = sample;
    for (int s = 0; s < 64; ++s) {
        if (reg.m_setFixedSquares.count(static_cast<std::uint8_t>(s)) == 0) {
            board.squares[s] = 0;
        }
    }
    int k = 0;
    for (const auto& [s, code] : men) {
        board.squares[s] = code;
        k = code == BLACK_KING ? s : k;
    }
    const bool bLegal = board.InitFromSquaresNoThrow(false) && board.blackKingChecker == NO_SQUARE;
    board.blackKingFile = static_cast<std::int8_t>(FileOf(static_cast<std::uint8_t>(k)));
    board.blackKingRank = static_cast<std::int8_t>(RankOf(static_cast<std::uint8_t>(k)));
    return bLegal;
}

bool PlaceFortress(TChessboard& board, const TChessboard& sample, const TGlobalRegister& reg, int q, int k)
{
    return PlaceFreeMen(board, sample, reg, {{q, WHITE_QUEEN}, {k, BLACK_KING}});
}

TEST_F(CustomTypeGenerationTest, EveryPlacementIsDecidedAndTheStoredMatesHold)
{
    TChessProblem problem;
    TGlobalRegister reg;
    ASSERT_EQ(Generate(kFortress, reg, problem), 1);
    EXPECT_EQ(reg.m_sTypeName, "Qk+Kh1+Pa2g2h2+pa3g3h3");
    EXPECT_TRUE(m_host.m_questions.empty());  // no free black pawn: no question
    const std::wstring dataPath = reg.GetFileName(kPrecalcFileData, false, 0);
    const auto data = ReadFileBytes(std::filesystem::path(dataPath));
    ASSERT_EQ(data.size(), 57u * 57u);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(reg.GetFileName(kPrecalcFileLZ4, false, 0))));
    // The root position is given back as it was.
    TChessboard sample;
    ASSERT_TRUE(sample.SetFromFEN(kFortress, nullptr, nullptr));
    EXPECT_EQ(std::memcmp(problem.m_pRootBoard->squares, sample.squares, 64), 0);

    TChessboard& board = *problem.m_pRootBoard;
    const TChessboard saved = board;
    int nMates = 0;
    std::uint8_t nLongest = 0;
    std::vector<std::pair<int, int>> checked;
    for (int q = 0; q < 64; ++q) {
        for (int k = 0; k < 64; ++k) {
            if (reg.m_setFixedSquares.count(static_cast<std::uint8_t>(q)) != 0 ||
                reg.m_setFixedSquares.count(static_cast<std::uint8_t>(k)) != 0) {
                continue;
            }
            const std::uint64_t nIndex = 57u * reg.m_aSquareRenumbering[q] + reg.m_aSquareRenumbering[k];
            if (q == k) {
                EXPECT_EQ(data[nIndex], 255) << q;  // never a placement: never examined
                continue;
            }
            const bool bLegal = PlaceFortress(board, saved, reg, q, k);
            ASSERT_EQ(reg.GetCustomTypeIndex(board), nIndex);
            const std::uint8_t v = data[nIndex];
            ASSERT_NE(v, 255) << q << " " << k;
            if (!bLegal) {
                EXPECT_EQ(v, 0) << q << " " << k;
                continue;
            }
            board.pliesLeft = board.rootPlies = 1;
            EXPECT_EQ(v == 1, WhiteHasMateInOne(board)) << q << " " << k;
            nMates += v != 0 ? 1 : 0;
            nLongest = std::max(nLongest, v);
            if (v >= 2 && v <= 4 && (q + k) % 5 == 0) {
                checked.emplace_back(q, k);
            }
        }
    }
    EXPECT_GT(nMates, 50);
    EXPECT_GE(nLongest, 3);
    ASSERT_FALSE(checked.empty());
    // A stored length v: a mate in v by the finished data, none in v - 1.
    for (const auto& [q, k] : checked) {
        PlaceFortress(board, saved, reg, q, k);
        const std::uint16_t v = data[57u * reg.m_aSquareRenumbering[q] + reg.m_aSquareRenumbering[k]];
        board.pliesLeft = board.rootPlies = static_cast<std::uint16_t>(2 * v - 1);
        EXPECT_TRUE(FindMateByGlobalRegister(board, v, reg.m_setFixedSquares, {16, 22, 23}, true)) << q << " " << k;
        PlaceFortress(board, saved, reg, q, k);
        board.pliesLeft = board.rootPlies = static_cast<std::uint16_t>(2 * v - 3);
        EXPECT_FALSE(FindMateByGlobalRegister(board, static_cast<std::uint16_t>(v - 1), reg.m_setFixedSquares,
                                              {16, 22, 23}, true))
            << q << " " << k;
    }
}

TEST_F(CustomTypeGenerationTest, ResumingAfterAStopGivesTheSameData)
{
    std::vector<std::uint8_t> full;
    std::wstring dataPath;
    {
        TChessProblem problem;
        TGlobalRegister reg;
        ASSERT_EQ(Generate(kFortress, reg, problem), 1);
        dataPath = reg.GetFileName(kPrecalcFileData, false, 0);
        full = ReadFileBytes(std::filesystem::path(dataPath));
    }
    for (const platform::UiAnswer answer : {platform::UiAnswer::Yes, platform::UiAnswer::No}) {
        std::filesystem::remove(std::filesystem::path(dataPath));
        {
            // Stopped once the file holds the second level.
            TChessProblem problem;
            TGlobalRegister reg;
            std::atomic<bool> bDone{false};
            std::thread stopper([&] {
                while (!bDone.load()) {
                    const auto bytes = ReadFileBytes(std::filesystem::path(dataPath));
                    if (std::find(bytes.begin(), bytes.end(), std::uint8_t{2}) != bytes.end()) {
                        problem.m_chSolveState.store(SOLVE_STOP);
                        return;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            const std::int8_t nResult = Generate(kFortress, reg, problem);
            bDone.store(true);
            stopper.join();
            ASSERT_EQ(nResult, -1);
        }
        const auto partial = ReadFileBytes(std::filesystem::path(dataPath));
        ASSERT_EQ(partial.size(), full.size());
        ASSERT_NE(partial, full);
        const std::uint8_t nStored = *std::max_element(partial.begin(), partial.end(), [](std::uint8_t a, std::uint8_t b) {
            return (a == 255 ? 0 : a) < (b == 255 ? 0 : b);
        });
        m_host.m_questions.clear();
        m_host.m_answer = answer;
        TChessProblem problem;
        TGlobalRegister reg;
        ASSERT_EQ(Generate(kFortress, reg, problem), 1);
        ASSERT_EQ(m_host.m_questions.size(), 1u);
        EXPECT_EQ(m_host.m_questions[0].rfind(L"The file already exists and contains up to #" + std::to_wstring(nStored) +
                                                  L".\nTo continue",
                                              0),
                  0u);
        EXPECT_EQ(ReadFileBytes(std::filesystem::path(dataPath)), full);
    }
    // Cancel at the question leaves the file alone.
    m_host.m_answer = platform::UiAnswer::Cancel;
    TChessProblem problem;
    TGlobalRegister reg;
    EXPECT_EQ(Generate(kFortress, reg, problem), -1);
    EXPECT_EQ(ReadFileBytes(std::filesystem::path(dataPath)), full);
}

TEST_F(CustomTypeGenerationTest, FreeBlackPawnRunsFromItsReachSquareDown)
{
    TChessProblem problem;
    TGlobalRegister reg;
    m_host.m_answer = platform::UiAnswer::Yes;  // short analysis: the name keeps the reach group
    ASSERT_EQ(Generate(kFortressWithPawn, reg, problem), 1);
    ASSERT_EQ(m_host.m_questions.size(), 1u);
    EXPECT_EQ(m_host.m_questions[0], L"Should short analysis for unblocked black pawns be used?");
    EXPECT_EQ(reg.m_sTypeName, "Qkp(c7)+Kh1+Pa2g2h2+pa3g3h3");
    EXPECT_EQ(reg.m_bFullAnalysis, 0);
    const auto data = ReadFileBytes(std::filesystem::path(reg.GetFileName(kPrecalcFileData, false, 0)));
    ASSERT_EQ(data.size(), reg.GetPositionCount());
    EXPECT_EQ(reg.GetPositionCount(), 57u * 57u * 7u);  // c7 down to c1
    // Every placement of the three men on distinct free squares is decided.
    TChessboard& board = *problem.m_pRootBoard;
    const TChessboard saved = board;
    std::uint64_t nDecided = 0;
    for (int p = 50; p >= 10; p -= 8) {  // c7 .. c2: a pawn on c1 is no placement
        for (int q = 0; q < 64; q += 3) {
            for (int k = 0; k < 64; k += 2) {
                if (q == k || q == p || k == p || reg.m_setFixedSquares.count(static_cast<std::uint8_t>(q)) != 0 ||
                    reg.m_setFixedSquares.count(static_cast<std::uint8_t>(k)) != 0) {
                    continue;
                }
                PlaceFreeMen(board, saved, reg, {{q, WHITE_QUEEN}, {k, BLACK_KING}, {p, BLACK_PAWN}});
                const std::uint64_t nIndex = reg.GetCustomTypeIndex(board);
                ASSERT_LT(nIndex, data.size());
                EXPECT_NE(data[nIndex], 255) << p << " " << q << " " << k;
                ++nDecided;
            }
        }
    }
    EXPECT_GT(nDecided, 1000u);
    board = saved;
}

TEST_F(CustomTypeGenerationTest, SubTypeBoundNeedsTheReachSquaresOfFreePawns)
{
    TPositionWithContext boardOwner;
    TChessboard& board = *boardOwner;
    ASSERT_TRUE(board.SetFromFEN(kFortressWithPawn, nullptr, nullptr));
    board.context->m_chCustomTypeDecision = 1;
    CSquareSet fixed, second;
    const std::uint64_t nCode = GetPositionTypeCodeForLookup(board, fixed, second);
    ASSERT_NE(fixed.m_nCount, 0);
    TGlobalRegister withoutReach;
    withoutReach.SetCustomType(nCode, board, fixed, true);
    EXPECT_EQ(withoutReach.m_sTypeName, "Qkp+Kh1+Pa2g2h2+pa3g3h3");
    try {
        MaxMateOfCustomSubTypes(withoutReach, board, {});
        ADD_FAILURE() << "no exception";
    } catch (const ChessException& s) {
        EXPECT_EQ(s.m_sText, "Not implemented yet!!!");
    }
    // With reach squares: the types without the pawns have no data here.
    TGlobalRegister withReach;
    withReach.SetCustomType(nCode, board, fixed, false);
    EXPECT_EQ(MaxMateOfCustomSubTypes(withReach, board, {16, 22, 23}), 0);
}

// The bound of a type with two free pawns comes from the types without one of them: each
// pawn is found by its own letter of the name.
TEST_F(CustomTypeGenerationTest, SubTypeBoundTakesEachFreePawnAway)
{
    TChessProblem problem;
    TGlobalRegister single;
    ASSERT_EQ(Generate("8/8/1p6/4k3/8/p5pp/P5PP/3Q3K w - - 0 1", single, problem), 1);
    ASSERT_EQ(single.m_sTypeName, "Qkp(b7)+Kh1+Pa2g2h2+pa3g3h3");
    std::set<std::uint64_t> none;
    const std::uint16_t nLongest = single.FindMaxMateIndexes(none, 0, false);
    ASSERT_GT(nLongest, 0);

    TPositionWithContext boardOwner;
    TChessboard& board = *boardOwner;
    ASSERT_TRUE(board.SetFromFEN("8/8/1pp5/4k3/8/p5pp/P5PP/3Q3K w - - 0 1", nullptr, nullptr));
    board.context->m_chCustomTypeDecision = 1;
    CSquareSet fixed, second;
    const std::uint64_t nCode = GetPositionTypeCodeForLookup(board, fixed, second);
    TGlobalRegister both;
    both.SetCustomType(nCode, board, fixed, false);
    ASSERT_EQ(both.m_sTypeName, "Qkp(b7)p(c7)+Kh1+Pa2g2h2+pa3g3h3");
    EXPECT_EQ(MaxMateOfCustomSubTypes(both, board, {}), nLongest);  // the c-pawn taken away
}

// A bit-mode values file grows to two bytes per index; what was written stays, the header
// announces the width, and later values take two bytes.
TEST_F(CustomTypeGenerationTest, ValuesFileWidensToTwoBytes)
{
    const std::filesystem::path path = m_dir / "Precalc" / "test.precalc.details";
    const std::wstring wsPath = platform::Utf8ToWide(path.string());
    TGlobalRegister reg(GetTypeCodeFromName("QRBN"));
    constexpr std::uint64_t kCount = 1000;
    ASSERT_NE(reg.OpenDetailsFile(wsPath, kCount), nullptr);
    ASSERT_TRUE(reg.SetBitData(0, 3));
    ASSERT_TRUE(reg.SetBitData(7, 200));
    ASSERT_TRUE(reg.SetBitData(999, 255));
    ASSERT_TRUE(WidenValuesFile(reg, wsPath, kCount, 3));
    EXPECT_EQ(reg.m_nElementSize, 2);
    ASSERT_TRUE(reg.SetBitData(8, 300));
    ASSERT_TRUE(reg.FlushDetails(true));
    reg.CloseDetailsFile();
    const auto bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 2 * kCount);
    EXPECT_EQ(bytes[0], 7);  // two-byte values, combination mode and pawns kept
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[14], 200);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 300 & 0xFF);
    EXPECT_EQ(bytes[17], 300 >> 8);
    EXPECT_EQ(bytes[1998], 255);
    const auto original = ReadFileBytes(path.string() + ".BAK");
    ASSERT_EQ(original.size(), kCount);
    EXPECT_EQ(original[0], 3);
    EXPECT_EQ(original[7], 200);
}

TEST(GenerationProgressText, ShowsTheTemporaryRegisterFigure)
{
    struct TCase {
        std::uint32_t m_nItems;
        const wchar_t* m_wszStart;
    };
    const TCase cases[] = {
        {0, L"TR=0MB Searching for #3: 12.50%"},
        {100000, L"TR=12MB Searching for #3: 12.50%"},        // 13,150,684 bytes
        {10000000, L"TR=1.2GB Searching for #3: 12.50%"},     // 1,254 MB
    };
    const std::uint32_t nSaved = g_nShownRegisterItems.load();
    for (const TCase& c : cases) {
        g_nShownRegisterItems.store(c.m_nItems);
        EXPECT_EQ(FormatGenerationProgress(3, 12.5, 0, 0x8000), c.m_wszStart);
    }
    g_nShownRegisterItems.store(nSaved);
}

}  // namespace
