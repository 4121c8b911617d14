// Along random lines, every field the make-moves keep equals what a fresh derivation from
// the 64 squares gives: piece counters, king squares, the checker of the king to move, the
// black king's edge distance, and the white piece cache while it is marked valid.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/legal_move_oracle.h"
#include "parallel/position_with_context.h"

namespace {

void ExpectDerivedFieldsCurrent(const TChessboard& b) {
    TChessboard fresh = b;
    ASSERT_TRUE(fresh.InitFromSquaresNoThrow(false)) << b.GetFEN(false);
    const std::string fen = b.GetFEN(false);
    EXPECT_EQ(b.whiteQueens, fresh.whiteQueens) << fen;
    EXPECT_EQ(b.blackQueens, fresh.blackQueens) << fen;
    EXPECT_EQ(b.whiteRooks, fresh.whiteRooks) << fen;
    EXPECT_EQ(b.blackRooks, fresh.blackRooks) << fen;
    EXPECT_EQ(b.whiteBishops, fresh.whiteBishops) << fen;
    EXPECT_EQ(b.blackBishops, fresh.blackBishops) << fen;
    EXPECT_EQ(b.whiteKnights, fresh.whiteKnights) << fen;
    EXPECT_EQ(b.blackKnights, fresh.blackKnights) << fen;
    EXPECT_EQ(b.whitePawns, fresh.whitePawns) << fen;
    EXPECT_EQ(b.blackPawns, fresh.blackPawns) << fen;
    EXPECT_EQ(b.GetWhiteKingSquare(), fresh.GetWhiteKingSquare()) << fen;
    EXPECT_EQ(b.GetBlackKingSquare(), fresh.GetBlackKingSquare()) << fen;
    EXPECT_EQ(b.GetBlackKingEdgeDistance(), fresh.GetBlackKingEdgeDistance()) << fen;
    if (b.IsWhiteToMove()) {
        EXPECT_EQ(b.whiteKingChecker, fresh.whiteKingChecker) << fen;
        EXPECT_EQ(b.blackKingChecker, NO_SQUARE) << fen;
    } else {
        EXPECT_EQ(b.blackKingChecker, fresh.blackKingChecker) << fen;
        EXPECT_EQ(b.whiteKingChecker, NO_SQUARE) << fen;
    }
    if (b.pieceCacheValid) {
        if (b.whiteQueens) { EXPECT_EQ(b.squares[b.whiteQueenSquare], WHITE_QUEEN) << fen; }
        for (int i = 0; i < b.whiteRooks && i < 2; ++i) EXPECT_EQ(b.squares[b.whiteRookSquares[i]], WHITE_ROOK) << fen;
        for (int i = 0; i < b.whiteBishops && i < 2; ++i)
            EXPECT_EQ(b.squares[b.whiteBishopSquares[i]], WHITE_BISHOP) << fen;
        for (int i = 0; i < b.whiteKnights && i < 2; ++i)
            EXPECT_EQ(b.squares[b.whiteKnightSquares[i]], WHITE_KNIGHT) << fen;
        EXPECT_LE(b.whiteQueens, 1) << fen;
        EXPECT_LE(b.whiteRooks, 2) << fen;
        EXPECT_LE(b.whiteBishops, 2) << fen;
        EXPECT_LE(b.whiteKnights, 2) << fen;
    }
}

TEST(MakeMoveFields, DerivedFieldsStayCurrentAlongRandomLines) {
    static const char* const kStarts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b",
    };
    std::mt19937 rng(23);
    for (int walk = 0; walk < 100 && !HasFailure(); ++walk) {
        const char* start = kStarts[walk % 5];
        bool whiteFirst = start[std::char_traits<char>::length(start) - 1] == 'w';
        TPositionWithContext line(start, whiteFirst ? 201 : 200);
        for (int ply = 0; ply < 60 && !HasFailure(); ++ply) {
            std::vector<TMove> moves;
            ForEachLegalMove(*line.current, [&](TChessboard& child, TMove m) {
                ExpectDerivedFieldsCurrent(child);
                moves.push_back(m);
                return false;
            });
            if (moves.empty()) break;
            // The search's routines keep the same fields where they make the move.
            for (TMove m : moves) {
                TChessboard* child = line.Next();
                TMove copy = m;
                uint8_t r = line.current->IsWhiteToMove() ? MakeWhiteMove(*child, copy) : MakeBlackMove(*child, copy, false);
                if (r == MOVE_MADE) ExpectDerivedFieldsCurrent(*child);
            }
            TChessboard* next = line.Next();
            TMove m = moves[rng() % moves.size()];
            ASSERT_NE(line.current->IsWhiteToMove() ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m, false),
                      MOVE_REFUSED);
            line.current = next;
        }
    }
}

}  // namespace
