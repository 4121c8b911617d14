// Move notation checked against pgn-extract: the games of a small PGN fixture are replayed
// move by move from pgn-extract's long algebraic output (written as our long notation) and
// from its standard algebraic output (read as our short notation); after every move our
// position must be the one in pgn-extract's FEN comment, and our short notation of the move
// must say what its standard notation says.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/move_text.h"
#include "core/short_notation.h"
#include "parallel/position_with_context.h"
#include "peer_requirement.h"

namespace {

const char* const kPgnExtract = "/usr/games/pgn-extract";

std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

struct TGameMove {
    std::string text;
    std::string placement;  // after the move (empty when the output has no FEN comments)
};

bool IsResult(const std::string& t) { return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*"; }
bool IsMoveNumber(const std::string& t) { return !t.empty() && std::isdigit((unsigned char)t[0]) && t.back() == '.'; }

// The games of pgn-extract's output: moves with the FEN placement that follows each.
std::vector<std::vector<TGameMove>> ReadGames(const std::string& output) {
    std::vector<std::vector<TGameMove>> games(1);
    std::istringstream in(output);
    std::string token;
    while (in >> token) {
        if (token == "{") {
            std::string fen, word;
            while (in >> word && word != "}") fen += fen.empty() ? word : " " + word;
            if (!games.back().empty()) games.back().back().placement = fen.substr(0, fen.find(' '));
        } else if (IsResult(token)) {
            games.emplace_back();
        } else if (!IsMoveNumber(token)) {
            games.back().push_back({token, ""});
        }
    }
    games.pop_back();
    return games;
}

// "O-O" -> "0-0": castling is written with zeros.
std::string AsOurShortNotation(std::string san) {
    for (char& c : san)
        if (c == 'O') c = '0';
    return san;
}

// The characters that name the move: no capture, check or mate signs, dashes or "=".
std::string Essential(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != 'x' && c != ':' && c != '+' && c != '#' && c != '-' && c != '=') out += c == 'O' ? '0' : c;
    return out;
}

TMove ParseCoordinates(const std::string& t) {
    TMove m{uint8_t((t[0] - 'a') + 8 * (t[1] - '1')), uint8_t((t[2] - 'a') + 8 * (t[3] - '1')), 0, 0};
    if (t.size() > 4) {
        switch (t[4]) {
            case 'Q': m.kind = KIND_QUEEN; break;
            case 'R': m.kind = KIND_ROOK; break;
            case 'B': m.kind = KIND_BISHOP; break;
            case 'N': m.kind = KIND_KNIGHT; break;
            default: break;
        }
    }
    return m;
}

}  // namespace

TEST(NotationPeer, GamesReplayAsPgnExtractReadsThem) {
    if (!std::ifstream(kPgnExtract)) QUARNEL_PEER_MISSING(std::string("no pgn-extract at ") + kPgnExtract);
    const std::string pgn = std::string(QUARNEL_TEST_DATA_DIR) + "/games/famous_games.pgn";
    const std::string options = " -C -N -V -w 100000 --notags --fencomments \"" + pgn + "\" 2>/dev/null";
    auto longGames = ReadGames(RunCommand(std::string(kPgnExtract) + " -Wlalg" + options));
    auto sanGames = ReadGames(RunCommand(std::string(kPgnExtract) + " -Wsan" + options));
    ASSERT_EQ(longGames.size(), 3u);
    ASSERT_EQ(sanGames.size(), longGames.size());

    int moves = 0;
    for (size_t g = 0; g < longGames.size(); ++g) {
        ASSERT_EQ(sanGames[g].size(), longGames[g].size());
        TPositionWithContext line("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 201);
        for (size_t i = 0; i < longGames[g].size(); ++i) {
            const TGameMove& lalg = longGames[g][i];
            const std::string& san = sanGames[g][i].text;
            SCOPED_TRACE("game " + std::to_string(g + 1) + " move " + lalg.text + " / " + san);
            ASSERT_FALSE(lalg.placement.empty());

            // Standard algebraic notation read as short notation.
            TChessboard* bySan = MakeMove(line.current, AsOurShortNotation(san), nullptr);
            ASSERT_NE(bySan, nullptr);
            EXPECT_EQ(bySan->GetFEN(true), lalg.placement);
            char shortText[8];
            bySan->GetLastMoveShortNotation(shortText);
            EXPECT_EQ(Essential(shortText), Essential(san));

            // The long algebraic move written as our long notation, checked and played.
            const TMove move = ParseCoordinates(lalg.text);
            char longText[8];
            MoveToTextOnBoard(move, longText, line.current->squares);
            TMove checked{};
            ASSERT_NO_THROW(checked = line.current->ParseMoveText(longText)) << longText;
            EXPECT_EQ(checked, move) << longText;
            TChessboard* byLong = MakeMove(line.current, longText, nullptr);
            ASSERT_NE(byLong, nullptr) << longText;
            ASSERT_EQ(byLong->GetFEN(true), lalg.placement) << longText;
            line.current = byLong;
            ++moves;
        }
    }
    EXPECT_GT(moves, 90);
}
