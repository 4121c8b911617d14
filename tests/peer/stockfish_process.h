#pragma once
// One Stockfish process driven line by line over pipes (label "peer" tests): a search's
// answer is awaited before the next command, so "go mate" is never cut short.
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kStockfish = "/usr/games/stockfish";

class CStockfish {
public:
    CStockfish() {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(kStockfish, kStockfish, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_in = fdopen(toChild[1], "w");
        m_out = fdopen(fromChild[0], "r");
    }
    ~CStockfish() {
        if (m_in) {
            Send("quit");
            fclose(m_in);
        }
        if (m_out) fclose(m_out);
        if (m_pid > 0) waitpid(m_pid, nullptr, 0);
    }
    void Send(const std::string& line) {
        fprintf(m_in, "%s\n", line.c_str());
        fflush(m_in);
    }
    // The last "score mate" value before bestmove (kNoMate when none was reported; 0 when
    // the side to move is already mated).
    static constexpr int kNoMate = 1000;
    int MateScore(const std::string& fen, const std::string& move, int mateMoves) {
        return MateScoreOfSearch(fen, move, "go mate " + std::to_string(mateMoves));
    }
    // The same for a search of fixed depth (ends also where no mate exists).
    int MateScoreAtDepth(const std::string& fen, const std::string& move, int depth) {
        return MateScoreOfSearch(fen, move, "go depth " + std::to_string(depth));
    }
    int MateScoreOfSearch(const std::string& fen, const std::string& move, const std::string& go) {
        // A fresh hash table: scores carried over from another position may report a
        // longer mate than the shortest.
        Send("ucinewgame");
        Send("position fen " + fen + (move.empty() ? std::string() : " moves " + move));
        Send(go);
        int score = kNoMate;
        char line[4096];
        while (m_out && fgets(line, sizeof line, m_out)) {
            std::string text(line);
            size_t at = text.find(" score mate ");
            if (at != std::string::npos) score = std::stoi(text.substr(at + 12));
            else if (text.find(" score cp ") != std::string::npos) score = kNoMate;
            if (text.rfind("bestmove", 0) == 0) break;
        }
        return score;
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
};

}  // namespace
