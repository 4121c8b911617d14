#include "problems/problem_collection.h"

#include <gtest/gtest.h>

#include "core/chessboard.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "problems/theme_tags.h"

namespace {

class Collection : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillKnownThemeTags();
        m_saved = g_Settings;
    }
    void TearDown() override
    {
        g_Settings = m_saved;
        AllTags.clear();
    }
    TSettings m_saved;
};

TEST_F(Collection, MainVariantFollowsTheLanguage)
{
    TChessProblem problem;
    TVariant v;
    ParseVariantText(v, L"{Main variant} e2-e4", false);
    problem.m_mapVariants[v.m_wsName] = v;
    g_Settings.LanguageId = 1;
    EXPECT_NE(FindMainVariant(problem), nullptr);
    LocalizeMainVariantName(problem.m_mapVariants, 0);
    ASSERT_EQ(problem.m_mapVariants.count(L"Wariant główny"), 1u);
    EXPECT_EQ(problem.m_mapVariants.at(L"Wariant główny").m_wsName, L"Wariant główny");
    EXPECT_EQ(problem.m_mapVariants.at(L"Wariant główny").m_vMoves.size(), 1u);
    EXPECT_EQ(problem.m_mapVariants.count(L"Main variant"), 0u);
    g_Settings.LanguageId = 0;
    EXPECT_EQ(problem.FindMainVariant(), &problem.m_mapVariants.at(L"Wariant główny"));

    // A problem that already has the target name keeps both.
    problem.m_mapVariants[L"Main variant"] = v;
    LocalizeMainVariantName(problem.m_mapVariants, 0);
    EXPECT_EQ(problem.m_mapVariants.size(), 2u);
}

TEST_F(Collection, ThemeTagsAreTranslated)
{
    TChessProblem problem;
    problem.m_setTags = {L"zagrożenie patem", L"Jan Kowalski", L"Castling", L"castling ", L""};
    AllTags = problem.m_setTags;
    std::set<std::wstring> editTags = problem.m_setTags;
    EditStateTags = &editTags;
    TranslateTags(problem, 1, true);
    EditStateTags = nullptr;
    const std::set<std::wstring> english = {L"stalemate avoidance", L"Jan Kowalski", L"Castling", L"castling ", L""};
    EXPECT_EQ(problem.m_setTags, english);
    EXPECT_EQ(AllTags, english);
    EXPECT_EQ(editTags, english);
    TranslateTags(problem, 0, false);
    EXPECT_EQ(problem.m_setTags.count(L"unikanie pata"), 1u);  // the first row with the name
    TranslateTags(problem, 1, false);
    TranslateTags(problem, 2, false);
    EXPECT_EQ(problem.m_setTags.count(L"уникнення пату"), 1u);
    problem.m_setTags = {L"загроза пату", L"морський змій"};
    TranslateTags(problem, 0, false);
    EXPECT_EQ(problem.m_setTags, (std::set<std::wstring>{L"zagrożenie patem", L"wąż morski"}));
    problem.m_setTags = {L"wąż morski"};
    TranslateTags(problem, 1, false);
    EXPECT_EQ(problem.m_setTags, (std::set<std::wstring>{L"sea snake"}));
    EXPECT_EQ(ThemeTagTable.size(), 52u);
}

TEST_F(Collection, EveryThemeHasAUkrainianNameOfItsOwn)
{
    // Two rows share a Ukrainian name exactly when they share the Polish one.
    for (const TThemeTagRow& a : ThemeTagTable) {
        EXPECT_FALSE(a[2].empty());
        EXPECT_NE(a[2], a[1]) << a[1];
        for (const TThemeTagRow& b : ThemeTagTable)
            EXPECT_EQ(a[2] == b[2], a[0] == b[0]) << a[1] << " / " << b[1];
    }
}

TEST_F(Collection, VariantMoveCommentsAndMirroring)
{
    TVariant v;
    ParseVariantText(v, L"{v} e2-e4[first] e7-e5 0-0", false);
    std::wstring ws = L"x";
    GetVariantMoveComment(v.m_vMoves, 5, 6, ws);
    EXPECT_EQ(ws, L"");
    GetVariantMoveComment(v.m_vMoves, 5, 5, ws);
    EXPECT_EQ(ws, L"first");
    GetVariantMoveComment(v.m_vMoves, 9, 5, ws);
    EXPECT_EQ(ws, L"");
    std::map<std::wstring, TVariant> variants{{L"v", v}};
    EXPECT_FALSE(MirrorAllVariants(variants));
    EXPECT_EQ(variants.at(L"v").m_vMoves.size(), 2u);
    EXPECT_EQ(variants.at(L"v").m_vMoves[0].m_sText, "d2-d4");
}

