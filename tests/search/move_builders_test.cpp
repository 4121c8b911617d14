// White's moves onto one square and the builders of the forced-mate move lists: edge
// cases as tables, and on random positions every built list is a set of legal moves with
// the property its builder promises, checked with our own generator.
#include <gtest/gtest.h>

#include "core/attackers.h"
#include "core/make_move.h"
#include "search/forced_mate_builders.h"
#include "search/move_list_utilities.h"
#include "search/moves_onto_square.h"
#include "search/predicates3_test_util.h"

using namespace predicates_test;
using namespace predicates3_test;

namespace {

const corpus::TPositionCorpus& Corpus() {
    static corpus::TPositionCorpus c(6, 30, 1200, 20261219);
    return c;
}

struct TListCase {
    const char* fen;
    const char* target;
    std::vector<std::string> expected;
};

}  // namespace

TEST(MovesOntoSquare, ScanningGeneratorTable) {
    const TListCase cases[] = {
        // Pawns "capture" onto an empty square too; left pawn first.
        {"4k3/8/8/3P1P2/8/8/8/4K3 w", "e6", {"d5e6", "f5e6"}},
        // Onto the 8th rank: four promotions each, queen, knight, rook, bishop.
        {"4k3/1P1P4/8/8/8/8/8/4K3 w", "c8", {"b7c8q", "b7c8n", "b7c8r", "b7c8b", "d7c8q", "d7c8n", "d7c8r", "d7c8b"}},
        // The rook behind the queen on the same file is not listed.
        {"4k3/8/8/8/Q7/8/8/R3K3 w", "a8", {"a4a8"}},
        // Knights, diagonals (up-right, down-right, down-left, up-left), straight lines,
        // the king last; a knight or king on a line stops it.
        {"5R2/k7/8/7Q/8/8/6K1/3BN3 w", "f3", {"e1f3", "h5f3", "d1f3", "f8f3", "g2f3"}},
        {"4k3/8/8/8/2N5/1B6/3N1R2/3K4 w", "e4", {"d2e4"}},
        {"4k3/8/8/8/2N5/1B6/3N1R2/3K4 w", "d4", {}},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TMove moves[32];
        uint8_t n = GenerateWhiteMovesOntoSquare(b, moves, Sq(c.target));
        EXPECT_EQ(MoveTexts(moves, n), c.expected) << c.fen << " " << c.target;
    }
}

TEST(MovesOntoSquare, EnPassantNeedsAWhitePawnAndTheDoubleStep) {
    TMove moves[32];
    // Black d7-d5 with white pawns on c5 and e5: behind the pawn, left first.
    TChessboard& both = After("4k3/3p4/8/2P1P3/8/8/8/4K3 b", "d7d5");
    EXPECT_EQ(MoveTexts(moves, GenerateWhiteMovesOntoSquare(both, moves, Sq("d5"))), Texts({"c5d6", "e5d6"}));
    EXPECT_EQ(MoveTexts(moves, GenerateWhiteMovesOntoSquareCached(both, moves, Sq("d5"))), Texts({"c5d6", "e5d6"}));
    // No white pawn on the board: nothing.
    TChessboard& none = After("4k3/3p4/8/8/8/8/8/4K3 b", "d7d5");
    EXPECT_EQ(GenerateWhiteMovesOntoSquare(none, moves, Sq("d5")), 0);
    // A single step does not allow it.
    TChessboard& single = After("4k3/8/3p4/2P1P3/8/8/8/4K3 b", "d6d5");
    EXPECT_EQ(MoveTexts(moves, GenerateWhiteMovesOntoSquare(single, moves, Sq("d5"))), Texts({}));
}

