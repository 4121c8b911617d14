// Black's single legal reply, the sole stopper of a black promotion, Black taking the piece
// that has just moved, and the safe moves and mobility of a white piece: edge cases as
// tables, and the exact predicates against our legal move generator on random positions.
#include <gtest/gtest.h>

#include "search/black_reply_predicates.h"
#include "search/predicates3_test_util.h"
#include "search/white_figure_safety.h"

using namespace predicates_test;
using namespace predicates3_test;

namespace {

const corpus::TPositionCorpus& Corpus() {
    static corpus::TPositionCorpus c(6, 30, 1200, 20261220);
    return c;
}

struct TBoolCase {
    const char* fen;
    const char* square;
    bool expected;
};

bool IsEnPassant(const TChessboard& b, TMove m) {
    return (b.squares[m.from] & KIND_MASK) == KIND_PAWN && FileOf(m.from) != FileOf(m.to) && b.squares[m.to] == 0;
}

}  // namespace

TEST(BlackReplies, ExactlyOneLegalMoveTable) {
    const TBoolCase cases[] = {
        // King h8 with h7 as its only free square.
        {"7k/5K2/8/8/8/8/8/8 b", "", true},
        // A black pawn that can advance as well.
        {"7k/p4K2/8/8/8/8/8/8 b", "", false},
        // A rook pinned on a diagonal has no move; the king keeps h7.
        {"7k/4N1r1/8/8/8/8/1B6/K7 b", "", true},
        // Unpinned, the rook's moves count.
        {"7k/4N1r1/8/8/8/8/8/K7 b", "", false},
        // A rook pinned on the king's file keeps its moves along the file.
        {"7k/4N2r/8/8/8/8/8/K6R b", "", false},
        // No move at all.
        {"7k/5K2/6P1/8/8/8/8/8 b", "", false},
    };
    for (const auto& c : cases) {
        TPositionWithContext b(Fen(c.fen));
        TChessboard before = *b;
        EXPECT_EQ(HasBlackExactlyOneLegalMove(*b), c.expected) << c.fen;
        EXPECT_TRUE(SameRecord(*b, before)) << c.fen;
    }
}

TEST(BlackReplies, PromotionStopperAndLastMovedPieceTables) {
    const TBoolCase stoppers[] = {
        {"7k/8/8/1R6/8/7K/1p6/8 b", "b5", true},
        // A bishop covers b1 as well: the rook is not the only guard.
        {"7k/8/8/1R6/8/3B3K/1p6/8 b", "b5", false},
        // A black rook guards b1.
        {"7k/8/8/1R6/8/7K/1p6/7r b", "b5", false},
        // The capture onto a1 is covered by White (not by the rook on b5, which alone guards b1).
        {"7k/8/8/RR6/8/7K/1p6/N7 b", "b5", true},
        // ... but not with a1 left uncovered, or with a black bishop behind the pawn.
        {"7k/8/8/1R6/8/7K/1p6/N7 b", "b5", false},
        {"7k/8/8/RR2b3/8/7K/1p6/N7 b", "b5", false},
    };
    for (const auto& c : stoppers) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        EXPECT_EQ(DoesWhitePieceStopBlackPromotion(b, Sq(c.square)), c.expected) << c.fen;
        EXPECT_TRUE(SameRecord(b, before)) << c.fen;
    }
    struct TLastCase {
        const char* parent;
        const char* move;
        bool expected;
    };
    const TLastCase lastMoved[] = {
        // A knight next to the black king, unguarded: the king takes.
        {"4k3/8/8/4N3/8/8/8/4K3 w", "e5f7", true},
        // Guarded by a bishop: no.
        {"4k3/8/8/4N3/8/8/B7/4K3 w", "e5f7", false},
        // A pawn move never counts.
        {"4k3/8/8/8/3r4/8/4P3/4K3 w", "e2e4", false},
        // A rook that took a knight: no.
        {"4k3/8/8/8/8/8/8/n3K2R w", "h1a1", false},
        // An unpinned black piece attacks the rook.
        {"4k3/8/8/8/8/3b4/8/4K2R w", "h1h5", false},
        // A bishop pinned on the king's file does not count.
        {"4k3/4b3/8/8/8/8/8/4RK1R w", "h1h4", false},
        {"4k3/4b3/8/8/8/8/8/5K1R w", "h1h4", true},
        {"4k3/8/8/8/8/8/8/3bK2R w", "h1h5", true},
    };
    for (const auto& c : lastMoved) {
        TChessboard& b = After(c.parent, c.move);
        EXPECT_EQ(CanBlackCaptureLastMovedWhitePiece(b), c.expected) << c.parent << " " << c.move;
    }
}

