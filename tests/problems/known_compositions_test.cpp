#include "problems/known_compositions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/move_text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "problems/sort_indications.h"
#include "problems/variant.h"

namespace {

// Records the messages shown instead of printing them.
class CRecordingUiHost : public platform::CConsoleUiHost {
public:
    void ShowMessage(std::wstring_view text, std::wstring_view caption, platform::UiIcon) override
    {
        m_vMessages.push_back(std::wstring(caption) + L": " + std::wstring(text));
    }
    std::vector<std::wstring> m_vMessages;
};

// Expands a placement to 64 squares (rank 8 first); false when it is not 8 ranks of 8.
bool IsWellFormedPlacement(const std::string& s)
{
    int nRanks = 1, nFiles = 0;
    for (char c : s) {
        if (c == '/') {
            if (nFiles != 8)
                return false;
            ++nRanks, nFiles = 0;
        } else if (c >= '1' && c <= '8') {
            nFiles += c - '0';
        } else if (LetterToPieceCode[static_cast<unsigned char>(c)] != 0) {
            ++nFiles;
        } else {
            return false;
        }
    }
    return nRanks == 8 && nFiles == 8;
}

// Sets the problem's root to the placement with White to move in a long stipulation.
void SetRoot(TChessProblem& problem, const std::string& sPlacement)
{
    problem.SetMateMoves(30);
    TChessboard& root = *problem.m_pRootBoard;
    ASSERT_TRUE(root.SetFromFEN(sPlacement, nullptr, nullptr)) << sPlacement;
    root.pliesLeft = root.rootPlies = problem.m_nPlies;
}

// Plays the variant's moves from the position; the number of moves played before the
// first illegal one.
size_t CountPlayableMoves(TChessboard& root, const TVariant& variant)
{
    TChessboard* pCurrent = &root;
    size_t n = 0;
    for (const TVariantMove& vm : variant.m_vMoves) {
        TMove move = vm.m_move;
        if (!pCurrent->IsLegalMove(move))
            return n;
        TChessboard* pNext = CopyToNextPlySlot(*pCurrent);
        const uint8_t made = pCurrent->IsWhiteToMove() ? PlayWhiteMove(*pNext, move) : PlayBlackMove(*pNext, move);
        if (made == MOVE_REFUSED)
            return n;
        pCurrent = pNext;
        ++n;
    }
    return n;
}

}  // namespace

TEST(KnownCompositions, TablesHoldTheirKeysAndOverlapAsGiven)
{
    EXPECT_EQ(PredefinedAdditionalHeuristicsTable.size(), 17u);
    size_t nDirectives = 0;
    for (const auto& [sKey, directives] : PredefinedAdditionalHeuristicsTable) {
        EXPECT_TRUE(IsWellFormedPlacement(sKey)) << sKey;
        nDirectives += directives.size();
    }
    EXPECT_EQ(nDirectives, 18u);
    EXPECT_EQ(&KnownCompositionSettings, &PredefinedAdditionalHeuristicsTable);

    EXPECT_EQ(PredefinedSortIndications.size(), 73u);
    for (const auto& entry : PredefinedSortIndications)
        EXPECT_TRUE(IsWellFormedPlacement(entry.first)) << entry.first;
    size_t nShared = 0;
    for (const auto& entry : PredefinedAdditionalHeuristicsTable)
        nShared += PredefinedSortIndications.count(entry.first);
    EXPECT_EQ(nShared, 14u);

    ASSERT_EQ(PredefinedPositionSortIndications.size(), 1u);
    const auto& [sKey, moves] = *PredefinedPositionSortIndications.begin();
    EXPECT_EQ(moves.size(), 34u);
    EXPECT_EQ(PredefinedSortIndications.count(sKey), 1u);
    EXPECT_EQ(PredefinedAdditionalHeuristicsTable.count(sKey), 1u);
}

