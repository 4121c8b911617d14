#include "problems/position_definition_reader.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "problems/problem_export.h"
#include "parallel/position_with_context.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/settings.h"
#include "problems/sort_indications.h"
#include "problems/theme_tags.h"

namespace {

const char* const kStartFen = "4k3/8/8/8/8/8/8/4K3";

// The text of a failure of any of the reader's kinds; empty when the text was read.
std::string ReadFailure(TChessboard& position, const std::string& sText, std::wstring* pwsDescription = nullptr)
{
    std::wstring wsDescription;
    try {
        ReadProblemDefinitionText(position, pwsDescription ? *pwsDescription : wsDescription, sText, true);
        return {};
    } catch (const ChessException& e) {
        return e.GetText();
    }
}

class PastedDefinition : public testing::Test {
protected:
    void SetUp() override
    {
        FillKnownThemeTags();
        TChessboard& root = *m_problem.m_pRootBoard;
        ASSERT_TRUE(root.SetFromFEN(kStartFen, nullptr, nullptr));
        m_problem.m_setTags = {L"old tag"};
        TVariant variant;
        ParseVariantText(variant, L"{old} e1-d1", false);
        m_problem.m_mapVariants[L"old"] = variant;
        ParseSortIndications(m_problem.m_SortIndications, "Kd1");
        m_nPlies = root.pliesLeft;
    }
    void TearDown() override { AllTags.clear(); }

    void ExpectUnchanged()
    {
        EXPECT_EQ(m_problem.m_pRootBoard->GetFEN(true), kStartFen);
        EXPECT_EQ(m_problem.m_pRootBoard->pliesLeft, m_nPlies);
        EXPECT_EQ(m_problem.m_pRootBoard->rootPlies, m_nPlies);
        EXPECT_EQ(m_problem.m_setTags, std::set<std::wstring>{L"old tag"});
        ASSERT_EQ(m_problem.m_mapVariants.size(), 1u);
        EXPECT_EQ(m_problem.m_mapVariants.begin()->first, L"old");
        EXPECT_EQ(FormatSortIndications(m_problem.m_SortIndications), "Kd1");
    }

    TChessProblem m_problem;
    uint16_t m_nPlies = 0;
};

}  // namespace

TEST_F(PastedDefinition, FenAlone)
{
    std::wstring wsDescription;
    const std::wstring ws = ReadProblemDefinitionText(*m_problem.m_pRootBoard, wsDescription,
                                                      "#3 { FEN: 8/8/8/8/8/2k5/8/K1Q5 }", true);
    EXPECT_TRUE(ws.empty());
    const TChessboard& root = *m_problem.m_pRootBoard;
    EXPECT_EQ(root.GetFEN(true), "8/8/8/8/8/2k5/8/K1Q5");
    EXPECT_EQ(root.pliesLeft, 5);
    EXPECT_EQ(root.rootPlies, 5);
    EXPECT_EQ(m_problem.m_nPlies, 5);
    EXPECT_EQ(m_problem.GetType(), PROBLEM_DIRECT_MATE);
    EXPECT_EQ(root.blackKingFile, 2);  // the position is derived
    // Tags, variants and sort indications not in the text are gone.
    EXPECT_TRUE(m_problem.m_setTags.empty());
    EXPECT_TRUE(m_problem.m_mapVariants.empty());
    EXPECT_TRUE(m_problem.m_SortIndications.IsEmpty());
}

TEST_F(PastedDefinition, ListsOfPiecesWithDescription)
{
    std::wstring wsDescription;
    const std::wstring ws = ReadProblemDefinitionText(
        *m_problem.m_pRootBoard, wsDescription,
        "#2\r\n{\r\n  Description:   Źródło 1999  \r\n  White: Ka1, Qc1, b2\r\n  Bl: kc3, a7 }", true);
    EXPECT_EQ(ws, L"Źródło 1999");
    EXPECT_EQ(wsDescription, ws);
    EXPECT_EQ(m_problem.m_pRootBoard->GetFEN(true), "8/p7/8/8/8/2k5/1P6/K1Q5");
    EXPECT_EQ(m_problem.m_nPlies, 3);
}

TEST_F(PastedDefinition, WholeProblemBlockReadsBackFromTheExportText)
{
    TChessProblem source;
    ASSERT_TRUE(source.m_pRootBoard->SetFromFEN("8/8/8/8/8/2k5/8/K1Q5", nullptr, nullptr));
    source.SetMateMoves(2);
    source.m_pRootBoard->pliesLeft = source.m_pRootBoard->rootPlies = 3;
    source.m_wsDescription = L"Мат у два ходи, 2001";
    source.m_setTags = {L"miniature", L"ідеальний"};
    TVariant variant;
    ParseVariantText(variant, L"{Main variant} Qc1-c2 Kc3-b4 Qc2-b2", false);
    source.m_mapVariants[variant.m_wsName] = variant;
    ParseSortIndications(source.m_SortIndications, "1.Qc2, ~Qc1:c3");
    const std::wstring wsText = FormatProblemText(*source.m_pRootBoard, true, TVariant::NAME_ENGLISH_MAIN, true);
    EXPECT_NE(wsText.find(L"  FEN: 8/8/8/8/8/2k5/8/K1Q5 w - - 0 1\n}"), std::wstring::npos) << platform::WideToUtf8(wsText);

    std::wstring wsDescription;
    ReadProblemDefinitionText(*m_problem.m_pRootBoard, wsDescription, platform::WideToUtf8(wsText), true);
    EXPECT_EQ(wsDescription, source.m_wsDescription);
    EXPECT_EQ(m_problem.m_pRootBoard->GetFEN(false), source.m_pRootBoard->GetFEN(false));
    EXPECT_EQ(m_problem.m_nPlies, 3);
    EXPECT_EQ(m_problem.m_setTags, source.m_setTags);
    EXPECT_TRUE(AllTags.count(L"miniature"));
    ASSERT_EQ(m_problem.m_mapVariants.size(), 1u);
    EXPECT_TRUE(m_problem.m_mapVariants.begin()->second.IsEqual(variant));
    EXPECT_EQ(FormatSortIndications(m_problem.m_SortIndications), FormatSortIndications(source.m_SortIndications));
}

