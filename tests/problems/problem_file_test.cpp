#include "problems/problem_file.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "heuristics/heuristic_bits.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "problems/theme_tags.h"
#include "parallel/search_context.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file's text with CR LF line ends read as LF (files are written with CR LF on Windows).
std::string ReadText(const fs::path& path)
{
    std::string s;
    for (char c : ReadBytes(path))
        if (c != '\r')
            s += c;
    return s;
}

fs::path DataFile(const char* szName)
{
    return fs::path(QUARNEL_TEST_DATA_DIR) / "problems" / szName;
}

std::wstring Wide(const fs::path& path)
{
    return platform::Utf8ToWide(path.string());
}

// Owns a map of problems for one test.
struct CProblems {
    TProblemMap m_map;
    ~CProblems() { ClearProblemMap(m_map); }
    TChessProblem& operator[](uint32_t n) { return *m_map.at(n); }
};

// The text of a reading failure (narrow or wide); empty when the text reads.
std::string ReadFailure(const std::string& sText, TProblemMap* pTarget = nullptr)
{
    CProblems local;
    try {
        ReadProblemText(sText, pTarget != nullptr ? *pTarget : local.m_map);
    } catch (const ChessException& e) {
        return e.GetText();
    } catch (const std::exception& e) {
        return std::string("std::exception: ") + e.what();
    }
    return std::string();
}

TMove M(uint8_t from, uint8_t to, uint8_t kind = 0)
{
    return TMove{from, to, kind, 0};
}

constexpr uint8_t Sq(const char* sz)
{
    return static_cast<uint8_t>((sz[0] - 'a') + 8 * (sz[1] - '1'));
}

// Every field the file carries, compared between two problems.
void ExpectSameProblem(TChessProblem& a, TChessProblem& b)
{
    SCOPED_TRACE("problem " + std::to_string(a.m_nId));
    EXPECT_EQ(a.m_nId, b.m_nId);
    EXPECT_EQ(a.m_chType, b.m_chType);
    EXPECT_EQ(a.m_nPlies, b.m_nPlies);
    EXPECT_EQ(a.m_nMaxPlies, b.m_nMaxPlies);
    EXPECT_EQ(a.m_nOptions, b.m_nOptions);
    EXPECT_EQ(a.m_shGuiCheckDepth, b.m_shGuiCheckDepth);
    EXPECT_EQ(a.m_chThreadsOption, b.m_chThreadsOption);
    EXPECT_EQ(a.m_chLevelsOption, b.m_chLevelsOption);
    EXPECT_EQ(a.m_nGlobRegMB, b.m_nGlobRegMB);
    EXPECT_EQ(a.m_shSchedulerLevelsOption, b.m_shSchedulerLevelsOption);
    EXPECT_EQ(a.m_shLichessLevelsOption, b.m_shLichessLevelsOption);
    EXPECT_EQ(a.m_bStopRelaxHeuristicsOnFirstSolution, b.m_bStopRelaxHeuristicsOnFirstSolution);
    EXPECT_EQ(a.m_chMainVariantAsSortIndications, b.m_chMainVariantAsSortIndications);
    EXPECT_EQ(a.m_setRequires, b.m_setRequires);
    EXPECT_EQ(a.m_setAllSolutionsRequires, b.m_setAllSolutionsRequires);
    EXPECT_EQ(a.m_mapHeuristicOptions, b.m_mapHeuristicOptions);
    EXPECT_EQ(a.m_setTags, b.m_setTags);
    EXPECT_EQ(a.m_wsDescription, b.m_wsDescription);
    EXPECT_EQ(a.m_sSetupError, b.m_sSetupError);
    EXPECT_EQ(0, std::memcmp(a.m_pRootBoard->squares, b.m_pRootBoard->squares, 64));
    EXPECT_EQ(a.m_pRootBoard->pliesLeft, b.m_pRootBoard->pliesLeft);
    EXPECT_EQ(a.m_pRootBoard->rootPlies, b.m_pRootBoard->rootPlies);
    EXPECT_EQ(a.m_vAnswerMoves.m_vMoves, b.m_vAnswerMoves.m_vMoves);
    EXPECT_EQ(a.m_vExpectedSortWhiteMoves.m_vMoves, b.m_vExpectedSortWhiteMoves.m_vMoves);
    ASSERT_EQ(a.m_mapVariants.size(), b.m_mapVariants.size());
    for (auto ia = a.m_mapVariants.begin(), ib = b.m_mapVariants.begin(); ia != a.m_mapVariants.end(); ++ia, ++ib) {
        EXPECT_TRUE(ia->second.IsEqual(ib->second));
        EXPECT_TRUE(ia->second.HasSameComments(ib->second, true));
    }
    EXPECT_FALSE(SortIndicationsDiffer(a.m_SortIndications, b.m_SortIndications));
    EXPECT_EQ(FormatSortIndications(a.m_SortIndications), FormatSortIndications(b.m_SortIndications));
    EXPECT_EQ(0, std::memcmp(a.m_pShownBoard->squares, b.m_pShownBoard->squares, 64));
    EXPECT_EQ(a.m_pShownBoard->pliesLeft, b.m_pShownBoard->pliesLeft);
}

class ProblemFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillKnownThemeTags();
        m_savedSettings = g_Settings;
        g_Settings.LanguageId = 1;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("quarnel_pfile_" + std::string(info->name()) + "_" +
                 std::to_string(platform::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        g_Settings = m_savedSettings;
        fs::remove_all(m_dir);
    }
    void Write(const fs::path& path, const std::string& contents)
    {
        std::ofstream(path, std::ios::binary) << contents;
    }

    TSettings m_savedSettings;
    fs::path m_dir;
};

TEST_F(ProblemFile, ReadsEveryOptionBlockAndSection)
{
    CProblems problems;
    ReadProblemFile(Wide(DataFile("all_sections.cp")), problems.m_map, false);
    ASSERT_EQ(problems.m_map.size(), 4u);

    TChessProblem& p1 = problems[1];
    EXPECT_EQ(p1.m_chType, PROBLEM_DIRECT_MATE);
    EXPECT_EQ(p1.m_nPlies, 3);
    EXPECT_EQ(p1.m_pRootBoard->pliesLeft, 3);
    EXPECT_EQ(p1.m_nOptions, OPTION_NOMIRROR | OPTION_STOPONDUAL | OPTION_GUICHECK | OPTION_ANSWER_GIVEN);
    EXPECT_EQ(p1.m_shGuiCheckDepth, 3);
    EXPECT_EQ(p1.m_chThreadsOption, 4);
    EXPECT_EQ(p1.m_chLevelsOption, 2);
    EXPECT_EQ(p1.m_setRequires, (std::set<std::string>{"QR", "q"}));
    EXPECT_EQ(p1.m_setAllSolutionsRequires, (std::set<std::string>{"RB"}));
    EXPECT_EQ(p1.m_setTags, (std::set<std::wstring>{L"castling", L"Kowalski, Jan"}));
    EXPECT_EQ(AllTags.count(L"Kowalski, Jan"), 1u);
    ASSERT_EQ(p1.m_mapVariants.size(), 2u);
    const TVariant& main = p1.m_mapVariants.at(L"Main variant");
    ASSERT_EQ(main.m_vMoves.size(), 3u);
    EXPECT_EQ(main.m_vMoves[0].m_move, M(Sq("d1"), Sq("d7")));
    EXPECT_EQ(main.m_vMoves[0].m_sText, "Qd1-d7");
    EXPECT_EQ(main.m_vMoves[0].m_wsComment, L"the key");
    EXPECT_EQ(main.m_vMoves[1].m_move, M(Sq("e8"), Sq("f8")));
    EXPECT_EQ(main.m_vMoves[2].m_sText, "Qd7-f7");
    EXPECT_EQ(p1.m_mapVariants.at(L"try").m_vMoves.size(), 1u);
    EXPECT_EQ(FormatSortIndications(p1.m_SortIndications), "e1>g1; ~1.Qd1-d7+; 2.Nf7*");
    EXPECT_EQ(p1.m_wsDescription, L"Zażółć gęślą jaźń");
    EXPECT_EQ(p1.m_pRootBoard->GetFEN(true), "4k3/8/8/8/8/8/8/3QK2R");
    EXPECT_EQ(p1.m_vAnswerMoves.m_vMoves,
              (std::vector<TMove>{M(Sq("d1"), Sq("d7")), M(Sq("e1"), Sq("g1")), M(Sq("d1"), Sq("d8"))}));
    EXPECT_TRUE(p1.m_sSetupError.empty());

    TChessProblem& p2 = problems[2];
    EXPECT_EQ(p2.m_chType, PROBLEM_SELFMATE);
    EXPECT_EQ(p2.m_nPlies, 7);
    EXPECT_EQ(p2.m_nOptions,
              OPTION_MIRRORONLY | OPTION_STOPON3SOL | OPTION_STOPON4SOL | OPTION_USEMAINVARIANTASSORTINDICATIONS |
                  OPTION_GUICHECKBESTDEFENCE | OPTION_SAFEMODE | OPTION_REQUIRESSYZYGY |
                  OPTION_ALLSOLUTIONSREQUIRESSYZYGY | OPTION_USEPREDEFINEDSETTINGS | OPTION_HYBRIDBRUTEFORCE |
                  OPTION_BRUTEFORCE | OPTION_NOGLOBREG | OPTION_ALLSOLUTIONS | OPTION_EXPECTEDSORTWHITEMOVES);
    EXPECT_EQ(p2.m_chMainVariantAsSortIndications, 1);
    EXPECT_EQ(p2.m_shGuiCheckDepth, 1);
    EXPECT_EQ(p2.m_nGlobRegMB, 512);
    EXPECT_EQ(p2.m_shSchedulerLevelsOption, 3);
    EXPECT_EQ(p2.m_shLichessLevelsOption, 2);
    EXPECT_EQ(p2.m_bStopRelaxHeuristicsOnFirstSolution, 1);
    EXPECT_EQ(p2.m_mapHeuristicOptions,
              (std::map<int32_t, std::string>{{int32_t(SH_FINDFORCEDMATE), "OFF"},
                                              {int32_t(SH_DONTLETFIGUREUNBLOCK), "e4,f5"}}));
    EXPECT_EQ(p2.m_wsDescription, L"white and black lists");
    EXPECT_EQ(p2.m_pRootBoard->GetFEN(true), "7k/b7/8/8/8/1N6/R3P3/2K5");
    EXPECT_EQ(p2.m_vExpectedSortWhiteMoves.m_vMoves,
              (std::vector<TMove>{M(Sq("e2"), Sq("e4")), M(Sq("c1"), Sq("d1"))}));
    EXPECT_TRUE(p2.m_vAnswerMoves.empty());

    // A defaults clause for n = 3 holds for the mate in three; the king alone is no legal
    // set-up, but the problem loads with the reason noted.
    TChessProblem& p3 = problems[3];
    EXPECT_EQ(p3.m_nOptions, OPTION_ALLSOLUTIONS);
    EXPECT_EQ(p3.m_pRootBoard->GetFEN(true), "8/8/8/8/8/8/8/4K3");
    EXPECT_FALSE(p3.m_sSetupError.empty());

    TChessProblem& p4 = problems[4];
    EXPECT_EQ(p4.m_chType, PROBLEM_NO_STIPULATION);
    EXPECT_EQ(p4.m_nPlies, 255);
    EXPECT_EQ(p4.m_setTags, (std::set<std::wstring>{L"game"}));
    EXPECT_EQ(p4.m_pRootBoard->pliesLeft, 255);
    ASSERT_NE(p4.m_pShownBoard, p4.m_pRootBoard);
    EXPECT_EQ(p4.m_pShownBoard->GetFEN(true), "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1");
    EXPECT_EQ(p4.m_pShownBoard->pliesLeft, 255 - 7);
    EXPECT_EQ(p4.m_nOptions, OPTION_EXPECTEDSORTWHITEMOVES | OPTION_EXPECTEDSORTWHITEMOVESONLY);
}

