// Predicates of the heuristic set-up, heuristic pattern tests, root and sea-snake lookups,
// and the small move-list utilities: edge cases as tables.
#include <gtest/gtest.h>

#include "heuristics/heuristic_bits.h"
#include "problems/chess_problem.h"
#include "search/heuristic_patterns.h"
#include "search/heuristic_setup_predicates.h"
#include "core/mirror_board.h"
#include "search/move_list_utilities.h"
#include "search/predicates3_test_util.h"
#include "search/root_lookups.h"

using namespace predicates_test;
using namespace predicates3_test;

namespace {

struct TBoolCase {
    const char* fen;
    const char* square;
    bool expected;
};

}  // namespace

TEST(HeuristicSetupPredicates, CountsTable) {
    // Around a1 only three squares exist; the queen on c2 attacks all of them.
    EXPECT_EQ(CountWhiteAttackedSquaresAround(Fen("7K/8/8/8/8/8/2Q5/k7 w"), 0, 0), 3);
    EXPECT_EQ(CountWhiteAttackedSquaresAround(Fen("7K/8/8/8/8/8/8/k7 w"), 0, 0), 0);
    struct TCountCase {
        const char* fen;
        int expected;
    };
    const TCountCase pawns[] = {
        {"4k3/8/8/4N3/4P3/8/8/4K3 w", 1},  // a knight in front does not stop it
        {"4k3/8/8/3np3/4P3/8/8/4K3 w", 1},  // blocked by a pawn but can take the knight
        {"4k3/8/8/4p3/4P3/8/8/4K3 w", 0},   // blocked, nothing to take
        {"4k3/8/8/4P3/4P3/8/8/4K3 w", 1},   // its own pawn in front stops the lower one
        {"4k3/8/8/p7/P7/8/8/4K3 w", 0},     // the a-file pawn looks only to the right
    };
    for (const auto& c : pawns) EXPECT_EQ(CountMobileWhitePawns(Fen(c.fen)), c.expected) << c.fen;
}

TEST(HeuristicSetupPredicates, StuckPinTable) {
    const TBoolCase cases[] = {
        {"8/8/8/6k1/8/4n3/8/2B1K3 w", "c1", true},   // a knight cannot move along a diagonal
        {"8/8/8/6k1/8/4b3/8/2B1K3 w", "c1", false},  // a bishop can
        {"8/8/8/6k1/8/4q3/8/2B1K3 w", "c1", false},
        {"8/8/8/6k1/5n2/4n3/8/2B1K3 w", "c1", false},  // two men between
        {"8/8/8/R1b3k1/8/8/8/4K3 w", "a5", true},    // a bishop cannot move along a rank
        {"8/8/8/R1r3k1/8/8/8/4K3 w", "a5", false},   // a rook can
        {"8/8/8/Q1n3k1/8/8/8/4K3 w", "a5", true},    // the queen pins straight as well
        {"8/8/8/R1N3k1/8/8/8/4K3 w", "a5", false},   // a white man between is no pin
    };
    for (const auto& c : cases)
        EXPECT_EQ(DoesWhiteLinePiecePinStuckBlackPiece(Fen(c.fen), Sq(c.square)), c.expected) << c.fen;
}

TEST(HeuristicSetupPredicates, SweepingRookNeedsFourteenPlies) {
    struct TCase {
        const char* fen;
        uint16_t plies;
        bool expected;
    };
    const TCase cases[] = {
        {"4k3/4p3/8/8/8/8/4K3/R7 w", 15, true},
        {"4k3/4p3/8/8/8/8/4K3/R7 w", 13, false},  // a #7 never gets it
        {"4k3/8/8/8/8/8/4K3/R7 w", 15, false},    // no black pawns
        {"4k3/4p3/8/8/8/8/8/R3K3 w", 15, false},  // the king on the first rank
        {"4k3/4p3/8/8/3P4/8/4K3/R7 w", 15, false},  // a mobile white pawn
        // A second white line piece that pins nothing: two free pieces.
        {"4k3/4p3/8/8/8/8/4K3/R6B w", 15, false},
        // The bishop pins a knight for good; the rook is the only free piece.
        {"3B4/1p6/5n2/6k1/8/8/4K3/R7 w", 15, true},
        // A black knight and king with moves: two useful black pieces.
        {"4k3/4p3/8/8/8/1n6/4K3/R7 w", 15, false},
    };
    for (const auto& c : cases) {
        TChessboard start = Fen(c.fen);
        start.rootPlies = c.plies;
        TPositionWithContext b(start);
        TChessboard before = *b;
        EXPECT_EQ(IsSweepingWhiteRookApplicable(*b), c.expected) << c.fen << " plies " << c.plies;
        EXPECT_TRUE(SameRecord(*b, before)) << c.fen;
    }
}

