// Threats and mates reported by the position analyses, confirmed by Stockfish (label
// "peer"): after each White first move of sample problems, Black's pass position is
// searched for threats; Stockfish confirms that every threat mates in its length, and the
// brute-force oracle that the threats are all the mates of that length and none is shorter
// (Stockfish's pruned search may miss a short mate, so it cannot tell "none").
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../stockfish_process.h"
#include "search/analysis_moves.h"
#include "search/mate_analysis.h"
#include "search/search_test_util.h"
#include "peer_requirement.h"

namespace {

const char* const kSamples[] = {
    "k3N3/P7/K6p/8/8/8/8/8",
    "1k6/8/K1R5/2p5/8/8/8/8",
    "8/Q7/8/8/8/8/8/2k2K1R",
    "7k/8/5K2/8/8/8/8/R7",
    "8/5P1k/5K2/8/8/8/8/8",
    "8/4P3/3p4/3k2K1/1r2R3/2Q5/8/8",
    "8/2r5/1Q6/3kp3/2R5/8/3K1N2/8",
    "k7/5p2/5Q1n/1B2R3/8/3P3n/3RK3/r5N1",
};

}  // namespace

TEST(MateAnalysisPeer, ThreatsMateInTheirLengthAndNothingShorterExists)
{
    if (!std::ifstream(kStockfish)) QUARNEL_PEER_MISSING("no Stockfish");
    CStockfish stockfish;
    int checkedThreats = 0, checkedQuiet = 0;
    for (const char* placement : kSamples) {
        TPositionWithContext f(std::string(placement) + " w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
        TMove moves[ANALYSIS_MOVES];
        const uint8_t n = GenerateWhiteMovesForAnalysis(*f.root, moves);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* after = CopyToNextPlySlot(*f.root);
            TMove m = moves[i];
            if (PlayWhiteMove(*after, m) == MOVE_REFUSED || after->blackKingChecker != NO_SQUARE) continue;
            const std::string passFen = after->GetFEN(true) + " w - - 0 1";
            TThreatMap threats;
            const TChessboard before = *f.root;
            const uint32_t count = AnalyseMoveThreat(*f.root, moves[i], threats);
            EXPECT_EQ(std::memcmp(&before, f.root, sizeof before), 0);
            TPositionWithContext pass(passFen, TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
            // A fresh root would grant castling that the line has lost.
            const uint8_t* q = pass.root->squares;
            if ((q[4] == WHITE_KING && (q[0] == WHITE_ROOK || q[7] == WHITE_ROOK)) ||
                (q[60] == BLACK_KING && (q[56] == BLACK_ROOK || q[63] == BLACK_ROOK)))
                continue;
            if (count == 0) {
                // No mate in one or two after a pass.
                EXPECT_TRUE(oracle::Keys(*pass.root, 1).empty()) << passFen;
                EXPECT_TRUE(oracle::Keys(*pass.root, 2).empty()) << passFen;
                ++checkedQuiet;
                continue;
            }
            ASSERT_EQ(threats.size(), 1u) << passFen;
            const uint16_t length = threats.begin()->first;
            EXPECT_EQ(threats.begin()->second.size(), count);
            std::vector<std::string> found;
            for (const TThreatMove& t : threats.begin()->second) {
                const int score = stockfish.MateScore(passFen, MoveText(t.move), length / 2 + 1);
                EXPECT_EQ(-score, length / 2) << passFen << " " << t.text;
                found.push_back(MoveText(t.move));
                ++checkedThreats;
            }
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, oracle::Keys(*pass.root, length / 2 + 1)) << passFen;
            if (length == 3) { EXPECT_TRUE(oracle::Keys(*pass.root, 1).empty()) << passFen; }
        }
    }
    EXPECT_GT(checkedThreats, 20);
    EXPECT_GT(checkedQuiet, 5);
}

TEST(MateAnalysisPeer, ReportedMatesAreMates)
{
    if (!std::ifstream(kStockfish)) QUARNEL_PEER_MISSING("no Stockfish");
    CStockfish stockfish;
    int mates = 0;
    for (const char* placement : kSamples) {
        TPositionWithContext f(std::string(placement) + " w - - 0 1", TProblemRoot{3, SOLVE_MODE_ALL_SOLUTIONS});
        TMove moves[ANALYSIS_MOVES];
        const uint8_t n = GenerateWhiteMovesForAnalysis(*f.root, moves);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* after = CopyToNextPlySlot(*f.root);
            TMove m = moves[i];
            if (PlayWhiteMove(*after, m) == MOVE_REFUSED) continue;
            const uint8_t grade = IsCheckmate(*after, true);
            const int score = stockfish.MateScoreAtDepth(after->GetFEN(true) + " b - - 0 1", "", 1);
            EXPECT_EQ(grade != MATE_GRADE_NONE, score == 0) << after->GetFEN(true) << " grade " << int(grade);
            mates += grade != MATE_GRADE_NONE;
        }
    }
    EXPECT_GT(mates, 0);
}