TEST(KnownCompositions, LookupIsByPlacementAlone)
{
    TChessProblem problem;
    SetRoot(problem, "8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n");
    EXPECT_TRUE(problem.IsKnownComposition());
    ASSERT_NE(FindKnownCompositionSettings(problem.m_pRootBoard->GetFEN(true)), nullptr);
    EXPECT_EQ(*FindKnownCompositionSettings(problem.m_pRootBoard->GetFEN(true)),
              std::set<std::string>{"DLFU(h1,d5,e7)"});
    // Another side to move and another stipulation match the same row.
    problem.SetMateMoves(3);
    problem.m_pRootBoard->pliesLeft = 4;
    EXPECT_TRUE(problem.IsKnownComposition());
    // One piece more matches nothing.
    SetRoot(problem, "8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/6Nn");
    EXPECT_FALSE(problem.IsKnownComposition());
    EXPECT_EQ(FindKnownCompositionSettings("8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/6Nn"), nullptr);
    // The full FEN is no key: the key is the placement field only.
    EXPECT_FALSE(IsKnownCompositionPlacement("8/4p2k/3pB2p/3p1K1p/2pB3P/2P5/8/7n w - - 0 1"));
    // A key of the sort-indication table alone is a known composition too.
    EXPECT_TRUE(IsKnownCompositionPlacement("8/8/8/8/7R/7P/6p1/2B1K1kb"));
}

TEST(KnownCompositions, PredefinedIndicationsApplyOnlyWhenEnabled)
{
    const uint8_t nSaved = g_Settings.UsePredefinedIndications;
    TChessProblem problem;
    g_Settings.UsePredefinedIndications = 0;
    EXPECT_FALSE(ArePredefinedIndicationsEnabled(problem));
    problem.m_nOptions |= OPTION_USEPREDEFINEDSETTINGS;
    EXPECT_TRUE(ArePredefinedIndicationsEnabled(problem));
    problem.m_nOptions &= ~OPTION_USEPREDEFINEDSETTINGS;
    g_Settings.UsePredefinedIndications = 1;
    EXPECT_TRUE(ArePredefinedIndicationsEnabled(problem));
    g_Settings.UsePredefinedIndications = nSaved;
}