TEST_F(Collection, SortIndicationsDiffer)
{
    TSortIndications a, b;
    EXPECT_FALSE(SortIndicationsDiffer(a, b));
    ParseSortIndications(a, "1.e4, 2.d4");
    EXPECT_TRUE(SortIndicationsDiffer(a, b));
    ParseSortIndications(b, "1.e4, 2.d4");
    EXPECT_FALSE(SortIndicationsDiffer(a, b));
    ParseSortIndications(b, "1.e4, 2.d4+");
    EXPECT_TRUE(SortIndicationsDiffer(a, b));
    ParseSortIndications(b, "1.e4, 1.d4");
    EXPECT_TRUE(SortIndicationsDiffer(a, b));
}

TEST_F(Collection, VariantsMatchThePlayedLine)
{
    g_Settings.LanguageId = 1;
    TChessProblem problem;
    TVariant main, other;
    ParseVariantText(main, L"{Main variant} e2-e4 e7-e5 g1-f3", false);
    ParseVariantText(other, L"{other} e2-e4 d7-d5 e4-d5", false);
    problem.m_mapVariants[main.m_wsName] = main;
    problem.m_mapVariants[other.m_wsName] = other;

    TChessboard& root = *problem.m_pRootBoard;
    root.pliesLeft = 5;
    TChessboard a = root, b;
    a.parent = &root;
    a.lastMove = TMove{12, 28, 0, 0};
    a.pliesLeft = 4;
    b = a;
    b.parent = &a;
    b.lastMove = TMove{52, 36, 0, 0};
    b.pliesLeft = 3;
    const std::vector<TMove> redo = {TMove{1, 2, 0, 0}, TMove{6, 21, 0, 0}};  // last entry first
    EXPECT_EQ(VariantMatchLength(b, {}, main), 2);
    EXPECT_EQ(VariantMatchLength(b, redo, main), 3);
    EXPECT_EQ(VariantMatchLength(b, redo, other), 1);
    const TVariant* pBest = nullptr;
    EXPECT_EQ(FindBestMatchingVariant(problem, b, redo, &pBest), 3);
    EXPECT_EQ(pBest, &problem.m_mapVariants.at(L"Main variant"));
    EXPECT_EQ(MainVariantMatchLength(problem, a, {}), 1);

    TVariantsByPosition alternatives, variants;
    TVariantsByMoveText continuations;
    GroupVariantsForDisplay(problem, b, alternatives, variants, continuations);
    ASSERT_EQ(alternatives.count(&a), 1u);
    EXPECT_EQ(alternatives.at(&a).front(), &problem.m_mapVariants.at(L"other"));
    EXPECT_TRUE(continuations.empty());  // a single continuation is no choice

    problem.m_pShownBoard = &b;
    EXPECT_FALSE(IsShownPositionAtEndOfMainVariant(problem));
    problem.m_mapVariants.at(L"Main variant").m_vMoves.resize(2);
    b.pliesLeft = 3;
    EXPECT_TRUE(IsShownPositionAtEndOfMainVariant(problem));
    problem.m_pShownBoard = problem.m_pRootBoard;
}

TEST_F(Collection, PathIsSplitIntoDirectoryAndName)
{
    TChessProblemFile file;
    file.SetProblemFilePath(L"dir/sub\\name.cp");
    EXPECT_EQ(file.m_wsDirectory, L"dir/sub");
    EXPECT_EQ(file.m_wsFileName, L"name.cp");
    file.SetProblemFilePath(L"name.cp");
    EXPECT_EQ(file.m_wsDirectory, L".");
    EXPECT_EQ(file.m_wsFileName, L"name.cp");
    file.m_mapProblems[3] = new TChessProblem;
    file.ClearProblems();
    EXPECT_TRUE(file.m_mapProblems.empty());
}

}  // namespace