TEST_F(PastedDefinition, BadTextsFailWithTheirMessagesAndChangeNothing)
{
    struct Case { const char* text; const char* message; };
    const Case cases[] = {
        {"", "Unexpected end of file."},
        {"{ FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Invalid chessboard definition"},
        {"s#2 { FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Invalid chessboard definition"},
        {"#0 { FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Invalid chessboard definition"},
        {"#301 { FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Invalid chessboard definition"},
        {"#99999999999999999999999 { FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Invalid chessboard definition"},
        {"#2 FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Opening bracket expected."},
        {"#2 { FEN 8/8/8/8/8/2k5/8/K1Q5 }", "Colon ':' expected after FEN identifier."},
        {"#2 { FEN: 8/8/8/8/8/2k5/8/K1Q5 ", "Unexpected end of file."},
        {"#2 { FEN: 8/8/8/8/8/2k5/8/K1Q5 x }", "Closing bracket expected."},
        {"#2 { FEN: 8/8/8/8/8/2k5/8/K1Q5 w - - 0 1 7 }", "Closing bracket expected."},
        {"#2 { Description: last line", "Invalid data"},
        {"#2 { Desc 1999\n FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Colon ':' expected after description identifier."},
        {"#2 { W: }", "Alphanumeric identifier expected. Found: }"},
        {"#2 { W: Ka1 B: }", "Alphanumeric identifier expected. Found: }"},
        {"#2 { W: Ka1, Ka1 B: kc3 }", "Square a1 already occupied."},
        {"#2 { W: Ka9 B: kc3 }", "White figure position is invalid: KA9"},
        {"#2 { W: Xa1 B: kc3 }", "Unknown figure letter: X"},
        {"#2 { W: Ka1, Qa1b B: kc3 }", "White figure specification is invalid: QA1B"},
        {"#2 { W: Ka1 B: kc3x }", "Black figure specification is invalid: KC3X"},
        {"#2 { W: Ka1 X: kc3 }", "Black figures identifier expected (B, BL or BLACK)."},
        {"#2 { W: Ka1 B kc3 }", "Colon expected after black figures identifier."},
        {"#2 { W Ka1 B: kc3 }", "Colon ':' expected after white figures identifier."},
        {"#2 { Z: Ka1 }", "White figures identifier expected (W, WH or WHITE)."},
        {"#2 { W: Ka1, Kb1 B: kc3 }", "Illegal number of kings."},
        {"#2 { FEN: 8/8/8/8/8/2k5/8/K1K5 }", "Illegal number of kings."},
        {"#2 { FEN: 8/8/8/8 }", "Illegal number of kings."},
        {"#2 { W: Ka1, Pa8 B: kc3 }", "Pawns cannot occupy 1st nor 8th line of the chessboard."},
        {"#2 //#TAGS\n//#x\n{ Description: \xff\xfe\n FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Text is not valid UTF-8."},
        {"#2 //@SortIndications: Zz9\n{ FEN: 8/8/8/8/8/2k5/8/K1Q5 }", "Unknown figure letter: Z"},
    };
    for (const Case& c : cases) {
        std::wstring wsDescription = L"kept";
        EXPECT_EQ(ReadFailure(*m_problem.m_pRootBoard, c.text, &wsDescription), c.message) << c.text;
        ExpectUnchanged();
        EXPECT_EQ(wsDescription, L"kept");
        EXPECT_TRUE(AllTags.empty());
    }
}

TEST(PastedDefinitionWithoutProblem, SpecialLinesAreComments)
{
    TPositionWithContext boardOwner;
    TChessboard& board = *boardOwner;
    ASSERT_TRUE(board.SetFromFEN(kStartFen, nullptr, nullptr));
    std::wstring wsDescription;
    ReadProblemDefinitionText(board, wsDescription,
                              "#4\n//#TAGS\n//#never read\n//!VARIANTS\n//!{x} nonsense\n//!ENDVARIANTS\n"
                              "//@SortIndications: not read either\n{ FEN: 8/8/8/8/8/2k5/8/K1Q5 }",
                              false);
    EXPECT_EQ(board.GetFEN(true), "8/8/8/8/8/2k5/8/K1Q5");
    EXPECT_EQ(board.pliesLeft, 7);
    EXPECT_TRUE(AllTags.empty());
}