TEST(WhitePieceSafety, SafeMoveTable) {
    const TBoolCase cases[] = {
        // Double check: nothing is safe.
        {"4k3/8/8/8/8/5n2/8/r3K2R w", "h1", false},
        // A rook attacked by a pawn with a free file: the first empty square is safe.
        {"7k/8/8/4p3/3R4/8/8/K7 w", "d4", true},
        // The queen takes a knight, defended or not.
        {"7k/8/8/4p3/3n4/8/8/Q3K3 w", "a1", true},
        // Knight a1: b3 attacked only by the black king and covered by the c2 pawn.
        {"8/8/8/8/k7/8/2P5/N6K w", "a1", true},
        {"8/8/8/8/k7/8/2R5/N6K w", "a1", false},
        // Knight to b3 attacked by a rook, covered by a pawn: 1 + 3 < 5 + 0 is safe ...
        {"1r5k/8/8/8/8/8/2P5/N6K w", "a1", true},
        // ... by a bishop: 1 + 3 < 3 + 0 fails.
        {"7k/8/8/3b4/8/8/2P5/N6K w", "a1", false},
        // A blocked pawn with nothing to take.
        {"7k/8/8/8/4p3/4P3/8/K7 w", "e3", false},
        // A pawn takes at once; a pawn advances onto a square nobody attacks.
        {"7k/8/8/3p4/4P3/8/8/K7 w", "e4", true},
        {"7k/8/8/8/8/4P3/8/K7 w", "e3", true},
        // The king and empty squares are never asked about.
        {"7k/8/8/8/8/4P3/8/K7 w", "a1", false},
        {"7k/8/8/8/8/4P3/8/K7 w", "d4", false},
        // In check: the rook takes the checking rook.
        {"4k3/8/8/8/8/8/R7/r3K3 w", "a2", true},
        // In check from a rook far away: the bishop interposes on a covered square.
        {"4k3/4r3/8/8/8/8/8/4K1B1 w", "g1", false},
        {"4k3/4r3/8/8/8/8/5P2/4K1B1 w", "g1", false},
        {"4k3/4r3/8/8/8/3R4/8/4K1B1 w", "g1", true},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        EXPECT_EQ(HasWhitePieceSafeMove(b, Sq(c.square)), c.expected) << c.fen << " " << c.square;
        EXPECT_TRUE(SameRecord(b, before)) << c.fen;
    }
}

TEST(WhitePieceSafety, MobilityTable) {
    const TBoolCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", "e1", true},
        {"4k3/8/8/8/8/8/3PPP2/r3K3 w", "e1", false},
        // A knight pinned to its king cannot move.
        {"4k3/4r3/8/8/8/8/4N3/4K3 w", "e2", false},
        {"4k3/8/8/8/8/8/4N3/4K3 w", "e2", true},
        // A rook pinned on a file still steps along it; a bishop there does not.
        {"4k3/4r3/8/8/8/8/4R3/4K3 w", "e2", true},
        {"4k3/4r3/8/8/8/8/4B3/4K3 w", "e2", false},
        // Pawns: a step or a capture; no double step is needed to count.
        {"4k3/8/8/8/8/4p3/4P3/4K3 w", "e2", false},
        {"4k3/8/8/8/8/3pp3/4P3/4K3 w", "e2", true},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        EXPECT_EQ(IsWhitePieceMobile(b, Sq(c.square)), c.expected) << c.fen << " " << c.square;
    }
}

