// The legal moves and the checkers of a corpus of positions against Stockfish: one
// Stockfish process reads every position ("d" for the checkers, "go perft 1" for the
// moves).
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/position_corpus.h"
#include "peer_requirement.h"

namespace {

const char* const kStockfish = "/usr/games/stockfish";

struct TPeerAnswer {
    std::vector<std::string> checkers;  // sorted square names
    std::vector<std::string> moves;     // sorted UCI texts
};

// Runs Stockfish once over all FENs. Empty when Stockfish is missing or its output does
// not have one answer per position.
std::vector<TPeerAnswer> AskStockfish(const std::vector<std::string>& fens) {
    std::vector<TPeerAnswer> answers;
    std::string input = ::testing::TempDir() + "quarnel_peer_" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream out(input);
        // First every board display (no search runs meanwhile), then the perft runs, which
        // Stockfish runs one after the other.
        for (const auto& fen : fens) out << "position fen " << fen << "\nd\n";
        for (const auto& fen : fens) out << "position fen " << fen << "\ngo perft 1\n";
        out << "isready\nquit\n";
    }
    std::string command = std::string(kStockfish) + " < " + input + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return answers;
    std::vector<std::vector<std::string>> checkers, moves;
    std::vector<std::string> current;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (text.rfind("Checkers:", 0) == 0) {
            std::istringstream words(text.substr(9));
            std::vector<std::string> squares;
            for (std::string w; words >> w;) squares.push_back(w);
            std::sort(squares.begin(), squares.end());
            checkers.push_back(squares);
        } else if (text.rfind("Nodes searched:", 0) == 0) {
            std::sort(current.begin(), current.end());
            moves.push_back(current);
            current.clear();
        } else {
            size_t colon = text.find(": ");
            if (colon >= 4 && colon <= 5 && text.find(' ') == colon + 1) current.push_back(text.substr(0, colon));
        }
    }
    pclose(pipe);
    std::remove(input.c_str());
    if (checkers.size() != fens.size() || moves.size() != fens.size()) return answers;
    for (size_t i = 0; i < fens.size(); ++i) answers.push_back({checkers[i], moves[i]});
    return answers;
}

std::string SquareName(uint8_t square) {
    return std::string(1, char('a' + FileOf(square))) + char('1' + RankOf(square));
}

}  // namespace

TEST(MoveGenerationPeer, LegalMovesAndCheckersEqualStockfish) {
    if (!std::ifstream(kStockfish)) QUARNEL_PEER_MISSING(std::string("no Stockfish at ") + kStockfish);
    corpus::TPositionCorpus corpus(8, 30, 1500, 20261217);
    std::vector<std::string> fens;
    for (TChessboard* b : corpus.m_vPositions) fens.push_back(corpus::PeerFen(*b));
    std::vector<TPeerAnswer> answers = AskStockfish(fens);
    ASSERT_EQ(answers.size(), fens.size()) << "Stockfish gave no complete answer";

    int compared = 0;
    for (size_t i = 0; i < fens.size(); ++i) {
        TChessboard& b = *corpus.m_vPositions[i];
        bool white = corpus::IsWhiteToMove(b);
        // Stockfish lists the pieces that check the side to move.
        uint8_t checker = white ? b.whiteKingChecker : b.blackKingChecker;
        const auto& peerCheckers = answers[i].checkers;
        if (peerCheckers.empty()) {
            EXPECT_EQ(checker, NO_SQUARE) << fens[i];
        } else if (peerCheckers.size() == 1) {
            EXPECT_EQ(SquareName(checker), peerCheckers[0]) << fens[i];
        } else {
            EXPECT_EQ(checker, MANY_CHECKERS) << fens[i];
        }

        EXPECT_EQ(corpus::SortedTexts(corpus::LegalMoves(b, false)), answers[i].moves) << fens[i];
        if (checker != NO_SQUARE) {
            EXPECT_EQ(corpus::SortedTexts(corpus::LegalMoves(b, true)), answers[i].moves) << fens[i];
        }
        ++compared;
        if (HasFailure()) break;
    }
    EXPECT_GT(compared, 3000);
}