TEST_F(ProblemFile, WriteThenReadGivesTheSameCollection)
{
    CProblems first;
    ReadProblemFile(Wide(DataFile("all_sections.cp")), first.m_map, false);
    const fs::path written = m_dir / "written.cp";
    WriteProblemMap(Wide(written), first.m_map);
    CProblems second;
    ReadProblemFile(Wide(written), second.m_map, false);
    ASSERT_EQ(first.m_map.size(), second.m_map.size());
    for (auto& entry : first.m_map)
        ExpectSameProblem(*entry.second, second[entry.first]);
    // Writing the collection read back gives the same bytes again.
    EXPECT_EQ(FormatProblemFileText(first.m_map, true), FormatProblemFileText(second.m_map, true));
}

TEST_F(ProblemFile, CrLfAndLfReadAlike)
{
    std::string text = ReadBytes(DataFile("all_sections.cp"));
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    CProblems lf, dos;
    ReadProblemText(text, lf.m_map);
    ReadProblemText(crlf, dos.m_map);
    ASSERT_EQ(lf.m_map.size(), dos.m_map.size());
    for (auto& entry : lf.m_map)
        ExpectSameProblem(*entry.second, dos[entry.first]);
}

TEST_F(ProblemFile, WriterOutputIsByteExact)
{
    CProblems problems;
    ReadProblemFile(Wide(DataFile("small_input.cp")), problems.m_map, false);
    const fs::path written = m_dir / "small.cp";
    WriteProblemMap(Wide(written), problems.m_map);
    std::string expected = ReadBytes(DataFile("small_expected.cp"));
#ifdef _WIN32
    std::string crlf;
    for (char c : expected) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    expected = crlf;
#endif
    EXPECT_EQ(ReadBytes(written), expected);
}

