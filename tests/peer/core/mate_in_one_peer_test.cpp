// The mate-in-one test against Stockfish on a sample of random placements: a position has
// a mate in one when one of Stockfish's legal moves leaves Black in check ("d" lists
// checkers) with no legal reply ("go perft 1" counts none).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/mate_in_one.h"
#include "core/position_corpus.h"
#include "core/random_mate_positions.h"
#include "parallel/position_with_context.h"
#include "peer_requirement.h"

namespace {

const char* const kStockfish = "/usr/games/stockfish";

// Runs Stockfish over the commands; the lines it printed.
std::vector<std::string> RunStockfish(const std::string& commands, const std::string& tag) {
    std::string input = ::testing::TempDir() + "quarnel_mate1_" + tag + "_" + std::to_string(::getpid()) + ".txt";
    {
        std::ofstream out(input);
        out << commands << "isready\nquit\n";
    }
    std::vector<std::string> lines;
    std::string command = std::string(kStockfish) + " < " + input + " 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, pipe)) {
            std::string text(line);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            lines.push_back(text);
        }
        pclose(pipe);
    }
    std::remove(input.c_str());
    return lines;
}

// For each position: Stockfish finds a move after which Black is checkmated. Empty when
// Stockfish gave no complete answer.
std::vector<bool> AskStockfishMateInOne(const std::vector<std::string>& fens, const std::string& tag) {
    std::vector<bool> answers;
    std::string first;
    for (const auto& fen : fens) first += "position fen " + fen + "\ngo perft 1\n";
    std::vector<std::vector<std::string>> moves(1);
    for (const auto& text : RunStockfish(first, tag + "m")) {
        if (text.rfind("Nodes searched:", 0) == 0) {
            moves.emplace_back();
        } else {
            size_t colon = text.find(": ");
            if (colon >= 4 && colon <= 5 && text.find(' ') == colon + 1) moves.back().push_back(text.substr(0, colon));
        }
    }
    moves.pop_back();
    if (moves.size() != fens.size()) return answers;

    // Each move: checkers, then (perft runs apart from the board displays) the number of
    // Black's replies.
    std::string displays, counts;
    for (size_t i = 0; i < fens.size(); ++i)
        for (const auto& m : moves[i]) {
            std::string position = "position fen " + fens[i] + " moves " + m + "\n";
            displays += position + "d\n";
            counts += position + "go perft 1\n";
        }
    std::vector<bool> checks, mated;
    for (const auto& text : RunStockfish(displays + counts, tag + "r")) {
        if (text.rfind("Checkers:", 0) == 0) checks.push_back(text.find_first_not_of(' ', 9) != std::string::npos);
        if (text.rfind("Nodes searched:", 0) == 0) {
            size_t n = mated.size();
            mated.push_back(n < checks.size() && checks[n] && std::stoll(text.substr(15)) == 0);
        }
    }
    size_t total = 0;
    for (const auto& list : moves) total += list.size();
    if (checks.size() != total || mated.size() != total) return answers;
    size_t k = 0;
    for (size_t i = 0; i < fens.size(); ++i) {
        bool mate = false;
        for (size_t j = 0; j < moves[i].size(); ++j, ++k) mate = mate || mated[k];
        answers.push_back(mate);
    }
    return answers;
}

}  // namespace

TEST(MateInOnePeer, AgreesWithStockfishOnRandomPlacements) {
    if (!std::ifstream(kStockfish)) QUARNEL_PEER_MISSING(std::string("no Stockfish at ") + kStockfish);
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    CRandomPositions random(4242, false);
    std::vector<std::string> fens;
    std::vector<bool> ours;
    while (fens.size() < 300) {
        if (!random.Draw(root)) continue;
        fens.push_back(corpus::PeerFen(root));
        ours.push_back(WhiteHasMateInOne(root));
    }

    std::vector<bool> peer = AskStockfishMateInOne(fens, "all");
    ASSERT_EQ(peer.size(), fens.size()) << "Stockfish gave no complete answer";
    size_t mates = 0;
    for (size_t i = 0; i < fens.size(); ++i) {
        bool answer = peer[i];
        // A disagreement is asked again on its own: a loaded machine has been seen to lose
        // a line of Stockfish's output.
        if (answer != ours[i]) {
            std::vector<bool> again = AskStockfishMateInOne({fens[i]}, "one");
            if (again.size() == 1) answer = again[0];
        }
        EXPECT_EQ(ours[i], answer) << fens[i];
        mates += answer;
    }
    EXPECT_GT(mates, 10u);
}