TEST(MovesOntoSquare, CachedGeneratorSeesOnlyTheCachedPieces) {
    // A third white knight (as after a promotion) attacks d4: the scan sees all three, the
    // cache the two it holds.
    TChessboard b = Fen("4k3/8/8/8/8/1N6/2N5/4K3 w");
    ASSERT_TRUE(b.pieceCacheValid);
    PutPieceOnSquare(b, Sq("e6"), WHITE_KNIGHT);
    b.pieceCacheValid = 1;
    TMove moves[32];
    EXPECT_EQ(GenerateWhiteMovesOntoSquare(b, moves, Sq("d4")), 3);
    EXPECT_EQ(GenerateWhiteMovesOntoSquareCached(b, moves, Sq("d4")), 2);
    // Queen, rooks, bishops in the cached order (the scan goes diagonals first).
    TChessboard q = Fen("5R2/k7/8/7Q/8/8/6K1/3BN3 w");
    EXPECT_EQ(MoveTexts(moves, GenerateWhiteMovesOntoSquareCached(q, moves, Sq("f3"))),
              Texts({"e1f3", "h5f3", "f8f3", "d1f3", "g2f3"}));
}

TEST(MovesOntoSquare, CapturesGeneratorTable) {
    const TListCase cases[] = {
        // In check from b4: only the king may take the undefended knight ...
        {"7k/8/8/8/1b2R3/8/4n3/4K3 w", "e2", {"e1e2"}},
        // ... and nothing when a black pawn defends it, though the rook attacks e2.
        {"7k/8/8/8/1b2R3/5p2/4n3/4K3 w", "e2", {}},
        // One knight-kind move for a pawn taking on the 8th rank.
        {"4k2r/6P1/8/8/8/8/8/K7 w", "h8", {"g7h8n"}},
        // The checker itself may be taken by every unpinned piece.
        {"4k3/8/8/8/8/8/3r4/R3K3 w", "d2", {"e1d2"}},
        {"4k3/8/8/8/8/4p3/3r4/R3K3 w", "d2", {}},
        // A pinned piece does not take off its pin line.
        {"4k3/4r3/8/8/8/8/3nR3/4K3 w", "d2", {"e1d2"}},
        // Not in check, the king still takes only onto an uncovered square.
        {"4k3/8/8/8/8/5p2/4n3/4K3 w", "e2", {}},
    };
    for (const auto& c : cases) {
        TChessboard b = Fen(c.fen);
        TChessboard before = b;
        TMove moves[32];
        uint8_t n = GenerateWhiteCapturesOntoSquare(b, Sq(c.target), moves);
        EXPECT_EQ(MoveTexts(moves, n), c.expected) << c.fen << " " << c.target;
        EXPECT_TRUE(SameRecord(b, before)) << c.fen;
    }
}

