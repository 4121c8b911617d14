// Move results of the move panel from precalculated data.
#include "registers/global/precalc_test_support.h"

#include "core/chessboard.h"
#include "parallel/position_with_context.h"
#include "search/precalc/precalc_move_results.h"
#include "search/precalc/precalc_tools.h"

#include <gtest/gtest.h>

namespace {

using namespace precalc_test;

class MoveResultsTest : public CPrecalcTest {
protected:
    void SetUp() override
    {
        CPrecalcTest::SetUp();
        g_Settings.UseDataPackedForRandomAccess = 0;
        ASSERT_EQ(GeneratePlainTypeForTest("R", 4), 1);
        m_pCache->UnloadRegisters(false);
    }
    TChessboard& Board(const char* szPlacement, std::uint16_t nPlies)
    {
        std::fill(std::begin(m_board.squares), std::end(m_board.squares), std::uint8_t{0});
        EXPECT_TRUE(m_board.SetFromFEN(szPlacement, nullptr, nullptr));
        m_board.InitFromSquaresNoThrow(true);
        m_board.pliesLeft = nPlies;
        m_board.rootPlies = nPlies;
        return m_board;
    }
    static std::int16_t KeyOf(const TMoveResults& results, const std::string& sText)
    {
        for (const auto& [nKey, moves] : results) {
            for (const auto& [move, text] : moves) {
                if (text == sText) {
                    return nKey;
                }
            }
        }
        ADD_FAILURE() << "no move " << sText;
        return 0;
    }
    TPositionWithContext m_owner;
    TChessboard& m_board = *m_owner;
};

TEST_F(MoveResultsTest, TooFewPliesListNothing)
{
    for (std::uint16_t nPlies : {0, 1}) {
        TMoveResults results;
        EXPECT_FALSE(EvaluateMovesByGlobalRegister(Board("k7/7R/1K6/8/8/8/8/8", nPlies), nullptr, results));
        EXPECT_TRUE(results.empty());
    }
}

TEST_F(MoveResultsTest, WhiteMovesMateStalemateAndHangTheRook)
{
    TMoveResults results;
    EXPECT_TRUE(EvaluateMovesByGlobalRegister(Board("k7/7R/1K6/8/8/8/8/8", 31), nullptr, results));
    EXPECT_EQ(KeyOf(results, "Rh7-h8"), 1);
    EXPECT_EQ(KeyOf(results, "Rh7-b7"), kMoveResultNoMate);  // stalemate
    // Every listed move is legal and listed once; the king's moves are there too.
    std::size_t nMoves = 0;
    for (const auto& entry : results) {
        nMoves += entry.second.size();
    }
    EXPECT_EQ(nMoves, 14u + 6u);  // the rook's 14 moves, the king's 6
    // Moves that share a key are ordered by from and to square.
    for (const auto& [nKey, moves] : results) {
        const TMove* pPrevious = nullptr;
        for (const auto& [move, text] : moves) {
            if (pPrevious != nullptr) {
                EXPECT_TRUE(pPrevious->from < move.from || (pPrevious->from == move.from && pPrevious->to < move.to));
            }
            pPrevious = &move;
        }
    }
    // The rook left next to the black king unprotected: Black takes it and White cannot
    // mate; a bare white king cannot be mated either, so the outcome is decided.
    TMoveResults hanging;
    EXPECT_TRUE(EvaluateMovesByGlobalRegister(Board("8/8/8/3k4/R7/8/8/4K3", 31), nullptr, hanging));
    EXPECT_EQ(KeyOf(hanging, "Ra4-d4"), kMoveResultNoMate);
    EXPECT_GT(KeyOf(hanging, "Ra4-a8"), 1);
}

TEST_F(MoveResultsTest, BestWhiteMoveMatchesTheStoredMateOfThePosition)
{
    TGlobalRegister reg(GetTypeCodeFromName("R"));
    ASSERT_TRUE(reg.Load(false, true));
    int nChecked = 0;
    for (std::uint64_t i = 1; i < reg.GetPositionCount() && nChecked < 40; i += 977) {
        TChessboard probe;
        if (!reg.SetUpPositionFromIndex<0, 0>(i, probe) || !probe.InitFromSquaresNoThrow(true) ||
            probe.blackKingChecker != NO_SQUARE) {
            continue;
        }
        const std::string fen = probe.GetFEN(true);
        TChessboard& board = Board(fen.c_str(), 41);
        const std::uint16_t nStored = GetGlobalRegisterResultForBoard(board);
        ASSERT_NE(nStored, kNoPrecalcData);
        TMoveResults results;
        EvaluateMovesByGlobalRegister(board, nullptr, results);
        std::int16_t nBest = kMoveResultNoMate;
        for (const auto& entry : results) {
            if (entry.first > 0 && entry.first < nBest) {
                nBest = entry.first;
            }
        }
        EXPECT_EQ(nBest, nStored == 0 ? kMoveResultNoMate : nStored / 2 + 1) << fen;
        ++nChecked;
    }
    EXPECT_GT(nChecked, 20);
}

TEST_F(MoveResultsTest, BlackMovesByStoredDataAndByTheMaterialTest)
{
    // Black to move: each Black move gets White's mate after it; taking the rook leaves a
    // bare white king (no mate), and the mirrored type has no data, so the result is false.
    TMoveResults results;
    EXPECT_FALSE(EvaluateMovesByGlobalRegister(Board("8/8/8/3k4/3R4/8/8/4K3", 30), nullptr, results));
    EXPECT_EQ(KeyOf(results, "Kd5:d4"), kMoveResultNoMate);
    for (const auto& [nKey, moves] : results) {
        for (const auto& [move, text] : moves) {
            if (text == "Kd5:d4") {
                continue;
            }
            TChessboard after = m_board;
            after.squares[move.to] = BLACK_KING;
            after.squares[move.from] = 0;
            after.InitFromSquaresNoThrow(true);
            after.pliesLeft = 29;
            const std::uint16_t v = GetGlobalRegisterResultForBoard(after);
            EXPECT_EQ(nKey, v / 2 + 1) << text;
        }
    }
    // K+N against a bare king: no Black move is looked up, and the mirrored type has no
    // data, so the list holds only "no mate" and the result is false.
    TMoveResults knight;
    EXPECT_FALSE(EvaluateMovesByGlobalRegister(Board("8/8/8/3k4/8/8/8/3NK3", 30), nullptr, knight));
    ASSERT_EQ(knight.size(), 1u);
    EXPECT_EQ(knight.begin()->first, kMoveResultNoMate);
    EXPECT_EQ(knight.begin()->second.size(), 8u);
}

}  // namespace