struct TBadFile {
    const char* szText;
    const char* szMessage;
};

TEST_F(ProblemFile, BadFilesFailWithTheirMessages)
{
    const std::string kBody = "{ FEN: 4k3/8/8/8/8/8/8/4K3 }\n";
    const TBadFile cases[] = {
        {"", "Unexpected end of file."},
        {"UTF-8\n// only a comment\n/* and a block */\n", "Unexpected end of file."},
        {"1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n", "Unexpected end of file."},
        {"1 #2 /* never closed\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }", "Unexpected end of file before comment closed."},
        {"1 #2 / {", "Unexpected lexem (slash)."},
        {"1 #2 FOO {", "Opening bracket expected { or unrecognized option encountered: FOO"},
        {"1 h#2 {", "Opening bracket expected { or unrecognized option encountered: H"},
        {"1 S#2 {", "Opening bracket expected { or unrecognized option encountered: S"},
        {"1 #2 THREADS 4 ^ 2 {", "Opening bracket expected { or unrecognized option encountered: ^"},
        {"1 #2 SH_FINDFORCEDMATE ON {", "Unexpected lexem after SH_FINDFORCEDMATE: ON (expected opening bracket or OFF)"},
        {"1 #0 {", "Number of moves of the stipulation out of range (1 to 300): 0"},
        {"1 #301 {", "Number of moves of the stipulation out of range (1 to 300): 301"},
        {"1 s#300 {", "Number of moves of the stipulation out of range (1 to 299): 300"},
        {"1 #99999999999999999999999 {", "Number of moves of the stipulation out of range (1 to 300): 99999999999999999999999"},
        {"4294967296 #2 {", "Number out of range: 4294967296"},
        {"1 #2 THREADS 128 {", "Number out of range: 128"},
        {"1 #2 THREADS 4^300 {", "Number out of range: 300"},
        {"1 #2 GLOBREGMB 2147483648 {", "Number out of range: 2147483648"},
        {"1 #2 SCHEDULERLEVELS 40000 {", "Number out of range: 40000"},
        {"1 #2 GUICHECK 99999 {", "Number out of range: 99999"},
        {"//!default #0 AllSolutions\n1 #2 {", "Error in 'default' clause."},
        {"//!default #2  AllSolutions\n1 #2 {", "Incorrect 'default' clause."},
        {"//!default #2 StopOnDual\n1 #2 {", "Unrecognizable option: StopOnDual"},
        {"1 #2 //@sortindications: e4\n{", "Opening bracket expected."},
        {"1 #2 //@SortIndications:e4\n{", "Opening bracket expected."},
        {"1 #2 //@SortIndications: e4,\n{", "Invalid description of SortIndication"},
        {"1 #2\n//!VARIANTS\n//!{v} 1. e2-e4\n//!ENDVARIANTS\n{", "Improper string length"},
        {"1 #2 { Description: only a description }", "Unexpected end of file."},
        {"1 #2 { X: 1 }", "White figures identifier expected (W, WH or WHITE)."},
        {"1 #2 { White Ke1 }", "Colon ':' expected after white figures identifier."},
        {"1 #2 { White: Kz9 Black: Ke8 }", "White figure position is invalid: KZ9"},
        {"1 #2 { White: Kingg1 Black: Ke8 }", "White figure specification is invalid: KINGG1"},
        {"1 #2 { White: Xe1 Black: Ke8 }", "Unknown figure letter: X"},
        {"1 #2 { White: Ke1, Qe1 Black: Ke8 }", "Square e1 already occupied."},
        {"1 #2 { White: Ke1 Qd1 Black: Ke8 }", "Black figures identifier expected (B, BL or BLACK)."},
        {"1 #2 { White: } ", "Black figures identifier expected (B, BL or BLACK)."},
        {"1 #2 { White: Ke1 Black Ke8 }", "Colon expected after black figures identifier."},
        {"1 #2 { White: Ke1 Black: Ke8, Ke8 }", "Square e8 already occupied."},
        {"1 #2 { White: Ke1 Black: Kh9 }", "Black figure position is invalid: KH9"},
        {"1 #2 { FEN 4k3/8/8/8/8/8/8/4K3 }", "Colon ':' expected after FEN identifier."},
        {"1 #2 { FEN: 4k3/8/8 }", "Improper FEN code"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 w - - 0 1 }",
         "The FEN line takes the piece placement only (White moves first; remove the fields from 'w' on)."},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4X3 }", "Improper FEN code"},
        {"1 { FEN: 4k3/8/8/8/8/8/8/4K3 Moves: e3-e4 }", "Illegal move in Moves section: e3-e4"},
        {"1 { FEN: 4k3/8/8/8/8/8/8/4K3 Moves: Ke1-e3 }", "Illegal move in Moves section: Ke1-e3"},
        {"1 { FEN: 4k3/8/8/8/8/8/8/R3K3 Moves: Ra1-a8 Ke8-d8 }", "Illegal move in Moves section: Ke8-d8"},
        {"1 { FEN: 4k3/8/8/8/8/8/8/4K3 Moves: 0-0 }", "Illegal move in Moves section: 0-0"},
        {"1 { FEN: 4k3/8/8/8/8/8/8/4K3 Moves: Ke1-e2 SWM: e2-e3 }", "Invalid 'from' position: SWM"},
        {"1 { FEN: 4k3/8/8/8/8/8/8/4K3 Moves: Ke1 e2 }", "Invalid lexem encountered: e2"},
        {"1 { FEN: 4k3/8/8/8/8/8/8/4K3 Moves: 0 0 }", "Hyphen expected."},
        {"1 { FEN: 4k3/8/8/8/8/8/8/4K3 Moves: 0-O }", "Incorrect castling symbol: O"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer e2-e4 }", "Colon expected after correct answer identifier."},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: 0-0 e2-e4 }",
         "Comma should separate various solutions of the problem, but encountered: e2"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: e2 e4 }", "Hyphen expected to separate correct answer elements"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: e2-e444 }", "Invalid correct answer ('to' element): e444"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: e2-e44 }", "Unknown figure letter: 4"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: e7-e8K }", "Invalid correct answer ('to' element): e8K"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 SWM: c1-d1p }", "Invalid correct answer ('to' element): d1p"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: i2-e4 }", "Invalid correct answer ('from' element): i2"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: x }", "Invalid correct answer ('from' element): x"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 Answer: 0-1 }", "Invalid correct answer: 1"},
        {"UTF-8\n1 #2 { Description: bad \xC3\x28 byte\n FEN: 4k3/8/8/8/8/8/8/4K3 }",
         "Text is not valid UTF-8:  bad ?( byte"},
        {"UTF-8\n1 #2\n//#TAGS\n//#\xED\xA0\x80\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }", "Text is not valid UTF-8: ???"},
        {"1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 } {", "Alphanumeric identifier expected. Found: {"},
    };
    for (const TBadFile& c : cases) {
        SCOPED_TRACE(c.szText);
        EXPECT_EQ(ReadFailure(c.szText), c.szMessage);
    }
}

