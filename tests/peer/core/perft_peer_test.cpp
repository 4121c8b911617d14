// Perft counts of the standard test positions made with the outside-search make-moves,
// against Stockfish's "go perft". The positions are those whose FEN castling rights equal
// what the placement allows and that have no en passant square, since a root position
// here derives its castling rights from the placement and has no en passant capture.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

#include "core/perft_count.h"
#include "peer_requirement.h"

namespace {

const char* const kStockfish = "/usr/games/stockfish";

// Stockfish's leaf count, or -1 when it gave none.
long long AskStockfishPerft(const std::string& fen, int depth) {
    std::string input = ::testing::TempDir() + "quarnel_perft_" + std::to_string(::getpid()) + "_" +
                        std::to_string(std::hash<std::string>{}(fen)) + ".txt";
    {
        std::ofstream out(input);
        out << "position fen " << fen << "\ngo perft " << depth << "\nisready\nquit\n";
    }
    std::string command = std::string(kStockfish) + " < " + input + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    long long nodes = -1;
    if (pipe) {
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            std::string text(line);
            if (text.rfind("Nodes searched:", 0) == 0) nodes = std::stoll(text.substr(15));
        }
        pclose(pipe);
    }
    std::remove(input.c_str());
    return nodes;
}

struct TPerftCase {
    const char* name;
    const char* fen;
    int depth;
};

const TPerftCase kCases[] = {
    {"Start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4},
    {"RookPawns", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4},
    {"MirroredPromotions", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4},
    {"Checks", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4},
    {"Middlegame", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4},
};

void PrintTo(const TPerftCase& c, std::ostream* os) { *os << c.name << " to depth " << c.depth; }

class PerftPeer : public ::testing::TestWithParam<TPerftCase> {};

TEST_P(PerftPeer, LeafCountsEqualStockfish) {
    if (!std::ifstream(kStockfish)) QUARNEL_PEER_MISSING(std::string("no Stockfish at ") + kStockfish);
    const TPerftCase& c = GetParam();
    TPositionWithContext root;
    ASSERT_TRUE(perft::SetUpRoot(*root, c.fen));
    for (int depth = 1; depth <= c.depth; ++depth) {
        long long peer = AskStockfishPerft(c.fen, depth);
        ASSERT_GE(peer, 0) << "Stockfish gave no count";
        EXPECT_EQ(static_cast<long long>(perft::CountLeaves(*root, depth)), peer) << c.fen << " depth " << depth;
    }
}

INSTANTIATE_TEST_SUITE_P(StandardPositions, PerftPeer, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TPerftCase>& info) { return std::string(info.param.name); });

}  // namespace
