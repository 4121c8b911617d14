// The generated three-man tables against the Gaviota tablebases: on every White-to-move
// position of K+Q v K, K+R v K, K+B v K, K+N v K and K+P v K our mate length (moves) equals
// Gaviota's distance to mate (plies), and a draw is our "no mate".
#include <gtest/gtest.h>
#include <gtb-probe.h>

#include "core/chessboard.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "search/precalc/precalc_generation.h"
#include "registers/global/precalc_test_support.h"

#include <cstring>

namespace {

using namespace precalc_test;

constexpr const char* kGaviotaFolder = "/usr/share/gaviotatb/gtb3";

class GaviotaPeer : public CPrecalcTest {
protected:
    static void SetUpTestSuite()
    {
        const char** paths = tbpaths_init();
        paths = tbpaths_add(paths, kGaviotaFolder);
        s_paths = paths;
        tb_init(0, tb_CP3, s_paths);
        tbcache_init(4 * 1024 * 1024, 0);
    }
    static void TearDownTestSuite()
    {
        tbcache_done();
        tb_done();
        s_paths = tbpaths_done(s_paths);
    }
    void SetUp() override
    {
        CPrecalcTest::SetUp();
        g_Settings.UseDataPackedForRandomAccess = 0;
    }

    std::int8_t Generate(char letter)
    {
        TChessProblem problem;
        TChessboard& root = *problem.m_pRootBoard;
        std::memset(root.squares, 0, sizeof root.squares);
        root.squares[53] = WHITE_KING;
        root.squares[55] = BLACK_KING;
        root.squares[8] = LetterToPieceCode[static_cast<std::uint8_t>(letter)];
        root.InitFromSquaresNoThrow(true);
        TGlobalRegister reg(GetTypeCodeFromName(std::string(1, letter)));
        return GeneratePrecalculatedData(reg, problem, nullptr, 8);
    }

    static const char** s_paths;
};
const char** GaviotaPeer::s_paths = nullptr;

unsigned char GaviotaPiece(std::uint8_t code)
{
    switch (code & KIND_MASK) {
    case KIND_PAWN: return tb_PAWN;
    case KIND_KNIGHT: return tb_KNIGHT;
    case KIND_BISHOP: return tb_BISHOP;
    case KIND_ROOK: return tb_ROOK;
    case KIND_QUEEN: return tb_QUEEN;
    default: return tb_KING;
    }
}

TEST_F(GaviotaPeer, ThreeManMateDistancesEqualGaviotas)
{
    ASSERT_NE(tb_availability() & 1, 0u) << "Gaviota three-man tables missing in " << kGaviotaFolder;
    for (const char letter : {'Q', 'R', 'B', 'N', 'P'}) {
        ASSERT_EQ(Generate(letter), 1) << letter;
    }
    for (const char letter : {'Q', 'R', 'B', 'N', 'P'}) {
        SCOPED_TRACE(std::string(1, letter));
        const std::string sType(1, letter);
        TGlobalRegister reg(GetTypeCodeFromName(sType));
        const std::vector<std::uint8_t> data = ReadFileBytes(PrecalcFile(sType));
        ASSERT_EQ(data.size(), reg.GetPositionCount());
        std::uint64_t nCompared = 0, nMates = 0, nMismatches = 0;
        for (std::uint64_t i = 1; i < data.size(); ++i) {
            TChessboard board;
            const bool bPlaced = reg.m_bHasPawns ? reg.SetUpPositionFromIndex<1, 0>(i, board)
                                                 : reg.SetUpPositionFromIndex<0, 0>(i, board);
            if (!bPlaced || !board.InitFromSquaresNoThrow(true) || board.blackKingChecker != NO_SQUARE) {
                continue;
            }
            unsigned ws[17], bs[17];
            unsigned char wp[17], bp[17];
            int nw = 0, nb = 0;
            for (unsigned sq = 0; sq < 64; ++sq) {
                const std::uint8_t code = board.squares[sq];
                if ((code & COLOR_WHITE) != 0) {
                    ws[nw] = sq;
                    wp[nw++] = GaviotaPiece(code);
                } else if ((code & COLOR_BLACK) != 0) {
                    bs[nb] = sq;
                    bp[nb++] = GaviotaPiece(code);
                }
            }
            ws[nw] = bs[nb] = tb_NOSQUARE;
            wp[nw] = bp[nb] = tb_NOPIECE;
            unsigned info = 0, plies = 0;
            ASSERT_TRUE(tb_probe_hard(tb_WHITE_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE, ws, bs, wp, bp, &info, &plies))
                << board.GetFEN(true);
            std::uint8_t expected = 0;
            if (info == tb_WMATE) {
                expected = static_cast<std::uint8_t>((plies + 1) / 2);
                ++nMates;
            } else {
                ASSERT_EQ(info, static_cast<unsigned>(tb_DRAW)) << board.GetFEN(true);
            }
            ++nCompared;
            if (data[i] != expected && ++nMismatches <= 10) {
                ADD_FAILURE() << board.GetFEN(true) << " w: ours " << int(data[i]) << " moves, Gaviota " << plies
                              << " plies (info " << info << ")";
            }
        }
        EXPECT_EQ(nMismatches, 0u);
        EXPECT_GT(nCompared, 10000u);
        if (letter == 'B' || letter == 'N') {
            EXPECT_EQ(nMates, 0u);
        } else {
            EXPECT_GT(nMates, 1000u);
        }
    }
}

}  // namespace