TEST_F(ProblemFile, EdgeCasesThatRead)
{
    CProblems problems;
    ReadProblemText(
        "1 #2 GUICHECK{ Desc: a } brace\n"
        "  White: Ke1\n Black: Ke8 }\n"
        "2 #2 { W: Ke1 B: } // a file may end with comments\n"
        "3 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 A: e2-e4 e7-e5, 0-0-0 }\n"
        "/* block */ //!default after the first problem is a comment\n"
        "//@other lines starting so are comments\n",
        problems.m_map);
    EXPECT_EQ(problems[1].m_nOptions, OPTION_GUICHECK);
    EXPECT_EQ(problems[1].m_shGuiCheckDepth, 1);
    EXPECT_EQ(problems[1].m_wsDescription, L"a } brace");
    EXPECT_EQ(problems[2].m_pRootBoard->GetFEN(true), "8/8/8/8/8/8/8/4K3");
    EXPECT_EQ(problems[3].m_vAnswerMoves.m_vMoves,
              (std::vector<TMove>{M(Sq("e2"), Sq("e4")), M(Sq("e7"), Sq("e5")), M(Sq("e1"), Sq("c1"))}));
}

TEST_F(ProblemFile, ProblemsBeforeAFailureStayAndRedefinitionReplaces)
{
    CProblems problems;
    const std::string sText = "7 #2 { D: first\n FEN: 4k3/8/8/8/8/8/8/4K3 }\n"
                              "7 #3 { D: second\n FEN: 4k3/8/8/8/8/8/8/4K3 }\n"
                              "8 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 \n";
    EXPECT_EQ(ReadFailure(sText, &problems.m_map), "Unexpected end of file.");
    ASSERT_EQ(problems.m_map.size(), 1u);
    EXPECT_EQ(problems[7].m_wsDescription, L"second");
    EXPECT_EQ(problems[7].m_nPlies, 5);
}