TEST(StripMoveNumbers, DropsNumbersAndTheirPointButKeepsCastlingAndSquares)
{
    struct Case { const char* line; const char* expected; };
    const Case cases[] = {
        {"1. 0-0 c2-c1Q 2. Qc5:c1", " 0-0 c2-c1Q  Qc5:c1"},
        {"1.Ka8-b8 Bd3-e2 2.Qc6-e4", "Ka8-b8 Bd3-e2 Qc6-e4"},
        {"9.Kh7-h6 10.Kh6-g7", "Kh7-h6 Kh6-g7"},
        {"1.e2-e4 e7-e5 2.", "e2-e4 e7-e5 "},
        {"1. Qd8-f8 ", " Qd8-f8 "},
        {"12", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripMoveNumbers(c.line), c.expected) << c.line;
}

TEST(KnownCompositionSettingsGrammar, DlfuSquaresInOrderOfFirstOccurrence)
{
    EXPECT_EQ(ParseDLFUSquares("h1,d5,e7"), (std::vector<uint8_t>{7, 35, 52}));
    EXPECT_EQ(ParseDLFUSquares(" H1\t, d5 h1,,a8"), (std::vector<uint8_t>{7, 35, 56}));
    EXPECT_TRUE(ParseDLFUSquares("").empty());

    struct Case { const char* argument; const char* error; };
    const Case cases[] = {
        {"h1,d9", "Invalid square description at index 4: h1,d9"},
        {"h1,d", "Invalid square description at index 4: h1,d"},
        {"h1 5d", "Invalid square description at index 4: h1 5d"},
        {"h1,x5", "Invalid square"},      // the file letter is checked after reading the list
        {"x5,d9", "Invalid square description at index 4: x5,d9"},
        {"i1", "Invalid square"},
    };
    for (const Case& c : cases) {
        try {
            ParseDLFUSquares(c.argument);
            ADD_FAILURE() << c.argument << " was accepted";
        } catch (const ChessException& s) {
            EXPECT_EQ(s.m_sText, c.error);
        }
    }
}

TEST(KnownCompositionSettingsGrammar, ArgumentsAndQuickerMateDepth)
{
    EXPECT_EQ(CutSettingsArgument("DLFU(h1,d5,e7)", "DLFU("), std::optional<std::string>("h1,d5,e7"));
    EXPECT_EQ(CutSettingsArgument("LFQMDepth(#4)", "LFQMDepth("), std::optional<std::string>("#4"));
    EXPECT_EQ(CutSettingsArgument("LFQMDepth(#4", "LFQMDepth("), std::nullopt);  // no ")"
    EXPECT_EQ(CutSettingsArgument("SafeMode", "DLFU("), std::nullopt);
    EXPECT_EQ(CutSettingsArgument("DLFU()", "DLFU("), std::optional<std::string>(""));

    struct Case { const char* argument; int16_t plies; };
    const Case cases[] = {
        {"#4", 7}, {"#3", 5}, {"#1", 1}, {"9", 9}, {"#0", -1}, {"0", -1}, {"", -1}, {"#", -1},
        {"x", -1}, {"5x", 5}, {"#99999999999999999999", 599},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLFQMDepth(c.argument), c.plies) << c.argument;
}

TEST(KnownCompositions, EveryGivenSolutionLineIsPlayableFromItsPosition)
{
    for (const auto& [sKey, lines] : PredefinedSortIndications) {
        int n = 0;
        for (const std::string& sLine : lines) {
            if (sLine.find(',') != std::string::npos) {
                TSortIndications indications;
                EXPECT_NO_THROW(ParseSortIndications(indications, sLine)) << sKey;
                EXPECT_EQ(indications.m_mapByMoveNumber.size(), 21u) << sKey;
                continue;
            }
            TChessProblem problem;
            SetRoot(problem, sKey);
            TVariant variant;
            const std::string sMoves = StripMoveNumbers(sLine);
            ParseVariantText(variant, L"{Variant" + std::to_wstring(n++) + L"}" + std::wstring(sMoves.begin(), sMoves.end()),
                             false);
            EXPECT_FALSE(variant.m_vMoves.empty()) << sLine;
            EXPECT_EQ(CountPlayableMoves(*problem.m_pRootBoard, variant), variant.m_vMoves.size()) << sLine;
        }
    }
    // The position moves are legal White moves in their positions.
    for (const auto& [sPosition, sMove] : PredefinedPositionSortIndications.begin()->second) {
        TChessProblem problem;
        SetRoot(problem, sPosition);
        TMove move{};
        TextToMove(move, sMove, true);
        EXPECT_TRUE(problem.m_pRootBoard->IsLegalMove(move)) << sPosition << " " << sMove;
    }
}

TEST(KnownCompositions, ApplyPredefinedSortIndicationsFillsTheRunsIndications)
{
    CRecordingUiHost host;
    platform::SetUiHost(&host);
    {
        // Lines of the table and the 34 position moves.
        TChessProblem problem;
        SetRoot(problem, "8/3p1p1p/3p1p2/3p1B2/8/6pN/5pP1/3K1kbn");
        EXPECT_EQ(problem.ApplyPredefinedSortIndications(), 1);
        const auto* pFirst = problem.m_EffectiveSortIndications.FindForMove(1);
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(FormatSortIndication(pFirst->front()), "1.Nh3-f4");
        EXPECT_EQ(problem.m_EffectiveSortIndications.FindForMove(5)->size(), 1u);
        const auto* pAny = problem.m_EffectiveSortIndications.FindForMove(0);
        ASSERT_NE(pAny, nullptr);
        EXPECT_EQ(pAny->size(), 34u);
        EXPECT_EQ(pAny->front().m_sCondition.empty(), false);
        EXPECT_TRUE(problem.m_EffectiveSortIndications.HasUnnumbered());
    }
    {
        // The list line replaces the target with its 21 numbered moves.
        TChessProblem problem;
        SetRoot(problem, "8/pp1p4/rrbQ4/kp1n4/1p6/8/P1N5/K7");
        EXPECT_EQ(problem.ApplyPredefinedSortIndications(), 0);
        EXPECT_EQ(problem.m_EffectiveSortIndications.m_mapByMoveNumber.size(), 21u);
    }
    {
        // Two lines, two variants; a key without lines and an unknown placement add nothing.
        TChessProblem problem;
        SetRoot(problem, "1bn4q/p2R2pp/4p3/3p2N1/8/3KNP1P/1R5p/4k1n1");
        EXPECT_EQ(problem.ApplyPredefinedSortIndications(), 2);
        TChessProblem other;
        SetRoot(other, "8/8/8/8/7R/7P/6p1/2B1K1kb");
        EXPECT_EQ(other.ApplyPredefinedSortIndications(), 0);
        EXPECT_TRUE(other.m_EffectiveSortIndications.IsEmpty());
    }
    EXPECT_TRUE(host.m_vMessages.empty());
    platform::SetUiHost(nullptr);
}
