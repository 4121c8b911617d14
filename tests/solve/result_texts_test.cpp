#include "solve/result_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/short_notation.h"
#include "parallel/position_with_context.h"
#include "platform/text.h"
#include "problems/settings.h"
#include "solve/solve_test_util.h"

namespace {

std::string Utf8(const std::wstring& ws) { return platform::WideToUtf8(ws); }

TEST(SolvingTime, SecondsKeepThreeTwoOneOrNoDecimalsByMagnitude)
{
    const struct {
        uint64_t nMs;
        const char* szText;
    } cases[] = {
        {75, "0.075"},    {42, "0.042"},    {3040, "3.04"},   {2000, "2"},      {5004, "5"},
        {59996, "59.99"}, {75250, "75.2"},  {125500, "125.5"}, {601700, "601"}, {700300, "700"},
        {0, "0"},         {999, "0.999"},   {1000, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8(FormatSolvingSeconds(c.nMs)), c.szText) << c.nMs;
    EXPECT_EQ(Utf8(FormatSolvingTimeSuffix(3040)), " (3.04 sec.)");
}

TEST(MoveMarks, MateStalemateCheckAndDoubleCheck)
{
    const struct {
        const char* szFen;
        const char* szMove;
        const char* szText;
    } cases[] = {
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", "Ra1-a8", "Ra1-a8x"},          // mate
        {"7k/5K2/8/8/8/8/8/6Q1 w - - 0 1", "Qg1-g6", "Qg1-g6="},          // stalemate
        {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", "Ra1-a8", "Ra1-a8+"},           // check, the king escapes
        {"7k/8/7N/8/8/8/8/K6R w - - 0 1", "Nh6-f7", "Nh6-f7++"},          // double check
        {"7k/8/8/8/8/8/8/R5K1 w - - 0 1", "Ra1-a2", "Ra1-a2"},            // quiet move
        {"4r2k/8/6K1/8/8/8/8/4R3 w - - 0 1", "Re1:e8", "Re1:e8x"},        // capture with mate
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "e7-e8Q", "e7-e8Qx"},          // promotion with mate
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "e7-e8N", "e7-e8N"},           // under-promotion, no mark
        {"k7/4P3/1K6/8/8/8/8/8 w - - 0 1", "e7-e8R", "e7-e8Rx"},          // under-promotion mates
    };
    for (const auto& c : cases) {
        TPositionWithContext position(c.szFen, 3);
        const std::vector<TMove> moves{MoveFromText(c.szMove)};
        EXPECT_EQ(Utf8(FormatMoveListText(*position, moves, nullptr)), c.szText) << c.szFen;
    }
}

TEST(MoveMarks, ListsAreJoinedWithQualitiesAndAShortQualityListThrows)
{
    TPositionWithContext position("6k1/8/6K1/8/8/8/8/RR6 w - - 0 1", 3);
    const std::vector<TMove> moves{MoveFromText("Ra1-a8"), MoveFromText("Rb1-b8")};
    const std::vector<uint8_t> qualities{3, 2};
    EXPECT_EQ(Utf8(FormatMoveListText(*position, moves, &qualities)), "Ra1-a8x ideal mate, Rb1-b8x model mate");
    const std::vector<uint8_t> shortList{1};
    EXPECT_THROW(FormatMoveListText(*position, moves, &shortList), std::out_of_range);
    EXPECT_EQ(IsMatingWhiteMove(*position, moves[0]), 2);  // the rook on b1 stays idle: a model mate
    EXPECT_EQ(IsMatingWhiteMove(*position, MoveFromText("Ra1-a2")), 0);
    // A move the rules refuse (the rook cannot jump over the other) is no mate and has no mark.
    EXPECT_EQ(IsMatingWhiteMove(*position, MoveFromText("Ra1-c1")), 0);
    EXPECT_EQ(GetWhiteMoveMark(*position, MoveFromText("Ra1-c1")), "");
}

TEST(ResultText, StoppedRunsAreNeverReportedAsNoSolution)
{
    TPositionWithContext position("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    TSolveResultText result;
    result.m_nElapsedMs = 3040;
    EXPECT_EQ(Utf8(FormatSolveResultText(*position, result)), "No solution found (3.04 sec.)");
    result.m_bStopped = true;
    EXPECT_EQ(Utf8(FormatSolveResultText(*position, result)), "No solution found (3.04 sec.; analysis stopped by user)");
    result.m_bTimeLimitHit = true;
    result.m_vKeys = {MoveFromText("Ra1-a8")};
    result.m_nElapsedMs = 64000;
    EXPECT_EQ(Utf8(FormatSolveResultText(*position, result)), "Ra1-a8x (64 sec.; time limit hit)");
}

TEST(ResultText, TheThreatOfAQuietKeyFollowsTheTime)
{
    TPositionWithContext position("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    EXPECT_EQ(Utf8(FormatKeyThreatText(*position, MoveFromText("Ra1-a2"))), "; threat: Ra2-a8 (#1)");
    EXPECT_EQ(Utf8(FormatKeyThreatText(*position, MoveFromText("Ra1-a8"))), "");  // a mate threatens nothing
    TSolveResultText result;
    result.m_vKeys = {MoveFromText("Ra1-a2")};
    result.m_nElapsedMs = 75;
    result.m_wsThreatText = FormatKeyThreatText(*position, result.m_vKeys[0]);
    EXPECT_EQ(Utf8(FormatSolveResultText(*position, result)), "Ra1-a2 (0.075 sec.); threat: Ra2-a8 (#1)");
}

TEST(ResultText, TextsFollowTheLanguageSetting)
{
    const int32_t nSaved = g_Settings.LanguageId;
    g_Settings.LanguageId = 0;
    EXPECT_EQ(Utf8(FormatSolvingTimeSuffix(75)), " (0.075 sek.)");
    EXPECT_EQ(Utf8(GetNoSolutionBoxText(5, false, false)), "Nie znaleziono żadnych rozwiązań dla #3");
    g_Settings.LanguageId = 2;
    EXPECT_EQ(Utf8(GetMateSearchResultCaption()), "Результат пошуку мату");
    g_Settings.LanguageId = nSaved;
    EXPECT_EQ(Utf8(GetNoSolutionBoxText(5, true, true)),
              "Not found any solutions for #3\n\nNote:\n\t* there was only one pass with heuristcs (relaxation of "
              "heuristics was switched off by user's request)\n\t* pass without heuristics has been skipped (on "
              "user's request)\n");
    EXPECT_EQ(Utf8(GetSeveralSolutionsBoxText(0, 3)), "More than one solution found: 3");
}

TEST(FoundSoFar, EachMoveOnceAndANullTextStartsAgain)
{
    const uint32_t nProblem = 90001;
    AddFoundSolutionMove({}, nullptr, nProblem);
    EXPECT_EQ(Utf8(GetFoundSoFarText(nProblem)), "");
    const TMove queen{52, 60, 12, 0}, knight{52, 60, 16, 0};
    AddFoundSolutionMove(queen, "e7-e8Q", nProblem);
    AddFoundSolutionMove(queen, "e7-e8Q", nProblem);
    AddFoundSolutionMove(knight, "e7-e8N", nProblem);
    EXPECT_EQ(Utf8(GetFoundSoFarText(nProblem)), "Solutions found so far: e7-e8Q, e7-e8N");
    AddFoundSolutionMove({}, nullptr, nProblem);
    SetDefenceAnalysisRunning(nProblem, true);
    AddFoundSolutionMove(queen, "e7-e8Q", nProblem);
    EXPECT_EQ(Utf8(GetFoundSoFarText(nProblem)), "Refutations found so far: e7-e8Q");
    SetDefenceAnalysisRunning(nProblem, false);
}

TEST(DefencesText, LastPositionOfALine)
{
    // After White's last move (no plies left) Black is in check with one legal reply.
    TPositionWithContext one("k7/2Q5/1K6/8/8/8/8/8 w - - 0 1", 1);
    TChessboard* p = MakeMove(one.current, "Qc7-c8", nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->pliesLeft, 0);
    EXPECT_EQ(GetDefencesText(*p), L"Last move, no mate. Defences: ");  // a mate: no defence
    TPositionWithContext two("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 1);
    p = MakeMove(two.current, "Ra1-a8", nullptr);
    ASSERT_NE(p, nullptr);
    std::wstring text = GetDefencesText(*p);
    EXPECT_EQ(text, L"Last move, no mate. Defences: Ke8-e7, Ke8-d7, Ke8-f7");
    TPositionWithContext single("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 1);
    p = MakeMove(single.current, "Ra1-a7", nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetDefencesText(*p), L"Last move, no mate. ");  // not in check
    TPositionWithContext check("7k/8/8/8/8/8/8/R3K1R1 w - - 0 1", 1);
    p = MakeMove(check.current, "Ra1-a8", nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetDefencesText(*p), L"Last move, no mate. Defence: Kh8-h7");
    EXPECT_EQ(GetDefencesText(*one.current), L"");  // plies left
}

}  // namespace