TEST_F(ProblemFile, FileErrorsCarryThePath)
{
    const fs::path missing = m_dir / "missing.cp";
    CProblems problems;
    try {
        ReadProblemFile(Wide(missing), problems.m_map, false);
        FAIL() << "no exception";
    } catch (const ChessException& e) {
        EXPECT_EQ(e.GetWideText(), L"Error opening file: " + Wide(missing));
    }
    const fs::path bad = m_dir / "bad.cp";
    Write(bad, "1 #2 FOO {");
    try {
        ReadProblemFile(Wide(bad), problems.m_map, false);
        FAIL() << "no exception";
    } catch (const ChessException& e) {
        EXPECT_EQ(e.m_sText, "Opening bracket expected { or unrecognized option encountered: FOO\nwhen loading file " +
                         bad.string());
    }
}

TEST_F(ProblemFile, MissingStartUpFileIsCreatedFromTheTemplate)
{
    for (int32_t nLanguage : {0, 1, 2}) {
        g_Settings.LanguageId = nLanguage;
        const fs::path path = m_dir / ("new" + std::to_string(nLanguage) + ".cp");
        CProblems problems;
        ReadProblemFile(Wide(path), problems.m_map, true);
        ASSERT_EQ(problems.m_map.size(), 1u);
        EXPECT_EQ(problems[1].m_nPlies, 3);
        EXPECT_EQ(problems[1].m_pRootBoard->GetFEN(true), "4k3/8/8/8/8/8/8/4K3");
        EXPECT_FALSE(problems[1].m_wsDescription.empty());
    }
}

TEST_F(ProblemFile, CreateNewProblemFileKeepsAnExistingFileUnlessTold)
{
    const fs::path path = m_dir / "existing.cp";
    Write(path, "old");
    EXPECT_FALSE(CreateNewProblemFile(Wide(path), false, 0));
    EXPECT_FALSE(CreateNewProblemFile(Wide(path), true, 1));  // the console host answers No
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_TRUE(CreateNewProblemFile(Wide(path), false, 2));
    EXPECT_EQ(ReadText(path).rfind("UTF-8\n1 #2\n{\n", 0), 0u);
}

TEST_F(ProblemFile, SavingKeepsABackupAndAFailedSaveChangesNothing)
{
    CProblems problems;
    ReadProblemText("1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 }", problems.m_map);
    const fs::path path = m_dir / "saved.cp";
    Write(path, "previous contents");
    WriteProblemMap(Wide(path), problems.m_map);
    EXPECT_EQ(ReadBytes(fs::path(path.string() + ".BAK")), "previous contents");
    CProblems reread;
    ReadProblemFile(Wide(path), reread.m_map, false);
    EXPECT_EQ(reread.m_map.size(), 1u);

    const fs::path nowhere = m_dir / "no such folder" / "x.cp";
    try {
        WriteProblemMap(Wide(nowhere), problems.m_map);
        FAIL() << "no exception";
    } catch (const ChessException& e) {
        EXPECT_EQ(e.GetWideText(), L"Error opening file: " + Wide(nowhere));
    }
}

