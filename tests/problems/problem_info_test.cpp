// Pasted problem texts and the export block of a reached position.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "core/chessboard.h"
#include "core/defence_records.h"
#include "core/make_move.h"
#include "problems/problem_export.h"
#include "problems/problem_info.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"

TEST(ProblemInfo, SixItemsFromADatabasePage)
{
    const std::wstring text =
        L"yacpdb entry 123456\r\n"
        L"#2\n"
        L"Kowalski, Jan\n"
        L"  > Schwalbe 1995\n"
        L"1st Prize\n"
        L"some words of the page here\n"
        L"4k3/8/4K3/8/8/8/8/R7\n";
    const TProblemInfo info = ParseProblemInfo(text);
    EXPECT_TRUE(info.found);
    EXPECT_EQ(info.reference, L"Y123456");
    EXPECT_EQ(info.moves, 2u);
    EXPECT_EQ(info.authors, L"Jan Kowalski");
    EXPECT_EQ(info.year, 1995u);
    EXPECT_EQ(info.award, 1);
    EXPECT_EQ(info.fen, "4k3/8/4K3/8/8/8/8/R7");
}

TEST(ProblemInfo, NothingRecognised)
{
    const TProblemInfo info = ParseProblemInfo(L"hello\nworld\n#0\n");
    EXPECT_FALSE(info.found);
    EXPECT_EQ(info.moves, 0u);
    EXPECT_TRUE(info.authors.empty());
}

TEST(ProblemInfo, AuthorAndYearRules)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* authors;
        uint32_t year;
        int16_t award;
    };
    const Case cases[] = {
        {L"x\nKowalski, Jan", L"Jan Kowalski", 0, 0},
        {L"x\nKowalski, Jan\nNowak, Adam", L"Jan Kowalski, Adam Nowak", 0, 0},
        {L"x\nKowalski, 1995", L"", 1995, 0},
        // The year is set already: the line reaches the author rule and adds nothing.
        {L"x\n1990\nKowalski, 1995", L"", 1990, 0},
        {L"x\n1995", L"", 1995, 0},
        {L"x\n3995", L"", 0, 0},
        // Three parts are no name.
        {L"x\nA, B, C", L"", 0, 0},
        // A date with a dot before the first year takes the second one.
        {L"x\nSchwalbe 12. 1994 1995", L"", 1995, 0},
        {L"x\nSchwalbe (1994) 1995", L"", 1994, 0},
        {L"x\n11. Preis", L"", 0, 1},
        {L"x\nfoo 2. Platz", L"", 0, 2},
        {L"x\n3rd-4th Prize", L"", 0, 3},
        {L"x\nshared 1st Prize", L"", 0, 0},
        {L"x\n1.-2. Preis", L"", 0, 1},
        {L"x\n2.-3. Preis", L"", 0, 2},
    };
    for (const Case& c : cases) {
        const TProblemInfo info = ParseProblemInfo(c.text);
        EXPECT_EQ(info.authors, c.authors) << c.text;
        EXPECT_EQ(info.year, c.year) << c.text;
        EXPECT_EQ(info.award, c.award) << c.text;
    }
}

TEST(ProblemInfo, PdbReferenceTakesPlainNamesAndFurtherSources)
{
    const TProblemInfo info = ParseProblemInfo(
        L"Problem P1234567\nJan Kowalski\nThe Problemist 2001\nPDB: P7654321\nAlbrecht: 12345\nAdam Nowak\nlast line 7");
    EXPECT_EQ(info.reference, L"P1234567, P7654321, A12345");
    // Source lines hold no digit-free words with blanks only when they are names; the
    // two reference lines carry digits.
    EXPECT_EQ(info.authors, L"Jan Kowalski, Adam Nowak");
    EXPECT_EQ(info.year, 2001u);
}

