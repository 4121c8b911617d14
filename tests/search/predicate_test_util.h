#pragma once
// Positions for the predicate tests: a FEN placement with the side to move, optionally
// reached by one move from a parent (so that the last move, en passant and capture tests
// see a line); TPositionWithContext gives one a search context of its own.
#include <deque>
#include <initializer_list>
#include <string>
#include <utility>

#include "core/chessboard.h"
#include "core/position_corpus.h"
#include "core/position_test_util.h"
#include "parallel/position_with_context.h"

namespace predicates_test {

// "placement w" or "placement b".
inline TChessboard Fen(const std::string& text) {
    TChessboard b;
    bool ok = b.SetFromFEN(text.substr(0, text.find(' ')), nullptr, nullptr);
    EXPECT_TRUE(ok) << text;
    bool white = text.find(" b") == std::string::npos;
    b.pliesLeft = white ? 9 : 8;
    b.rootPlies = b.pliesLeft;
    return b;
}

inline TMove MoveFrom(const std::string& text) {
    uint8_t kind = 0;
    if (text.size() == 5) kind = text[4] == 'q' ? 12 : text[4] == 'r' ? 8 : text[4] == 'b' ? 4 : 16;
    return {Sq(text.substr(0, 2).c_str()), Sq(text.substr(2, 2).c_str()), kind, 0};
}

// The position after `move` from the parent given by its FEN; the parent stays alive for
// the test's run.
inline TChessboard& After(const std::string& parentFen, const std::string& move) {
    static std::deque<std::pair<TChessboard, TChessboard>> store;
    store.emplace_back();
    auto& [parent, child] = store.back();
    parent = Fen(parentFen);
    corpus::PlayMoveOnCopy(parent, MoveFrom(move), child);
    return child;
}

inline bool SameRecord(const TChessboard& a, const TChessboard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A yes/no predicate's answer on a position given by its FEN.
struct TPositionCase {
    const char* fen;
    bool expected;
};

template <typename FPredicate>
void ExpectOnPositions(std::initializer_list<TPositionCase> cases, FPredicate predicate) {
    for (const TPositionCase& c : cases) {
        TChessboard b = Fen(c.fen);
        EXPECT_EQ(bool(predicate(b)), c.expected) << c.fen;
    }
}

// A yes/no predicate's answer on a position and a move's from- and to-square.
struct TMoveCase {
    const char* fen;
    const char* from;
    const char* to;
    bool expected;
};

// predicate(position, from, to) with the squares as numbers.
template <typename FPredicate>
void ExpectOnMoves(std::initializer_list<TMoveCase> cases, FPredicate predicate) {
    for (const TMoveCase& c : cases) {
        TChessboard b = Fen(c.fen);
        EXPECT_EQ(bool(predicate(b, Sq(c.from), Sq(c.to))), c.expected) << c.fen << ' ' << c.from << c.to;
    }
}

// A yes/no predicate's answer on the position after one move from a parent.
struct TAfterMoveCase {
    const char* parentFen;
    const char* move;
    bool expected;
};

template <typename FPredicate>
void ExpectAfterMoves(std::initializer_list<TAfterMoveCase> cases, FPredicate predicate) {
    for (const TAfterMoveCase& c : cases)
        EXPECT_EQ(bool(predicate(After(c.parentFen, c.move))), c.expected) << c.parentFen << ' ' << c.move;
}

}  // namespace predicates_test