TEST_F(ProblemFile, CommentCompatibilityModeWritesTheExtendedAndThePlainFile)
{
    CProblems problems;
    ReadProblemText("1 #2\n//!VARIANTS\n//!{v} e2-e4[a comment] e7-e5\n//!ENDVARIANTS\n"
                    "{ FEN: 4k3/8/8/8/8/8/8/4K3 }",
                    problems.m_map);
    g_Settings.CommentCompatibilityMode = true;
    const fs::path path = m_dir / "c.cp";
    WriteProblemMap(Wide(path), problems.m_map);
    EXPECT_NE(ReadText(fs::path(path.string() + "x")).find("//!{v} e2-e4[a comment] e7-e5\n"), std::string::npos);
    EXPECT_NE(ReadText(path).find("//!{v} e2-e4 e7-e5\n"), std::string::npos);
    // The reader reads the extended file, comments included.
    CProblems reread;
    ReadProblemFile(Wide(path), reread.m_map, false);
    EXPECT_EQ(reread[1].m_mapVariants.at(L"v").m_vMoves[0].m_wsComment, L"a comment");

    std::wstring ws = L"a.cpx";
    SetExtendedFileSuffix(ws, true);
    EXPECT_EQ(ws, L"a.cpx");
    SetExtendedFileSuffix(ws, false);
    EXPECT_EQ(ws, L"a.cp");
    std::wstring empty;
    SetExtendedFileSuffix(empty, true);
    EXPECT_EQ(empty, L"");
}

TEST_F(ProblemFile, UnmarkedFilesReadTheirFreeTextsLeniently)
{
    CProblems bom;
    ReadProblemText("\xEF\xBB\xBFUTF-8\n1 #2 { FEN: 4k3/8/8/8/8/8/8/4K3 }", bom.m_map);
    EXPECT_EQ(bom.m_map.size(), 1u);

    CProblems problems;
    ReadProblemText("1 #2 { D: caf\xC3\xA9 \xFF\n FEN: 4k3/8/8/8/8/8/8/4K3 }", problems.m_map);
    EXPECT_EQ(problems[1].m_wsDescription, L"café \xFFFD");
}

TEST_F(ProblemFile, TagsAndMainVariantFollowTheLanguage)
{
    g_Settings.LanguageId = 0;
    CProblems problems;
    ReadProblemText("1 #2\n//#TAGS\n//#stalemate avoidance\n//#my own tag\n"
                    "//!VARIANTS\n//!{Main variant} e2-e4\n//!ENDVARIANTS\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }",
                    problems.m_map);
    EXPECT_EQ(problems[1].m_setTags, (std::set<std::wstring>{L"unikanie pata", L"my own tag"}));
    EXPECT_EQ(problems[1].m_mapVariants.count(L"Wariant główny"), 1u);
    // Saved, the main variant carries its English name.
    EXPECT_NE(FormatProblemFileText(problems.m_map, true).find("//!{Main variant} e2-e4\n"), std::string::npos);

    // A language number of no language shows English texts, and the tags follow them.
    g_Settings.LanguageId = 7;
    CProblems english;
    ReadProblemText("2 #2\n//#TAGS\n//#unikanie pata\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }", english.m_map);
    EXPECT_EQ(english[2].m_setTags, (std::set<std::wstring>{L"stalemate avoidance"}));
}

TEST_F(ProblemFile, EditedFreeTextsStayOnTheirLines)
{
    CProblems problems;
    ReadProblemText("1 #2\n//#TAGS\n//#t\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }", problems.m_map);
    problems[1].m_wsDescription = L" two\nlines\r";
    problems[1].m_setTags.insert(L"a\r\ntag");
    CProblems reread;
    ReadProblemText(FormatProblemFileText(problems.m_map, true), reread.m_map);
    EXPECT_EQ(reread[1].m_wsDescription, L"two lines");
    EXPECT_EQ(reread[1].m_setTags.count(L"a  tag"), 1u);
}

TEST_F(ProblemFile, SamePositionIsFoundInTheOpenCollection)
{
    ReadProblemText("1 #2 { D: first\n FEN: 4k3/8/8/8/8/8/8/4K3 }\n"
                    "2 #2 { FEN: 4k3/8/8/8/8/8/8/3K4 }\n"
                    "3 #3 { D: third\n FEN: 4k3/8/8/8/8/8/8/4K3 }\n",
                    ::ProblemFile.m_mapProblems);
    EXPECT_EQ(FindSamePositionProblemText(3), L"1. #2 first");
    EXPECT_EQ(FindSamePositionProblemText(1), L"3. #3 third");
    EXPECT_EQ(FindSamePositionProblemText(2), L"");
    ::ProblemFile.ClearProblems();
}

