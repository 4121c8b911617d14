// Keys of public #2 and #3 problems: our keys equal the collection's answers, Stockfish
// confirms a mate in n-1 after each of them (label "peer"), and for the #2 problems the
// key set equals a brute-force oracle's, which proves the search exhaustive there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../../search/search_test_util.h"
#include "search/mate_search.h"
#include "../stockfish_process.h"
#include "peer_requirement.h"

namespace {

struct TPublicProblem {
    const char* placement;
    int moves;
    std::vector<std::string> answer;
};

// From the public collection (answers confirmed there by an independent solver).
// The FEN of a problem's placement, White to move, with the castling rights that the
// placement implies (this program's rule for a root position).
std::string PeerFen(const std::string& placement) {
    TChessboard b;
    bool c = false, e = false;
    b.SetFromFEN(placement + " w - - 0 1", &c, &e);
    std::string rights;
    if (b.squares[4] == WHITE_KING && b.squares[7] == WHITE_ROOK) rights += 'K';
    if (b.squares[4] == WHITE_KING && b.squares[0] == WHITE_ROOK) rights += 'Q';
    if (b.squares[60] == BLACK_KING && b.squares[63] == BLACK_ROOK) rights += 'k';
    if (b.squares[60] == BLACK_KING && b.squares[56] == BLACK_ROOK) rights += 'q';
    return placement + " w " + (rights.empty() ? "-" : rights) + " - 0 1";
}

const std::vector<TPublicProblem> kProblems = {
    {"k3N3/P7/K6p/8/8/8/8/8", 2, {"a6b6", "e8c7"}},
    {"k7/P1p5/1K6/8/N7/8/8/8", 2, {"b6a6"}},
    {"1k6/8/K1R5/2p5/8/8/8/8", 2, {"c6c5"}},
    {"8/8/8/8/R7/2k5/8/4K2R", 3, {"h1h3"}},
    {"8/2Pp4/8/N1P5/4p3/P1k5/8/R3K3", 3, {"e1c1"}},
    {"4B3/2Q3R1/1n1rb3/8/2NQ4/8/5P1k/K1b5", 3, {"c7d6", "d4d6", "d4h4"}},
    {"8/1Q1R3b/4k2p/P7/R2p2P1/8/2q5/5KQ1", 3, {"b7d5", "d7d6"}},
    {"8/P3R3/8/8/4KP2/8/7k/8", 3, {"e4f3", "e7g7"}},
};

TEST(MateKeysPeer, PublicProblemsAgreeWithAnswersOracleAndStockfish) {
    const bool haveStockfish = static_cast<bool>(std::ifstream(kStockfish));
    if (!haveStockfish && quarnel_test::PeersRequired()) {
        FAIL() << "no Stockfish at " << kStockfish << " (QUARNEL_REQUIRE_PEERS=1 requires every peer)";
    }
    CStockfish stockfish;
    for (const TPublicProblem& p : kProblems) {
        const std::string fen = std::string(p.placement) + " w - - 0 1";
        TPositionWithContext f(fen, TProblemRoot{p.moves, SOLVE_MODE_ALL_SOLUTIONS});
        if (p.moves == 2) { EXPECT_EQ(oracle::Keys(*f.root, 2), p.answer) << "oracle, " << fen; }
        CMoveVector keys;
        EXPECT_EQ(SolveRoot(*f.root, uint16_t(2 * p.moves - 1), &keys), 1);
        const std::vector<std::string> found = SortedTexts(keys);
        EXPECT_EQ(found, p.answer) << fen;
        if (!haveStockfish) continue;
        // After the key Black is to move and is mated within n-1 moves: a negative score.
        for (const std::string& key : found) {
            const int score = stockfish.MateScore(PeerFen(p.placement), key, p.moves - 1);
            EXPECT_TRUE(score <= 0 && -score <= p.moves - 1) << fen << " " << key << " score mate " << score;
        }
    }
}

// Every #2 of the public collection: the search's keys are exactly the oracle's.
const char* const kPublicTwoMovers[] = {
    "k3N3/P7/K6p/8/8/8/8/8",
    "k7/P1p5/1K6/8/N7/8/8/8",
    "1k6/8/K1R5/2p5/8/8/8/8",
    "1k6/8/K1R5/2n5/8/8/8/8",
    "8/Q7/8/8/8/8/8/2k1K2R",
    "nk6/brpp2p1/brp4p/1p6/8/8/8/4K2R",
    "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2",
    "5r2/2P1p3/1K1k2N1/1bN1p1p1/2P1P1pB/6PB/5P2/5r1R",
    "7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8",
    "6N1/5N2/K7/P1B1nQn1/4rpr1/4pkp1/6R1/7B",
    "6b1/Qp1PPqp1/n2K1pPB/2N3R1/4p1P1/1P2k1nB/1PR1pN1b/4r1r1",
    "3Q3K/8/3n4/4P3/p2kP3/P5NR/1R3p1B/5B1N",
    "3K1NR1/5PPB/8/3pN1k1/6P1/6R1/3P4/4B3",
    "2Q1b2K/2p3B1/1R6/4N1pp/2rk4/1pNp2P1/2pp2P1/8",
    "5RK1/8/3p1N1p/3P3R/5k2/3r1r2/5P2/1B3Q2",
    "8/5P1k/5K2/8/8/8/8/8",
    "8/qnQ3P1/p3pB1b/Rppk4/5p2/1P3PP1/2PP2B1/2KR4",
    "2b5/1kP5/1Pq5/K7/3R4/8/8/Q6B",
    "4BQ2/1Np5/1pp1pp2/6r1/PPk5/K2R4/4P3/8",
    "8/1B6/2Np4/K4p2/2pNkp2/2Qb4/3R1P2/8",
    "4N1Q1/4p3/5P2/5kb1/2N5/2pKP3/3p4/3B4",
    "8/4P3/3p4/3k2K1/1r2R3/2Q5/8/8",
    "8/2r5/1Q6/3kp3/2R5/8/3K1N2/8",
    "1Q4n1/1K5B/1B2Pp2/1N3r2/2P1kN1p/1P1pPn2/3bpPP1/3Rq3",
    "2k5/3p3r/2P3R1/2n5/3KPR2/2Q2B2/7p/8",
    "7Q/8/8/8/4B1Q1/5Kn1/3k4/8",
    "6R1/8/8/1k6/1P2nNp1/2B3P1/N1K2B2/3Q4",
    "8/5p1B/2KP2P1/1P6/1k6/p6Q/2p3p1/3R4",
    "5BB1/6p1/1P2Bk1B/2K5/8/6PB/q3Q3/8",
    "3k1K2/Rp6/8/6R1/N1P3Pp/P4P2/4N3/8",
    "B7/R2q4/8/1Q6/1QP2Kp1/8/2k5/8",
    "k7/5p2/5Q1n/1B2R3/8/3P3n/3RK3/r5N1",
};

TEST(MateKeysExhaustive, TwoMoversEqualTheOracle) {
    for (const char* placement : kPublicTwoMovers) {
        const std::string fen = std::string(placement) + " w - - 0 1";
        TPositionWithContext f(fen, TProblemRoot{2, SOLVE_MODE_ALL_SOLUTIONS});
        CMoveVector keys;
        SolveRoot(*f.root, 3, &keys);
        EXPECT_EQ(SortedTexts(keys), oracle::Keys(*f.root, 2)) << fen;
    }
}

}  // namespace
