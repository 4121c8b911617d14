#include "problems/variant.h"

#include <string>

#include <gtest/gtest.h>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "problems/settings.h"

namespace {

class Variants : public ::testing::Test {
protected:
    void SetUp() override { m_saved = g_Settings; }
    void TearDown() override { g_Settings = m_saved; }
    TSettings m_saved;
};

std::wstring Plain(const TVariant& v, bool bComments = true, uint8_t chNameMode = TVariant::NAME_ENGLISH_MAIN)
{
    std::wstring ws;
    return v.ToText(ws, bComments, chNameMode, false, nullptr, nullptr, nullptr, false);
}

TEST_F(Variants, TextFormReadsNameMovesMarksAndComments)
{
    TVariant v;
    ParseVariantText(v, L"{try} e2-e4+[a comment with blanks] e7-e5 Ng1-f3x++ 0-0", false);
    EXPECT_EQ(v.m_wsName, L"try");
    ASSERT_EQ(v.m_vMoves.size(), 4u);
    EXPECT_EQ(v.m_vMoves[0].m_sText, "e2-e4");
    EXPECT_EQ(v.m_vMoves[0].m_wsComment, L"a comment with blanks");
    EXPECT_EQ(v.m_vMoves[0].m_move, (TMove{12, 28, 0, 0}));
    EXPECT_EQ(v.m_vMoves[2].m_sText, "Ng1-f3");
    EXPECT_TRUE(v.m_vMoves[2].m_wsComment.empty());
    // A bracket after a blank belongs to no move: its words are read as moves.
    TVariant bad;
    EXPECT_THROW(ParseVariantText(bad, L"{x} e2-e4 [after] e7-e5", false), ChessException);

    TVariant castles;
    ParseVariantText(castles, L"{c} e2-e4 0-0", false);
    EXPECT_EQ(castles.m_vMoves[1].m_move, (TMove{60, 62, 0, 0}));  // Black castles

    TVariant noName;
    ParseVariantText(noName, L"  -- e2-e4 e7-e5", false);
    EXPECT_EQ(noName.m_wsName, L"");
    EXPECT_EQ(noName.m_vMoves.size(), 2u);

    TVariant equals;
    EXPECT_THROW(ParseVariantText(equals, L"{s} e2-e4=", false), ChessException);
}

TEST_F(Variants, WritingAndReadingAgainKeepsEverything)
{
    TVariant v;
    ParseVariantText(v, L"{Main variant} Qd1-d7[key] Ke8-f8 e7-e8Q[promotion!]", false);
    const std::wstring ws = Plain(v);
    EXPECT_EQ(ws, L"{Main variant} Qd1-d7[key] Ke8-f8 e7-e8Q[promotion!]");
    TVariant again;
    ParseVariantText(again, ws, false);
    EXPECT_TRUE(v.IsEqual(again));
    EXPECT_TRUE(v.HasSameComments(again, true));
    EXPECT_EQ(Plain(v, false), L"{Main variant} Qd1-d7 Ke8-f8 e7-e8Q");
    EXPECT_EQ(Plain(v, false, TVariant::NAME_NONE), L"Qd1-d7 Ke8-f8 e7-e8Q");
}

TEST_F(Variants, MainVariantNameIsWrittenInEnglishAndLocalisedWhenRead)
{
    TVariant v;
    v.m_wsName = L"Wariant główny";
    EXPECT_EQ(Plain(v), L"{Main variant}");
    EXPECT_EQ(Plain(v, true, TVariant::NAME_AS_STORED), L"{Wariant główny}");
    g_Settings.LanguageId = 0;
    TVariant read;
    ParseVariantText(read, L"{Main variant} e2-e4", true);
    EXPECT_EQ(read.m_wsName, L"Wariant główny");
    ParseVariantText(read, L"{Main variant} e2-e4", false);
    EXPECT_EQ(read.m_wsName, L"Main variant");
    g_Settings.LanguageId = 2;
    ParseVariantText(read, L"{Wariant główny} e2-e4", true);
    EXPECT_EQ(read.m_wsName, L"Основний варіант");
}

TEST_F(Variants, NumberedFormAndComparison)
{
    TVariant v;
    ParseVariantText(v, L"{v} e2-e4[c] e7-e5 Ng1-f3 Nb8-c6", false);
    std::wstring ws;
    v.ToText(ws, true, TVariant::NAME_NONE, true, nullptr, nullptr, nullptr, false);
    EXPECT_EQ(ws, L"1.e2-e4(c) 1. ...e7-e5 2.Ng1-f3 Nb8-c6");

    TVariant other;
    ParseVariantText(other, L"{o} e2-e4 e7-e5 Nb1-c3", false);
    ws.clear();
    v.ToText(ws, false, TVariant::NAME_NONE, true, &other, nullptr, nullptr, false);
    EXPECT_EQ(ws, L"2.Ng1-f3 Nb8-c6");
    // The second comparison variant alone is compared too.
    ws.clear();
    v.ToText(ws, false, TVariant::NAME_NONE, true, nullptr, &other, nullptr, false);
    EXPECT_EQ(ws, L"2.Ng1-f3 Nb8-c6");
    // Black's first written move after the left-out ones carries its number.
    TVariant black;
    ParseVariantText(black, L"{b} e2-e4 d7-d5", false);
    ws.clear();
    black.ToText(ws, false, TVariant::NAME_NONE, true, &other, nullptr, nullptr, false);
    EXPECT_EQ(ws, L"1. ...d7-d5");
}

TEST_F(Variants, ChecksAreMarkedWhenAPositionIsGiven)
{
    TChessboard board;
    board.squares[4] = WHITE_KING;
    board.squares[3] = WHITE_QUEEN;
    board.squares[60] = BLACK_KING;
    board.pliesLeft = 9;
    board.rootPlies = 9;
    ASSERT_TRUE(board.InitFromSquaresNoThrow(true));
    TVariant v;
    ParseVariantText(v, L"{v} Qd1-d7 Ke8-f8 Qd7-d8 Kf8-g7 Qd8-d4", false);
    std::wstring ws;
    v.ToText(ws, false, TVariant::NAME_NONE, false, nullptr, nullptr, &board, false);
    EXPECT_EQ(ws, L"Qd1-d7+ Ke8-f8 Qd7-d8+ Kf8-g7 Qd8-d4+");
    // A move that cannot be made ends the marks; the rest keeps its stored texts.
    TVariant broken;
    ParseVariantText(broken, L"{v} Qd1-d7 Ke8-f8 Qd7-a1 Kf8-e8 Qd7-e7", false);
    ws.clear();
    broken.ToText(ws, false, TVariant::NAME_NONE, false, nullptr, nullptr, &board, false);
    EXPECT_EQ(ws, L"Qd1-d7+ Ke8-f8 Qd7-a1 Kf8-e8 Qd7-e7");
    // A mating move is marked "#" instead of "+".
    TVariant mate;
    board.pliesLeft = board.rootPlies = 15;
    ParseVariantText(mate, L"{v} Qd1-d7 Ke8-f8 Ke1-f2 Kf8-g8 Kf2-g3 Kg8-h8 Kg3-h4 Kh8-g8 Kh4-g5 Kg8-h8 Kg5-g6 Kh8-g8 Qd7-g7", false);
    ws.clear();
    mate.ToText(ws, false, TVariant::NAME_NONE, false, nullptr, nullptr, &board, false);
    EXPECT_EQ(ws.substr(ws.size() - 7), L"Qd7-g7#");
}

TEST_F(Variants, NumberingMirroringAndEquality)
{
    TVariant v;
    ParseVariantText(v, L"{v} e2-e4 e7-e5 Ng1-f3 Nb8-c6", false);
    v.m_vMoves[2].m_sText = "2. Ng1-f3";
    v.NumberWhiteMoves();
    EXPECT_EQ(v.m_vMoves[0].m_sText, "1. e2-e4");
    EXPECT_EQ(v.m_vMoves[1].m_sText, "e7-e5");
    EXPECT_EQ(v.m_vMoves[2].m_sText, "2. Ng1-f3");

    TVariant m;
    ParseVariantText(m, L"{m} b1-c3 g8-f6 0-0 e7-e5", false);
    EXPECT_FALSE(m.MirrorFiles());
    ASSERT_EQ(m.m_vMoves.size(), 2u);
    EXPECT_EQ(m.m_vMoves[0].m_sText, "g1-f3");
    EXPECT_EQ(m.m_vMoves[0].m_move, (TMove{6, 21, 0, 0}));
    EXPECT_EQ(m.m_vMoves[1].m_sText, "b8-c6");

    TVariant a, b;
    ParseVariantText(a, L"{x} e2-e4[one]", false);
    ParseVariantText(b, L"{x} e2-e4[two]", false);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.HasSameComments(b, true));
    b.m_wsName = L"y";
    EXPECT_FALSE(a.IsEqual(b));
}

}  // namespace

TEST_F(Variants, ShortNotationWhenAPositionIsGiven)
{
    TChessboard board;
    board.squares[4] = WHITE_KING;
    board.squares[1] = WHITE_KNIGHT;
    board.squares[21] = WHITE_KNIGHT;  // f3: both knights reach d2
    board.squares[60] = BLACK_KING;
    board.squares[51] = BLACK_PAWN;    // d7
    board.pliesLeft = 9;
    board.rootPlies = 9;
    ASSERT_TRUE(board.InitFromSquaresNoThrow(true));
    TVariant v;
    ParseVariantText(v, L"{v} Nb1-d2 d7-d5 Nf3-e5 Ke8-e7", false);
    std::wstring ws;
    v.ToText(ws, false, TVariant::NAME_NONE, true, nullptr, nullptr, &board, true);
    EXPECT_EQ(ws, L"1.Nbd2 d5 2.Ne5 Ke7");
    // Without a position the stored texts stay.
    ws.clear();
    v.ToText(ws, false, TVariant::NAME_NONE, false, nullptr, nullptr, nullptr, true);
    EXPECT_EQ(ws, L"Nb1-d2 d7-d5 Nf3-e5 Ke8-e7");
}