TEST(ProblemInfo, SourceReferences)
{
    std::wstring out;
    EXPECT_TRUE(ParseSourceReference(L"Albrecht: 12345", out));
    EXPECT_EQ(out, L"A12345");
    EXPECT_TRUE(ParseSourceReference(L"PDB: P1234567", out));
    EXPECT_EQ(out, L"P1234567");
    EXPECT_TRUE(ParseSourceReference(L"Meson: 42", out));
    EXPECT_EQ(out, L"M42");
    EXPECT_FALSE(ParseSourceReference(L"Source: 42", out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ParseSourceReference(L"PDB: ", out));
}

TEST(ProblemInfo, AppliedToThePositionAndItsProblem)
{
    TChessProblem problem;
    TChessboard& root = *problem.m_pRootBoard;
    root.problem = &problem;
    problem.m_wsDescription = L"old";
    TProblemInfo info = ParseProblemInfo(L"yacpdb 99\n#3\nKowalski, Jan\nfoo 1987\n2nd Prize\n4k3/8/4K3/8/8/8/8/R7");
    ApplyProblemInfo(root, info);
    EXPECT_EQ(problem.m_nPlies, 5);
    EXPECT_EQ(problem.m_nMaxPlies, 5);
    EXPECT_EQ(root.pliesLeft, 5);
    EXPECT_EQ(root.rootPlies, 5);
    EXPECT_EQ(problem.m_wsDescription, L"Jan Kowalski, 1987, Y99");
    EXPECT_EQ(problem.m_setTags.count(L"2nd prize"), 1u);
    EXPECT_EQ(root.GetFEN(true), "4k3/8/4K3/8/8/8/8/R7");

    // Only a year: no leading separator.
    TProblemInfo yearOnly;
    yearOnly.year = 2000;
    ApplyProblemInfo(root, yearOnly);
    EXPECT_EQ(problem.m_wsDescription, L"2000");
    // A huge stipulation stays within the ply slots.
    TProblemInfo huge;
    huge.moves = 100000;
    ApplyProblemInfo(root, huge);
    EXPECT_LE(problem.m_nPlies, 599);
}

TEST(ProblemExport, GoldenBlockOfAReachedPosition)
{
    TChessProblem problem;
    TChessboard& root = *problem.m_pRootBoard;
    ASSERT_TRUE(root.SetFromFEN("4k3/8/4K3/8/8/8/8/R7 w - - 0 1", nullptr, nullptr));
    root.problem = &problem;
    root.context->m_SearchData.m_pRootPos = &root;
    problem.SetMateMoves(3);
    root.pliesLeft = root.rootPlies = 5;
    problem.m_wsDescription = L"Kowalski, Schwalbe 1995";
    problem.m_setTags.insert(L"miniature");

    EXPECT_EQ(FormatProblemText(root, true, 1, true),
              L"#3\n//#TAGS\n//#miniature\n{  Description: Kowalski, Schwalbe 1995\n"
              L"  FEN: 4k3/8/4K3/8/8/8/8/R7 w - - 0 1\n}");

    // Ra1-a2, then Ke8-f8: two plies played, White to move on move 2.
    TChessboard* pAfterWhite = CopyToNextPlySlot(root);
    TMove white{0, 8, 0, 0};
    ASSERT_EQ(PlayWhiteMove(*pAfterWhite, white), MOVE_MADE);
    EXPECT_EQ(FormatProblemText(*pAfterWhite, true, 1, false),
              L"#3\n{  Description: After 1* move(s): Kowalski, Schwalbe 1995\n"
              L"  FEN: 4k3/8/4K3/8/8/8/R7/8 b - - 0 1\n}");
    TChessboard* pAfterBlack = CopyToNextPlySlot(*pAfterWhite);
    TMove black{60, 61, 0, 0};
    ASSERT_EQ(PlayBlackMove(*pAfterBlack, black), MOVE_MADE);
    EXPECT_EQ(FormatProblemText(*pAfterBlack, true, 1, true),
              L"#2\n//#TAGS\n//#miniature\n{  Description: After 1 move(s): Kowalski, Schwalbe 1995\n"
              L"  FEN: 5k2/8/4K3/8/8/8/R7/8 w - - 0 2\n}");
}

TEST(DefenceRecords, FindCountAndSwap)
{
    TMoveRecord a{{52, 60, 0, 0}, "Ke7-e8"};
    TMoveRecord promo{{12, 4, KIND_QUEEN, 0}, "e2-e1Q"};
    TMoveRecord promoKnight{{12, 4, KIND_KNIGHT, 0}, "e2-e1N"};
    std::vector<TDefenceRecord> v{{a, 0}, {a, 1}, {promo, 0}, {promoKnight, 1}};
    EXPECT_EQ(FindDefenceRecord(v.begin(), v.end(), TDefenceRecord(a, 1)) - v.begin(), 1);
    EXPECT_EQ(FindDefenceRecord(v.begin(), v.end(), TDefenceRecord(a, 0)) - v.begin(), 0);
    EXPECT_EQ(FindDefenceRecord(v.begin(), v.end(), TDefenceRecord(promoKnight, 1)) - v.begin(), 3);
    EXPECT_EQ(FindDefenceRecord(v.begin(), v.end(), TDefenceRecord(promoKnight, 0)), v.end());
    EXPECT_EQ(CountUnansweredDefences(v.begin(), v.end()), 2u);

    v[0].swap(v[2]);
    EXPECT_EQ(v[0].text, "e2-e1Q");
    EXPECT_EQ(v[2].text, "Ke7-e8");
    v[1].swap(v[1]);
    EXPECT_EQ(v[1].text, "Ke7-e8");
    EXPECT_EQ(v[1].answered, 1);
    const TDefenceKey key(v[3]);
    EXPECT_EQ(key.move, promoKnight.move.AsUint32());
    EXPECT_EQ(key.answered, 1);

    std::map<uint16_t, int> plies{{1, 0}, {2, 0}, {3, 0}, {9, 0}};
    EXPECT_EQ(CountPlyEntriesExceptShort(plies), 2u);
}

TEST(SolveSetup, ResetForRunGivesStartValues)
{
    TSearchData data;
    data.m_chFFMKind = 7;
    data.m_chVerifyHeuristics = 1;
    data.m_nScratchSlot = 4;
    data.m_aPathIndex[10] = 3;
    data.m_aPathAux[599] = 1;
    data.m_aPathMoveCount[0] = 9;
    TMove dummy{};
    data.m_aPathMoves[300] = &dummy;
    data.m_nRelaxations = 2;
    data.m_bRunStopped = 1;
    data.ResetForRun(true);
    EXPECT_EQ(data.m_chFFMKind, 2);
    EXPECT_EQ(data.m_chVerifyHeuristics, -1);
    EXPECT_EQ(data.m_nScratchSlot, 65535);
    for (int i = 0; i < TSearchData::PLY_SLOTS; ++i) {
        ASSERT_EQ(data.m_aPathIndex[i], 255);
        ASSERT_EQ(data.m_aPathAux[i], 255);
        ASSERT_EQ(data.m_aPathMoveCount[i], 0);
        ASSERT_EQ(data.m_aPathMoves[i], nullptr);
    }
    EXPECT_EQ(data.m_nRelaxations, 0);
    EXPECT_EQ(data.m_bRunStopped, 0);
}
