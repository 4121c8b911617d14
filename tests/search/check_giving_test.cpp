// The check-giving predicates against a brute force over the legal moves of the corpus, and
// the edge cases of their rules.
#include <gtest/gtest.h>

#include "core/position_corpus.h"
#include "parallel/search_context.h"
#include "search/check_giving.h"
#include "core/exchange.h"
#include "search/predicate_test_util.h"

namespace {

using predicates_test::After;
using predicates_test::Fen;
using predicates_test::SameRecord;

const corpus::TPositionCorpus& Corpus() {
    static corpus::TPositionCorpus c(8, 30, 2500, 20261217);
    return c;
}

// A legal move of the side to move checks the other king.
bool BruteForceCanCheck(TChessboard& b) {
    const bool white = corpus::IsWhiteToMove(b);
    for (TMove m : corpus::LegalMoves(b, true)) {
        TChessboard child;
        corpus::PlayMoveOnCopy(b, m, child);
        if ((white ? child.blackKingChecker : child.whiteKingChecker) != NO_SQUARE) return true;
    }
    return false;
}

TEST(CheckGiving, EqualsBruteForceOverLegalMoves) {
    int checks = 0, outOfCheck = 0;
    for (TChessboard* p : Corpus().m_vPositions) {
        TChessboard& b = *p;
        const TChessboard before = b;
        const bool white = corpus::IsWhiteToMove(b);
        const bool expected = BruteForceCanCheck(b);
        const uint8_t got = white ? CanWhiteGiveCheck(b) : CanBlackGiveCheck(b);
        ASSERT_EQ(got != 0, expected) << corpus::PeerFen(b);
        ASSERT_TRUE(SameRecord(b, before)) << corpus::PeerFen(b);
        checks += expected;
        outOfCheck += (white ? b.whiteKingChecker : b.blackKingChecker) != NO_SQUARE;
    }
    EXPECT_GT(checks, 100);
    EXPECT_GT(outOfCheck, 20);
}

// Both colours of each position: the side not to move is asked on the mirror of the
// turn, which the corpus does not give, so the colour-flipped board is asked too.
TEST(CheckGiving, MirrorAgreesWithColourFlippedBoard) {
    for (TChessboard* p : Corpus().m_vPositions) {
        if (p->parent) continue;  // en passant state would not survive the flip
        TChessboard flipped;
        for (int s = 0; s < 64; ++s) {
            uint8_t code = p->squares[s];
            if (code) code = uint8_t((code & KIND_MASK) | ((code & COLOR_WHITE) ? COLOR_BLACK : COLOR_WHITE));
            flipped.squares[MakeSquare(FileOf(uint8_t(s)), 7 - RankOf(uint8_t(s)))] = code;
        }
        flipped.pliesLeft = uint16_t(p->pliesLeft ^ 1);
        flipped.rootPlies = flipped.pliesLeft;
        ASSERT_TRUE(flipped.InitFromSquares(false));
        const uint8_t a = corpus::IsWhiteToMove(*p) ? CanWhiteGiveCheck(*p) : CanBlackGiveCheck(*p);
        const uint8_t b = corpus::IsWhiteToMove(flipped) ? CanWhiteGiveCheck(flipped) : CanBlackGiveCheck(flipped);
        ASSERT_EQ(a, b) << corpus::PeerFen(*p);
    }
}

struct TCase {
    const char* fen;
    uint8_t expected;
};

TEST(CheckGiving, EdgeCases) {
    const TCase cases[] = {
        // A pinned black rook: leaving the pin line would check, sliding along it too.
        {"3k4/8/8/3r4/8/8/3Q4/K7 b", 0},
        {"3k4/8/8/3r4/8/8/8/3QK3 b", 1},
        // Queen-side castling with a piece on b8 never checks (white king on d2).
        {"rn2k3/p7/8/8/8/8/3K4/8 b", 0},
        {"r3k3/p7/8/8/8/8/3K4/8 b", 1},
        // White king-side castling with the black king on f8 and the f-file open.
        {"5k2/8/8/8/8/8/8/4K2R w", 1},
    };
    for (const TCase& c : cases) {
        TChessboard b = Fen(c.fen);
        const uint8_t got = b.IsWhiteToMove() ? CanWhiteGiveCheck(b) : CanBlackGiveCheck(b);
        EXPECT_EQ(got, c.expected) << c.fen;
        EXPECT_EQ(got != 0, BruteForceCanCheck(b)) << c.fen;
    }
}

TEST(CheckGiving, EnPassantCases) {
    // The white pawn double-steps next to the white king on c2: only the pawns beside it take.
    TChessboard& beside = After("8/8/8/8/5p2/8/2KP4/7k w", "d2d4");
    EXPECT_EQ(CanBlackGiveCheck(beside), 0);  // f4 is two files away from d4
    TChessboard& takes = After("8/8/8/8/4p3/8/2KP4/7k w", "d2d4");
    EXPECT_EQ(CanBlackGiveCheck(takes), 1);  // e4xd3 checks c2
    // A white pawn interposes against a black bishop; en passant reopens the diagonal.
    TChessboard& reopen = After("8/7b/8/8/5p2/3K4/4P3/7k w", "e2e4");
    EXPECT_EQ(DoesBlackEnPassantDiscoverCheck(reopen, 5, 3), 1);
    EXPECT_EQ(CanBlackGiveCheck(reopen), 1);
}

TEST(CheckGiving, PieceOnlyTestIgnoresPawnsAndDiscoveries) {
    TChessboard pawnOnly = Fen("8/8/8/8/8/3p4/8/k3K3 b");
    EXPECT_EQ(CanBlackPieceGiveCheck(pawnOnly), 0);
    EXPECT_EQ(CanBlackGiveCheck(pawnOnly), 1);
    TChessboard knight = Fen("8/8/8/8/8/8/5n2/k3K3 b");
    EXPECT_EQ(CanBlackPieceGiveCheck(knight), 1);
}

}  // namespace

namespace {

// Black not in check: a legal move of a bishop, rook, queen or knight after which that
// piece attacks the white king.
TEST(CheckGiving, PieceOnlyTestEqualsBruteForce) {
    for (TChessboard* p : Corpus().m_vPositions) {
        TChessboard& b = *p;
        if (corpus::IsWhiteToMove(b) || b.blackKingChecker != NO_SQUARE) continue;
        bool expected = false;
        for (TMove m : corpus::LegalMoves(b, false)) {
            const uint8_t kind = b.squares[m.from] & KIND_MASK;
            if (kind == KIND_PAWN || kind == KIND_KING) continue;
            TChessboard child;
            corpus::PlayMoveOnCopy(b, m, child);
            expected |= DoesPieceAttackSquare(child, child.GetWhiteKingSquare(), m.to);
        }
        ASSERT_EQ(CanBlackPieceGiveCheck(b) != 0, expected) << corpus::PeerFen(b);
    }
}

}  // namespace