TEST(HeuristicSetupPredicates, QueenAndBishopSwapEdgeHeuristic) {
    {
        TPositionWithContext b(Fen("7k/8/8/8/8/8/8/KQB5 w"));
        (*b).Heur = SH_KEEPKINGONTHEEDGE;
        EXPECT_TRUE(AssertSurroundedKingForQueenAndBishop(*b));
        EXPECT_EQ((*b).Heur, SH_ASSERTBLACKKINGSURROUNDED);
    }
    for (const char* fen : {"7k/8/8/8/8/8/8/KQBN4 w", "7k/8/8/8/8/8/8/KQ6 w", "7k/8/8/8/8/8/8/KQR5 w"}) {
        TPositionWithContext b(Fen(fen));
        (*b).Heur = SH_KEEPKINGONTHEEDGE;
        EXPECT_FALSE(AssertSurroundedKingForQueenAndBishop(*b)) << fen;
        EXPECT_EQ((*b).Heur, SH_KEEPKINGONTHEEDGE) << fen;
    }
    TPositionWithContext off(Fen("7k/8/8/8/8/8/8/KQB5 w"));
    EXPECT_FALSE(AssertSurroundedKingForQueenAndBishop(*off));  // the edge heuristic is not on
}

TEST(HeuristicPatterns, BlackRookAgainstMinorPiecesTable) {
    const TBoolCase cases[] = {
        {"8/8/8/8/2r1k3/8/8/N3K3 w", "", false},  // two files away on the king's rank: a fork
        {"8/8/8/8/1r2k3/8/8/N3K3 w", "", true},   // three files away
        {"8/8/8/8/1r2k3/8/8/4K3 w", "", true},
        {"8/8/8/8/2r1k3/8/8/4K3 w", "", true},    // no knight: no fork
        {"8/5r2/8/8/4k3/8/8/N3K3 w", "", false},  // one file, three ranks
        {"8/8/8/7r/4k3/8/8/N3K3 w", "", true},    // three files, one rank
        {"8/8/8/8/3rk3/8/8/4K3 w", "", false},    // next to the king
        {"8/8/6r1/8/4k3/8/8/4K3 w", "", false},   // on the king's diagonal
        {"8/8/8/8/1r2k3/8/8/1R2K3 w", "", false},  // attacked
        // Within two squares, a bishop behind the king on the white king's diagonal.
        {"8/8/5b2/8/3k1r2/8/1K6/8 w", "", false},
        {"8/8/5n2/8/3k1r2/8/1K6/8 w", "", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsBlackRookSecureAgainstMinorPieces(Fen(c.fen)), c.expected) << c.fen;
}

TEST(HeuristicPatterns, SquareNextToDLFUFigure) {
    TPositionWithContext b(Fen("4k3/8/8/8/3b2n1/8/8/3QK1q1 b"));
    TSearchDataBlock& data = (*b).context->m_SearchData;
    data.m_nDLFUCount = 3;
    data.m_aDLFUHomeSquares[0] = Sq("d4");
    data.m_aDLFUHomeSquares[1] = Sq("g4");
    data.m_aDLFUHomeSquares[2] = Sq("g1");
    const TBoolCase cases[] = {
        {"", "e4", false}, {"", "e5", true},  {"", "c3", true},  {"", "d5", false},  // bishop d4
        {"", "e3", true},  {"", "f2", true},  {"", "h6", true},  {"", "g5", false},  // knight g4
        {"", "g2", true},  {"", "h2", true},  {"", "f1", true},  {"", "g3", false},  // queen g1
        {"", "d4", false},  // a figure's own square
    };
    for (const auto& c : cases) EXPECT_EQ(IsSquareNextToDLFUFigure(*b, Sq(c.square)), c.expected) << c.square;
    data.m_nDLFUCount = 1;  // only the bishop is counted
    EXPECT_FALSE(IsSquareNextToDLFUFigure(*b, Sq("h2")));
}

TEST(HeuristicPatterns, AssertSurroundedTable) {
    const TBoolCase cases[] = {
        // Queen and bishop, the king in the centre with two free squares.
        {"8/8/3ppp2/4k3/3ppp2/8/8/KB5Q w", "", true},
        {"8/8/3ppp2/4k3/3ppp2/8/8/KN5Q w", "", true},
        // No minor piece beside the queen: not strong enough.
        {"8/8/3ppp2/4k3/3ppp2/8/8/K6Q w", "", false},
        // Three free squares.
        {"8/8/3ppp2/4k3/3pp3/8/8/KB5Q w", "", false},
        // Two heavy pieces and more material than Black.
        {"8/8/3ppp2/4k3/3ppp2/8/8/KR5Q w", "", false},
    };
    for (const auto& c : cases) {
        TPositionWithContext b(Fen(c.fen));
        TChessboard before = *b;
        EXPECT_EQ(ShouldAssertBlackKingSurrounded(*b), c.expected) << c.fen;
        EXPECT_TRUE(SameRecord(*b, before)) << c.fen;
    }
}

TEST(HeuristicPatterns, EdgeFirstDefencePatternB) {
    struct TCase {
        const char* grandparent;
        bool edgeFirst;
        bool expected;
    };
    const TCase cases[] = {
        // Kg7-h8, Ke6-f7: minor pieces on opposite colours, the black king without a flight.
        {"8/6k1/4K1B1/8/8/8/8/b7 b", true, true},
        {"8/6k1/4K1B1/8/8/8/8/b7 b", false, false},
        // The bishops on one colour.
        {"8/6k1/4K1B1/8/8/8/8/1b6 b", true, false},
        // A rook on the board.
        {"8/6k1/4K1B1/8/8/8/8/b6r b", true, false},
    };
    TPositionWithContext holder;
    for (const auto& c : cases) {
        TChessboard gp = Fen(c.grandparent);
        TChessboard parent, child;
        corpus::PlayMoveOnCopy(gp, MoveFrom("g7h8"), parent);
        corpus::PlayMoveOnCopy(parent, MoveFrom("e6f7"), child);
        TChessboard& b = holder.Load(child);
        b.context->m_SearchData.m_bEdgeFirst = c.edgeFirst;
        EXPECT_EQ(IsEdgeFirstDefencePattern(b), c.expected) << c.grandparent << " flag " << c.edgeFirst;
    }
}

TEST(RootLookups, RootMirrorAndSeaSnake) {
    TChessboard root = Fen("4k3/8/8/8/8/8/8/Rn2K3 w");
    EXPECT_EQ(&GetRootPosition(root), &root);
    TChessboard a, b;
    corpus::PlayMoveOnCopy(root, MoveFrom("a1a3"), a);
    corpus::PlayMoveOnCopy(a, MoveFrom("b1a3"), b);
    EXPECT_EQ(&GetRootPosition(b), &root);

    TChessProblem problem;
    root.problem = a.problem = b.problem = &problem;
    EXPECT_TRUE(IsSeaSnakeMove(b, TMove{12, 20, 0, 0}.AsUint32()));  // an empty set admits all
    problem.m_setSeaSnakeMoves.insert(TMove{Sq("e1"), Sq("e2"), 0, 0});
    EXPECT_TRUE(IsSeaSnakeMove(b, TMove{Sq("e1"), Sq("e2"), 0, 0x80}.AsUint32()));
    EXPECT_FALSE(IsSeaSnakeMove(b, TMove{Sq("e7"), Sq("e8"), KIND_QUEEN, 0}.AsUint32()));
    EXPECT_FALSE(IsSeaSnakeMove(b, TMove{Sq("e1"), Sq("e2"), KIND_QUEEN, 0}.AsUint32()));
    problem.m_setSeaSnakeMoves.clear();

    // The rook from a1 was taken on a3; the knight from b1 stands there now.
    problem.m_setSeaSnakeSquares = {Sq("a1"), Sq("b1"), Sq("e8")};
    uint8_t list[24] = {};
    ListSeaSnakeFigureSquares(b, list);
    ASSERT_EQ(list[23], 2);
    EXPECT_EQ(list[0], Sq("a3"));
    EXPECT_EQ(list[1], Sq("e8"));
    ListSeaSnakeFigureSquares(b, list);  // nothing twice
    EXPECT_EQ(list[23], 2);

    TChessboard m = Fen("4k3/2p5/8/8/8/8/8/R3K3 w");
    MirrorBoardSwapColours(m);
    EXPECT_EQ(m.squares[Sq("a8")], BLACK_ROOK);
    EXPECT_EQ(m.squares[Sq("c2")], WHITE_PAWN);
    EXPECT_EQ(m.squares[Sq("e8")], BLACK_KING);
    EXPECT_EQ(m.squares[Sq("e1")], WHITE_KING);
    TChessboard initial = Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w");
    TChessboard mirrored = initial;
    MirrorBoardSwapColours(mirrored);
    EXPECT_EQ(std::memcmp(mirrored.squares, initial.squares, 64), 0);
}

TEST(MoveListUtilities, KingMovesToDistanceTwoAndTrialRecord) {
    TChessboard b = Fen("8/8/8/8/8/6k1/8/4K2R w");
    TMove moves[MOVE_LIST_CAPACITY];
    EXPECT_EQ(MoveTexts(moves, AddWhiteKingMovesToDistanceTwo(b, moves, 0)), Texts({"e1e2", "e1f1", "e1g1"}));
    moves[0] = TMove{Sq("e1"), Sq("f1"), 0, 0};
    EXPECT_EQ(MoveTexts(moves, AddWhiteKingMovesToDistanceTwo(b, moves, 1)), Texts({"e1f1", "e1e2", "e1g1"}));

    // Pawn and king moves never stay; the rook on the file next to the black king reaches its
    // zone, the one far away does not; kept moves keep their order.
    TChessboard z = Fen("7k/8/8/8/8/8/P7/KR4R1 w");
    TMove moves4[4] = {{Sq("b1"), Sq("b8"), 0, 0}, {Sq("a2"), Sq("a3"), 0, 0}, {Sq("g1"), Sq("g5"), 0, 0},
                       {Sq("g1"), Sq("f1"), 0, 0}};
    EXPECT_EQ(MoveTexts(moves4, KeepWhiteMovesReachingBlackKingZone(z, moves4, 4)), Texts({"g1g5", "g1f1"}));
    TMove pawnsAndKing[3] = {{Sq("a2"), Sq("a3"), 0, 0}, {Sq("a2"), Sq("a4"), 0, 0}, {Sq("a1"), Sq("b2"), 0, 0}};
    EXPECT_EQ(KeepWhiteMovesReachingBlackKingZone(z, pawnsAndKing, 3), 0);

    TMoveTrialRecord record;
    std::memset(static_cast<void*>(&record), 0xAB, sizeof record);
    const TMove move{Sq("e2"), Sq("e4"), 0, 7};
    EXPECT_EQ(InitMoveTrialRecord(&record, move), &record);
    EXPECT_TRUE(record.m_Move == move);
    EXPECT_EQ(record.m_pAfter, nullptr);
    EXPECT_EQ(record.m_bSkipSafeCheckProbe + record.m_bMaterialLoss + record.m_bLossException, 0);
    EXPECT_EQ(record.m_aBounds[0], 32767);
    EXPECT_EQ(record.m_aBounds[1], 32767);
}