// With White not in check, a white piece is mobile exactly when it has a legal move other
// than en passant; a piece with a safe move has some legal move. With Black to move and
// not in check, the single-reply test equals the count of Black's legal moves, and Black
// taking the piece that has just moved is always a legal capture.
TEST(PiecePredicatesCorpus, AgreeWithLegalMoves) {
    TPositionWithContext holder;
    int pieces = 0, replies = 0, captures = 0;
    for (TChessboard* p : Corpus().m_vPositions) {
        TChessboard& b = holder.Load(*p);
        const TChessboard before = b;
        const std::vector<TMove> legal = corpus::LegalMoves(b, false);
        if (corpus::IsWhiteToMove(b)) {
            if (IsWhiteInCheck(b)) {
                for (int s = 0; s < 64; ++s) {
                    if (!(b.squares[s] & COLOR_WHITE) || !HasWhitePieceSafeMove(b, uint8_t(s))) continue;
                    bool any = false;
                    for (TMove m : legal) any |= m.from == s;
                    EXPECT_TRUE(any) << corpus::PeerFen(b) << " " << SquareText(uint8_t(s));
                }
                continue;
            }
            for (int s = 0; s < 64; ++s) {
                if (!(b.squares[s] & COLOR_WHITE)) continue;
                bool any = false, anyPlain = false;
                for (TMove m : legal)
                    if (m.from == s) any = true, anyPlain |= !IsEnPassant(b, m);
                EXPECT_EQ(IsWhitePieceMobile(b, uint8_t(s)), anyPlain) << corpus::PeerFen(b) << " " << SquareText(uint8_t(s));
                if (HasWhitePieceSafeMove(b, uint8_t(s))) { EXPECT_TRUE(any) << corpus::PeerFen(b) << " " << SquareText(uint8_t(s)); }
                ++pieces;
            }
            ASSERT_TRUE(SameRecord(b, before)) << corpus::PeerFen(b);
        } else {
            if (b.blackKingChecker == NO_SQUARE) {
                EXPECT_EQ(HasBlackExactlyOneLegalMove(b), legal.size() == 1) << corpus::PeerFen(b);
                ++replies;
            }
            // Black taking the piece that has just moved is a legal capture.
            if (b.parent && CanBlackCaptureLastMovedWhitePiece(b)) {
                bool takes = false;
                for (TMove m : legal) takes |= m.to == b.lastMove.to;
                EXPECT_TRUE(takes) << corpus::PeerFen(b);
                ++captures;
            }
            ASSERT_TRUE(SameRecord(b, before)) << corpus::PeerFen(b);
        }
    }
    EXPECT_GT(pieces, 1000);
    EXPECT_GT(replies, 100);
    EXPECT_GT(captures, 10);
}

// A single legal reply is rare in random positions: king hunts near the edge give many.
TEST(PiecePredicatesCorpus, SingleReplyOnKingHunts) {
    TPositionWithContext holder;
    std::mt19937 rng(7);
    int singles = 0;
    for (int i = 0; i < 3000; ++i) {
        TChessboard b;
        uint8_t bk = uint8_t(rng() % 64), wk, q, r;
        do wk = uint8_t(rng() % 64); while (AbsOf(FileOf(wk) - FileOf(bk)) <= 1 && AbsOf(RankOf(wk) - RankOf(bk)) <= 1);
        do q = uint8_t(rng() % 64); while (q == bk || q == wk);
        do r = uint8_t(rng() % 64); while (r == bk || r == wk || r == q);
        b.squares[bk] = BLACK_KING, b.squares[wk] = WHITE_KING, b.squares[q] = WHITE_QUEEN;
        b.squares[r] = (rng() & 1) ? BLACK_KNIGHT : BLACK_ROOK;
        if (!b.InitFromSquaresNoThrow(true) || b.blackKingChecker != NO_SQUARE) continue;
        b.pliesLeft = 8;
        TChessboard& c = holder.Load(b);
        const size_t n = corpus::LegalMoves(c, false).size();
        EXPECT_EQ(HasBlackExactlyOneLegalMove(c), n == 1) << corpus::PeerFen(c);
        singles += n == 1;
    }
    EXPECT_GT(singles, 0);
}
