// The mate-in-one test against a brute-force oracle (every legal White move, then every
// Black reply) on random placements and random game lines, and its edge cases.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/evasions.h"
#include "core/legal_move_oracle.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "core/random_mate_positions.h"
#include "parallel/position_with_context.h"
#include "parallel/search_context.h"

namespace {

bool OracleMates1(TChessboard& b) { return OracleMates(b, 1); }


void CompareOnRandomPlacements(bool bSparse, int count, int minMates) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    CRandomPositions random(20261217, bSparse);
    int compared = 0, mates = 0;
    while (compared < count) {
        if (!random.Draw(root)) continue;
        TChessboard before = root;
        bool oracle = OracleMates1(root);
        bool tested = WhiteHasMateInOne(root);
        ASSERT_EQ(tested, oracle) << root.GetFEN(false);
        ASSERT_EQ(0, std::memcmp(before.squares, root.squares, 64)) << root.GetFEN(false);
        ASSERT_EQ(before.blackKingChecker, root.blackKingChecker);
        ASSERT_EQ(WhiteHasMateInOneNotingMove(root), oracle);
        ++compared;
        mates += oracle;
    }
    EXPECT_GT(mates, minMates);
}

TEST(MateInOne, EqualsBruteForceOnRandomPlacements) { CompareOnRandomPlacements(false, 16000, 1000); }

TEST(MateInOne, EqualsBruteForceOnSparseMaterial) { CompareOnRandomPlacements(true, 12000, 100); }

TEST(MateInOne, EqualsBruteForceAlongRandomLines) {
    // Lines from the standard positions reach castling and en passant with their parents.
    static const char* const kStarts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
    };
    std::mt19937 rng(7);
    int compared = 0;
    for (int walk = 0; walk < 60; ++walk) {
        TPositionWithContext line(kStarts[walk % 4], 201);
        for (int ply = 0; ply < 40; ++ply) {
            TChessboard& b = *line.current;
            if (b.IsWhiteToMove()) {
                ASSERT_EQ(WhiteHasMateInOne(b), OracleMates1(b)) << b.GetFEN(false);
                ++compared;
            }
            std::vector<TMove> moves;
            ForEachLegalMove(b, [&](TChessboard&, TMove m) {
                moves.push_back(m);
                return false;
            });
            if (moves.empty()) break;
            TMove m = moves[rng() % moves.size()];
            TChessboard* next = CopyToNextPlySlot(b);
            ASSERT_NE(b.IsWhiteToMove() ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m, false), MOVE_REFUSED);
            line.current = next;
        }
    }
    EXPECT_GT(compared, 1000);
}

struct TMateCase {
    const char* what;
    const char* fen;
    std::initializer_list<const char*> line;
    bool mate;
};

TEST(MateInOne, EdgeCases) {
    const TMateCase cases[] = {
        {"in check without an evasion", "7k/8/8/8/8/8/5q2/7K w", {}, false},
        {"castling mates along the f-file", "4rkr1/p3p1p1/8/8/8/8/8/4K2R w", {}, true},
        {"the rook cannot come to f1 when f1 is guarded", "4rkr1/p3p1p1/8/8/8/8/6q1/4K2R w", {}, false},
        {"long castling mates along the d-file", "2rkr3/2p1p3/8/8/8/8/8/R3K3 w", {}, true},
        {"knight promotion mates", "6br/5Ppk/7p/8/8/8/8/K7 w", {}, true},
        {"two rooks on the edge", "6k1/5ppp/8/8/8/8/R7/1R4K1 w", {}, true},
    };
    for (const TMateCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPositionWithContext line(c.fen, 9);
        ASSERT_TRUE(line.Play(c.line));
        EXPECT_EQ(WhiteHasMateInOne(*line.current), c.mate);
        EXPECT_EQ(OracleMates1(*line.current), c.mate);
    }
}

TEST(MateInOne, EnPassantMates) {
    // The capture opens the fifth rank for the rook through both pawns' squares.
    TPositionWithContext rank("8/5p2/6pp/R3P2k/7P/8/8/K7 b", 10);
    ASSERT_TRUE(rank.Play({"f7f5"}));
    EXPECT_EQ(WhiteHasMateInOne(*rank.current), OracleMates1(*rank.current));
    TPositionWithContext direct("8/2kp4/8/4P3/8/8/8/K7 b", 10);
    ASSERT_TRUE(direct.Play({"d7d5"}));
    EXPECT_EQ(WhiteHasMateInOne(*direct.current), OracleMates1(*direct.current));
}

TEST(MateInOne, CastlingMateOnlyWithTheRight) {
    // Castling and Rf1 both mate; the castling try comes first and is the one noted.
    TPositionWithContext line("4rkr1/p3p1p1/8/8/8/8/8/4K2R w", 9);
    TMove none{0, 0, 0, 0};
    line.root->context->m_MatingMove = none;
    ASSERT_TRUE(WhiteHasMateInOneNotingMove(*line.root));
    EXPECT_EQ(line.root->context->m_MatingMove, ParseLongMove("e1g1"));
    // After the king went away and came back only the rook's own move mates; its in-place
    // try notes nothing.
    ASSERT_TRUE(line.Play({"e1d1", "a7a6", "d1e1", "a6a5"}));
    line.root->context->m_MatingMove = none;
    ASSERT_TRUE(WhiteHasMateInOneNotingMove(*line.current));
    EXPECT_EQ(line.root->context->m_MatingMove, none);
}

TEST(MateInOne, NotingMoveRecordsTheQueenMate) {
    TPositionWithContext line("6k1/5ppp/8/8/8/8/8/K2Q4 w", 9);
    line.root->context->m_MatingMove = TMove{0, 0, 0, 0};
    ASSERT_TRUE(WhiteHasMateInOneNotingMove(*line.root));
    EXPECT_EQ(line.root->context->m_MatingMove, ParseLongMove("d1d8"));
}

}  // namespace
