#include "problems/sort_indications.h"

#include <string>

#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "problems/settings.h"

namespace {

constexpr uint8_t Sq(const char* sz)
{
    return static_cast<uint8_t>((sz[0] - 'a') + 8 * (sz[1] - '1'));
}

std::string Failure(const std::string& sText)
{
    TSortIndication ind;
    try {
        ParseSortIndication(ind, sText);
    } catch (const ChessException& s) {
        return s.m_sText;
    }
    return std::string();
}

struct TCase {
    const char* szText;
    uint8_t piece, from, to, capture, check, promotion;
    int16_t number;
    uint8_t worst, notCapturable;
    const char* szFormatted;
};

TEST(SortIndications, ParseAndFormatTable)
{
    const uint8_t any = 255;
    const TCase cases[] = {
        {"e2-e4", 0, Sq("e2"), Sq("e4"), any, 0, 0, 0, 0, 0, "e2-e4"},
        {"  Ng1:f3  ", WHITE_KNIGHT, Sq("g1"), Sq("f3"), 1, 0, 0, 0, 0, 0, "Ng1:f3"},
        {"~2.Qd1>D7+", WHITE_QUEEN, Sq("d1"), Sq("d7"), 0, 1, 0, 2, 1, 0, "~2.Qd1>d7+"},
        {"3. Nf7*++", WHITE_KNIGHT, any, Sq("f7"), any, 2, 0, 3, 0, 1, "3.Nf7*++"},
        {"-e5", 0, any, Sq("e5"), any, 0, 0, 0, 0, 0, "e5"},
        {"Se5", WHITE_KNIGHT, any, Sq("e5"), any, 0, 0, 0, 0, 0, "Ne5"},
        {"pe4", WHITE_PAWN, any, Sq("e4"), any, 0, 0, 0, 0, 0, "pe4"},
        {"e7-e8q", 0, Sq("e7"), Sq("e8"), any, 0, KIND_QUEEN, 0, 0, 0, "e7-e8Q"},
        {"1.0-0", 0, Sq("e1"), Sq("g1"), 0, 0, 0, 1, 0, 0, "1.e1>g1"},
        {"0-0-0", 0, Sq("e1"), Sq("c1"), 0, 0, 0, 0, 0, 0, "e1>c1"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.szText);
        TSortIndication ind;
        ParseSortIndication(ind, c.szText);
        EXPECT_EQ(ind.m_chPiece, c.piece);
        EXPECT_EQ(ind.m_chFrom, c.from);
        EXPECT_EQ(ind.m_chTo, c.to);
        EXPECT_EQ(ind.m_chCapture, c.capture);
        EXPECT_EQ(ind.m_chCheck, c.check);
        EXPECT_EQ(ind.m_chPromotion, c.promotion);
        EXPECT_EQ(ind.m_shMoveNumber, c.number);
        EXPECT_EQ(ind.m_bWorst, c.worst);
        EXPECT_EQ(ind.m_bNotCapturable, c.notCapturable);
        const std::string sFormatted = FormatSortIndication(ind);
        EXPECT_EQ(sFormatted, c.szFormatted);
        TSortIndication again;
        ParseSortIndication(again, sFormatted);
        EXPECT_TRUE(again == ind);
    }
}

TEST(SortIndications, BadTexts)
{
    const std::string kTooLong =
        "Move description too long (note that moves should be separated with a comma or semicolon)";
    EXPECT_EQ(Failure(""), "Invalid description of SortIndication");
    EXPECT_EQ(Failure("0-0+0"), "Invalid description of SortIndication: 0-0+0");
    EXPECT_EQ(Failure("e2-"), "Invalid description of SortIndication: e2-");
    EXPECT_EQ(Failure("i2-e4"), "Invalid description of SortIndication: i2-e4");
    EXPECT_EQ(Failure("e2-e9"), "Invalid description of SortIndication: e2-e9");
    EXPECT_EQ(Failure("e4+*"), kTooLong);
    EXPECT_EQ(Failure("e2-e4 e5"), kTooLong);
    EXPECT_EQ(Failure("99999.e4"), "Invalid description of SortIndication: 99999.e4");
    // A move number that is no number is refused rather than read as "any move".
    EXPECT_EQ(Failure("x.e4"), "Invalid description of SortIndication: x.e4");
    EXPECT_EQ(Failure("1a.e4"), "Invalid description of SortIndication: 1a.e4");
    EXPECT_EQ(Failure(".e4"), "Invalid description of SortIndication: .e4");
    EXPECT_EQ(Failure("Xe4"), "Unknown figure letter: X");

    TSettings saved = g_Settings;
    g_Settings.LanguageId = 0;
    EXPECT_EQ(Failure("e2-"), "Niepoprawny opis SortIndication: e2-");
    g_Settings = saved;
}

TEST(SortIndications, ListsSplitAtCommasElseSemicolonsAndFailuresKeepTheOldList)
{
    TSortIndications list;
    ParseSortIndications(list, " 2.Nf3, e4 ,1.d4 ");
    EXPECT_EQ(FormatSortIndications(list), "e4; 1.d4; 2.Nf3");
    EXPECT_TRUE(list.HasUnnumbered());
    ASSERT_NE(list.FindForMove(2), nullptr);
    EXPECT_EQ(list.FindForMove(2)->size(), 1u);
    EXPECT_EQ(list.FindForMove(3), nullptr);
    EXPECT_EQ(list.FindForMove(2)->front().m_bChained, 1);

    TSortIndications semicolons;
    ParseSortIndications(semicolons, "1.e4; 1.d4");
    EXPECT_FALSE(semicolons.HasUnnumbered());
    EXPECT_EQ(semicolons.FindForMove(1)->size(), 2u);

    const std::string before = FormatSortIndications(list);
    EXPECT_THROW(ParseSortIndications(list, "e4; d4, c4"), ChessException);  // split at the comma only
    EXPECT_THROW(ParseSortIndications(list, "e4, d4,"), ChessException);     // empty last item
    EXPECT_EQ(FormatSortIndications(list), before);

    ParseSortIndications(list, "   ");
    EXPECT_TRUE(list.IsEmpty());
}

TEST(SortIndications, VariantsBecomeIndicationsPerWhiteMove)
{
    TVariant v;
    ParseVariantText(v, L"{v} Qd1-d7 Ke8-f8 Qd7-f7", false);
    TSortIndications list;
    list.AddFromVariant(v);
    EXPECT_EQ(FormatSortIndications(list), "1.Qd1-d7; 2.Qd7-f7");
    ASSERT_EQ(list.m_setLines.size(), 1u);
    // A copy: adding the variant again grows the vector the reference would point into.
    const TSortIndication second = list.FindForMove(2)->front();
    EXPECT_EQ(second.m_bChained, 0);
    ASSERT_NE(second.m_pLine, nullptr);
    EXPECT_TRUE(second.m_pLine->IsEqual(v));
    // A second equal variant uses the stored one; copies point into their own set.
    list.AddFromVariant(v);
    EXPECT_EQ(list.m_setLines.size(), 1u);
    TSortIndications copy = list;
    const TSortIndication& copied = copy.FindForMove(2)->front();
    EXPECT_EQ(copied.m_pLine, &*copy.m_setLines.begin());
    EXPECT_NE(copied.m_pLine, second.m_pLine);
}

TEST(SortIndications, BoardMatchesPlacementAndMoveSequence)
{
    uint8_t squares[64] = {};
    squares[Sq("e1")] = WHITE_KING;
    squares[Sq("e8")] = BLACK_KING;
    squares[Sq("d5")] = BLACK_PAWN;
    EXPECT_TRUE(IsBoardMatchingPlacement(squares, "4k3/8/8/8/8/8/8/4K3"));
    EXPECT_TRUE(IsBoardMatchingPlacement(squares, "4k3/8/8/3p4/8/8/8/4K3"));
    squares[Sq("d5")] = WHITE_PAWN;
    EXPECT_FALSE(IsBoardMatchingPlacement(squares, "4k3/8/8/8/8/8/8/4K3"));
    EXPECT_FALSE(IsBoardMatchingPlacement(squares, "4k3/8/8"));
    EXPECT_FALSE(IsBoardMatchingPlacement(squares, "4k5/8/8/8/8/8/8/4K3"));
    EXPECT_FALSE(IsBoardMatchingPlacement(squares, ""));

    TVariant v;
    ParseVariantText(v, L"{v} e2-e4 e7-e5 g1-f3", false);
    TChessboard root, a, b;
    a.parent = &root;
    a.lastMove = TMove{Sq("e2"), Sq("e4"), 0, 0};
    b.parent = &a;
    b.lastMove = TMove{Sq("e7"), Sq("e5"), 0, 0};
    EXPECT_TRUE(IsBoardReachedByMoveSequence(v, b, 2));
    EXPECT_TRUE(IsBoardReachedByMoveSequence(v, b, 0));
    EXPECT_FALSE(IsBoardReachedByMoveSequence(v, b, 3));
    EXPECT_FALSE(IsBoardReachedByMoveSequence(v, a, 2));
}

}  // namespace
