#pragma once
// Small helpers for the attack, generation and attacker tests: derived positions from a
// piece list, move lists as texts.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "board_builder.h"
#include "core/chessboard.h"
#include "core/move.h"

// A derived position with the given pieces; odd plies (White to move) unless told.
inline TChessboard Position(std::initializer_list<std::pair<const char*, uint8_t>> pieces, bool bWhiteToMove = true) {
    TChessboard b = BoardWith(pieces);
    b.InitFromSquares(true);
    b.pliesLeft = bWhiteToMove ? 9 : 8;
    b.rootPlies = b.pliesLeft;
    return b;
}

inline std::string SquareText(uint8_t square) {
    return std::string(1, char('a' + FileOf(square))) + char('1' + RankOf(square));
}

// "e7e8q": from, to and the promotion letter.
inline std::string MoveText(TMove m) {
    std::string s = SquareText(m.from) + SquareText(m.to);
    switch (m.kind & MOVE_KIND_MASK) {
        case 12: s += 'q'; break;
        case 8: s += 'r'; break;
        case 4: s += 'b'; break;
        case 16: s += 'n'; break;
        default: break;
    }
    return s;
}

inline std::vector<std::string> MoveTexts(const TMove* moves, int count) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(MoveText(moves[i]));
    return v;
}

inline std::vector<std::string> Texts(std::initializer_list<const char*> texts) {
    return std::vector<std::string>(texts.begin(), texts.end());
}

// The (file, rank) pairs of a blocker or interposer list as square texts.
inline std::vector<std::string> PairTexts(const uint8_t* pairs, int count) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(SquareText(MakeSquare(pairs[2 * i], pairs[2 * i + 1])));
    return v;
}