TEST_F(ProblemFile, SamplesReadWithoutError)
{
    CProblems problems;
    ReadProblemFile(Wide(fs::path(QUARNEL_TEST_DATA_DIR) / ".." / ".." / "examples" / "sample_problems.cp"),
                    problems.m_map, false);
    EXPECT_GE(problems.m_map.size(), 3u);
    for (auto& entry : problems.m_map) {
        EXPECT_EQ(entry.second->m_chType, PROBLEM_DIRECT_MATE);
        EXPECT_TRUE(entry.second->m_sSetupError.empty());
        EXPECT_FALSE(entry.second->m_vAnswerMoves.empty());
    }
}

}  // namespace

// Reading is bounded: a device is refused before a byte is read, a file over the size
// setting with a message naming the setting, and nothing is added to the map.
TEST_F(ProblemFile, ReaderRefusesDevicesAndOversizeFiles)
{
    CProblems problems;
    auto failure = [&](const fs::path& path) -> std::wstring {
        try {
            ReadProblemFile(Wide(path), problems.m_map, false);
        } catch (const ChessException& e) {
            return e.GetWideText();
        }
        return L"";
    };
#ifndef _WIN32
    EXPECT_NE(failure("/dev/zero").find(L"not a regular file"), std::wstring::npos);
#endif
    EXPECT_NE(failure(m_dir).find(L"not a regular file"), std::wstring::npos);
    const fs::path big = m_dir / "big.cp";
    Write(big, std::string((1u << 20) + 1, ' '));
    const int32_t nSaved = g_Settings.MaxProblemFileMB;
    g_Settings.MaxProblemFileMB = 1;
    const std::wstring wsBig = failure(big);
    g_Settings.MaxProblemFileMB = nSaved;
    EXPECT_NE(wsBig.find(L"larger than 1 MiB (setting MaxProblemFileMB)"), std::wstring::npos) << platform::WideToUtf8(wsBig);
    EXPECT_TRUE(problems.m_map.empty());
    // Within the limit the same file is read (whatever its text then says).
    EXPECT_EQ(failure(big).find(L"larger than"), std::wstring::npos);
}

// A loaded problem holds its record and position only: the search context and its ply
// slots are made for a run and freed after it; a problem whose shown line lives in the
// ply slots keeps them.
TEST_F(ProblemFile, LoadedProblemsHoldNoSearchContext)
{
    std::string sText;
    for (int n = 1; n <= 200; ++n)
        sText += std::to_string(n) + " #2 { FEN: 4k3/8/8/8/8/8/4P3/4K3 }\n";
    sText += "201 { FEN: 4k3/8/8/8/8/8/4P3/4K3\n Moves: e2-e4 Ke8-d7\n}\n";
    const fs::path many = m_dir / "many.cp";
    Write(many, sText);
    CProblems problems;
    ReadProblemFile(Wide(many), problems.m_map, false);
    ASSERT_EQ(problems.m_map.size(), 201u);
    for (uint32_t n = 1; n <= 200; ++n)
        EXPECT_EQ(problems[n].m_pRootBoard->context, nullptr) << n;
    EXPECT_NE(problems[201].m_pRootBoard->context, nullptr);
    // What a loaded problem costs: its record and one position, no ply slots.
    EXPECT_LT(sizeof(TChessProblem) + sizeof(TChessboard), 16u * 1024u);

    TChessProblem& p = problems[1];
    p.EnsureSearchContext();
    ASSERT_NE(p.m_pRootBoard->context, nullptr);
    EXPECT_EQ(p.m_pRootBoard->context->m_SearchData.m_pOwnerPos, p.m_pRootBoard);
    p.ReleaseSearchContext();
    EXPECT_EQ(p.m_pRootBoard->context, nullptr);
    TChessProblem& line = problems[201];
    line.ReleaseSearchContext();
    EXPECT_NE(line.m_pRootBoard->context, nullptr);
    EXPECT_NE(line.m_pShownBoard, line.m_pRootBoard);
}