// On random positions with White to move, for every black man but the king: the captures
// generator gives exactly White's legal captures of it (en passant aside, a promotion once),
// the scanning generator lists every legal capture, and the cached one agrees with the scan
// while the cache holds every officer.
TEST(MovesOntoSquare, AgreeWithLegalMovesOnCorpus) {
    int checked = 0;
    for (TChessboard* p : Corpus().m_vPositions) {
        TChessboard& b = *p;
        if (!corpus::IsWhiteToMove(b)) continue;
        const std::vector<TMove> legal = corpus::LegalMoves(b, false);
        const bool cacheComplete = b.pieceCacheValid && b.whiteQueens <= 1 && b.whiteRooks <= 2 &&
                                   b.whiteBishops <= 2 && b.whiteKnights <= 2;
        for (int t = 0; t < 64; ++t) {
            const uint8_t code = b.squares[t];
            if (!(code & COLOR_BLACK) || code == BLACK_KING) continue;
            std::vector<std::string> want;
            for (TMove m : legal) {
                if (m.to != t) continue;
                const uint8_t kind = m.kind & MOVE_KIND_MASK;
                if (kind && kind != KIND_KNIGHT) continue;
                want.push_back(MoveText(m));
            }
            std::sort(want.begin(), want.end());
            TMove moves[32];
            std::vector<std::string> got = MoveTexts(moves, GenerateWhiteCapturesOntoSquare(b, uint8_t(t), moves));
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, want) << corpus::PeerFen(b) << " target " << SquareText(uint8_t(t));

            const uint8_t n = GenerateWhiteMovesOntoSquare(b, moves, uint8_t(t));
            std::vector<TMove> scan(moves, moves + n);
            for (TMove m : legal)
                if (m.to == t) { EXPECT_TRUE(Contains(scan, m)) << corpus::PeerFen(b) << " " << MoveText(m); }
            if (cacheComplete) {
                const uint8_t nc = GenerateWhiteMovesOntoSquareCached(b, moves, uint8_t(t));
                std::vector<std::string> a = MoveTexts(moves, nc), s = MoveTexts(scan.data(), n);
                std::sort(a.begin(), a.end());
                std::sort(s.begin(), s.end());
                EXPECT_EQ(a, s) << corpus::PeerFen(b) << " target " << SquareText(uint8_t(t));
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 1000);
}

TEST(ForcedMateBuilders, PromotionTable) {
    const TListCase cases[] = {
        // Advance first, then the capture towards the a-file.
        {"r3k3/1P6/8/8/8/8/8/4K3 w", "", {"b7b8q", "b7a8q"}},
        // A black queen with fewer than three moves covering b8 and c8 drops those promotions.
        {"q1n1k3/rP6/8/8/8/8/8/4K3 w", "", {"b7a8q"}},
        {"q3k3/1P6/8/8/8/8/8/4K3 w", "", {"b7b8q", "b7a8q"}},
        // Pinned along the 7th rank: no advance.
        {"8/r3P1K1/8/7k/8/8/8/8 w", "", {}},
        // Double check: nothing.
        {"4k3/1P6/8/8/8/5n2/8/r3K3 w", "", {}},
        // In check along the 8th rank: only a promotion between king and checker answers it.
        {"r6K/4P3/8/8/8/8/8/k7 w", "", {"e7e8q"}},
        {"7K/4P3/8/8/8/8/8/k6r w", "", {}},
    };
    for (const auto& c : cases) {
        TPositionWithContext b(Fen(c.fen));
        TChessboard before = *b;
        TMove moves[MOVE_LIST_CAPACITY];
        uint8_t n = AddWhitePromotionMoves(*b, 0, moves);
        EXPECT_EQ(MoveTexts(moves, n), c.expected) << c.fen;
        EXPECT_EQ(AddWhitePromotionMoves(*b, n, moves), n) << "appended twice: " << c.fen;
        EXPECT_TRUE(SameRecord(*b, before)) << c.fen;
    }
}

TEST(ForcedMateBuilders, SixthRankBatteryAndEvasionTables) {
    struct TCase {
        const char* fen;
        uint8_t (*builder)(TChessboard&, uint8_t, TMove*);
        std::vector<std::string> expected;
    };
    const TCase cases[] = {
        // e6-e7 prepares e8=Q+ along the open 8th rank.
        {"7k/8/4P3/8/8/8/8/K7 w", AddWhitePawnMovesFromSixthRank, {"e6e7"}},
        // e7 is covered by the rook once the pawn has left e6.
        {"7k/8/4P3/8/8/8/4r3/K7 w", AddWhitePawnMovesFromSixthRank, {}},
        // The promotion square would not see the king through the bishop on f8.
        {"5b1k/8/4P3/8/8/8/8/K7 w", AddWhitePawnMovesFromSixthRank, {}},
        // The rear rook of the a1-d1 battery can be taken: it steps back along the rank.
        {"r7/8/8/8/4K3/8/8/R2N3k w", AddBatteryRearPieceMoves, {"a1c1", "a1b1"}},
        {"8/8/8/8/4K3/8/8/R2N3k w", AddBatteryRearPieceMoves, {}},
        // Evasions: the bishop's interposition gives check.
        {"1k2r3/6B1/8/8/8/8/8/4K3 w", AddCheckingOrThreateningWhiteEvasions, {"g7e5"}},
        // Every king step keeps c7-c8=Q+ safe behind a black pass ...
        {"k7/2P5/8/4r3/8/8/8/4K3 w", AddCheckingOrThreateningWhiteEvasions, {"e1d1", "e1f1", "e1d2", "e1f2"}},
        // ... unless a bishop covers c8.
        {"7k/2P5/b7/4r3/8/8/8/4K3 w", AddCheckingOrThreateningWhiteEvasions, {}},
    };
    for (const auto& c : cases) {
        TPositionWithContext b(Fen(c.fen));
        TChessboard before = *b;
        TMove moves[MOVE_LIST_CAPACITY];
        uint8_t n = c.builder(*b, 0, moves);
        std::vector<std::string> got = MoveTexts(moves, n), want = c.expected;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.fen;
        EXPECT_EQ(c.builder(*b, n, moves), n) << "appended twice: " << c.fen;
        EXPECT_TRUE(SameRecord(*b, before)) << c.fen;
    }
}

// Every builder's list is a set of legal moves with its property: queen promotions; pawn
// steps to the 7th rank onto a square no black piece can take at once; evasions that check
// or leave a checking promotion; rear-piece moves along a line through the black king.
TEST(ForcedMateBuilders, ListsAreLegalWithTheirPropertyOnCorpus) {
    TPositionWithContext holder;
    int built = 0;
    for (TChessboard* p : Corpus().m_vPositions) {
        if (!corpus::IsWhiteToMove(*p)) continue;
        TChessboard& b = holder.Load(*p);
        const TChessboard before = b;
        const std::vector<TMove> legal = corpus::LegalMoves(b, false);
        TMove moves[MOVE_LIST_CAPACITY];
        uint8_t n = AddWhitePromotionMoves(b, 0, moves);
        n = AddWhitePawnMovesFromSixthRank(b, n, moves);
        if (IsWhiteInCheck(b)) n = AddCheckingOrThreateningWhiteEvasions(b, n, moves);
        n = AddBatteryRearPieceMoves(b, n, moves);
        ASSERT_TRUE(SameRecord(b, before)) << corpus::PeerFen(b);
        for (int i = 0; i < n; ++i) {
            const TMove m = moves[i];
            EXPECT_TRUE(Contains(legal, m)) << corpus::PeerFen(b) << " " << MoveText(m);
            for (int j = 0; j < i; ++j) EXPECT_FALSE(moves[j] == m) << corpus::PeerFen(b) << " twice " << MoveText(m);
            const uint8_t piece = b.squares[m.from];
            if ((m.kind & MOVE_KIND_MASK) != 0) {
                EXPECT_EQ(m.kind & MOVE_KIND_MASK, KIND_QUEEN);
            } else if (piece == WHITE_PAWN) {
                EXPECT_EQ(RankOf(m.from), 5) << corpus::PeerFen(b) << " " << MoveText(m);
                if (!IsWhiteInCheck(b)) {
                    TChessboard child;
                    corpus::PlayMoveOnCopy(b, m, child);
                    uint8_t entry;
                    EXPECT_FALSE(FindUnpinnedBlackNonKingAttackerOfSquare(child, int8_t(FileOf(m.to)),
                                                                          int8_t(RankOf(m.to)), &entry))
                        << corpus::PeerFen(b) << " " << MoveText(m);
                }
            } else if (IsWhiteInCheck(b)) {
                // An evasion: it checks, or a pawn stands on the 7th rank for the threat.
                TChessboard child;
                corpus::PlayMoveOnCopy(b, m, child);
                bool pawnOnSeventh = false;
                for (int s = 48; s < 56; ++s) pawnOnSeventh |= child.squares[s] == WHITE_PAWN;
                EXPECT_TRUE(child.blackKingChecker != NO_SQUARE || pawnOnSeventh)
                    << corpus::PeerFen(b) << " " << MoveText(m);
            } else {
                const int df = b.blackKingFile - FileOf(m.from), dr = b.blackKingRank - RankOf(m.from);
                EXPECT_TRUE(df == 0 || dr == 0 || AbsOf(df) == AbsOf(dr)) << corpus::PeerFen(b) << " " << MoveText(m);
            }
        }
        built += n;
    }
    EXPECT_GT(built, 0);
}

// Move lists of the search hold MOVE_LIST_CAPACITY moves; no legal position has that many
// moves: the corpus and the position with the most moves known (218).
TEST(MoveListCapacity, NoLegalPositionReachesTheBound) {
    size_t most = 0;
    for (TChessboard* p : Corpus().m_vPositions) most = std::max(most, corpus::LegalMoves(*p, false).size());
    TChessboard record = Fen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w");
    const size_t recordCount = corpus::LegalMoves(record, false).size();
    EXPECT_EQ(recordCount, 218u);
    EXPECT_LT(std::max(most, recordCount), size_t(MOVE_LIST_CAPACITY));
}
