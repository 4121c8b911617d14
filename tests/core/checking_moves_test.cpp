// White's checking moves against every legal move that gives check, on random placements
// and along random lines (castling and en passant with their parents), and edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/checking_moves.h"
#include "core/movegen.h"
#include "core/position_test_util.h"
#include "core/random_mate_positions.h"
#include "parallel/position_with_context.h"
#include "parallel/search_context.h"

namespace {

// Legal White moves, and those of them that give check.
void CollectLegalMoves(TChessboard& b, std::set<std::string>* pAll, std::set<std::string>* pChecking) {
    TMove moves[256];
    for (int sq = 0; sq < 64; ++sq) {
        if (!(b.squares[sq] & COLOR_WHITE)) continue;
        uint8_t n = GenerateWhitePieceMoves(b, uint8_t(sq), moves);
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* child = CopyToNextPlySlot(b);
            TMove m = moves[i];
            if (PlayWhiteMove(*child, m) == MOVE_REFUSED) continue;
            if (pAll) pAll->insert(MoveText(m));
            if (pChecking && child->blackKingChecker != NO_SQUARE) pChecking->insert(MoveText(m));
        }
    }
}

void ExpectExactlyTheCheckingMoves(TChessboard& b) {
    std::set<std::string> all, checking;
    CollectLegalMoves(b, &all, &checking);
    TMove moves[256];
    uint8_t n = GenerateWhiteCheckingMoves(b, moves);
    std::set<std::string> generated;
    for (uint8_t i = 0; i < n; ++i) {
        std::string text = MoveText(moves[i]);
        EXPECT_TRUE(generated.insert(text).second) << "listed twice: " << text << " in " << b.GetFEN(false);
        if (all.count(text)) { EXPECT_TRUE(checking.count(text)) << "no check: " << text << " in " << b.GetFEN(false); }
    }
    for (const std::string& text : checking)
        EXPECT_TRUE(generated.count(text)) << "missing: " << text << " in " << b.GetFEN(false);
}

TEST(CheckingMoves, EveryLegalCheckOnRandomPlacements) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    CRandomPositions random(99, false);
    for (int compared = 0; compared < 6000;) {
        if (!random.Draw(root) || root.whiteKingChecker != NO_SQUARE) continue;
        ExpectExactlyTheCheckingMoves(root);
        ++compared;
        if (HasFailure()) break;
    }
}

TEST(CheckingMoves, EveryLegalCheckAlongRandomLines) {
    static const char* const kStarts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "r3k2r/8/8/8/8/8/8/R3K2R w",
    };
    std::mt19937 rng(11);
    for (int walk = 0; walk < 80 && !HasFailure(); ++walk) {
        TPositionWithContext line(kStarts[walk % 5], 201);
        for (int ply = 0; ply < 40; ++ply) {
            TChessboard& b = *line.current;
            bool white = b.IsWhiteToMove();
            if (white && b.whiteKingChecker == NO_SQUARE) ExpectExactlyTheCheckingMoves(b);
            std::vector<TMove> moves;
            TMove buffer[256];
            for (int sq = 0; sq < 64; ++sq) {
                if (!(b.squares[sq] & (white ? COLOR_WHITE : COLOR_BLACK))) continue;
                uint8_t n = white ? GenerateWhitePieceMoves(b, uint8_t(sq), buffer)
                                  : GenerateBlackPieceMoves(b, uint8_t(sq), buffer);
                for (uint8_t i = 0; i < n; ++i) {
                    TChessboard* c = CopyToNextPlySlot(b);
                    TMove m = buffer[i];
                    if ((white ? PlayWhiteMove(*c, m) : PlayBlackMove(*c, m, false)) != MOVE_REFUSED) moves.push_back(m);
                }
            }
            if (moves.empty()) break;
            // Double steps now and then, so that en passant comes up.
            TMove m = moves[rng() % moves.size()];
            for (TMove candidate : moves)
                if ((b.squares[candidate.from] & KIND_MASK) == KIND_PAWN &&
                    std::abs(int(candidate.to) - int(candidate.from)) == 16 && rng() % 2 == 0)
                    m = candidate;
            TChessboard* next = CopyToNextPlySlot(b);
            ASSERT_NE(white ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m, false), MOVE_REFUSED);
            line.current = next;
        }
    }
}

TEST(CheckingMoves, EdgeCases) {
    struct TCase {
        const char* what;
        const char* fen;
        std::vector<std::string> expected;  // in order
    };
    const TCase cases[] = {
        {"castling checks along the f-file", "5k2/8/8/8/8/8/8/4K2R w", Texts({"e1g1", "h1h8", "h1f1"})},
        {"no castling check with the king on g8", "6k1/8/8/8/8/8/8/4K2R w", Texts({"h1h8", "h1g1"})},
        {"knight two files beside the king: the upper jump first", "8/8/8/2N1k3/8/8/8/K7 w",
         Texts({"c5d7", "c5d3"})},
        {"rook captures the only piece between", "8/8/8/R2n1k2/8/8/8/K7 w", Texts({"a5d5"})},
        {"nothing when two pieces stand between", "8/8/8/Rn1n1k2/8/8/8/K7 w", Texts({})},
        {"promotion checks along the last rank", "2k5/4P3/8/8/8/8/8/K7 w", Texts({"e7e8q", "e7e8r"})},
        {"promotion checks along a diagonal", "8/4P3/2k5/8/8/8/8/K7 w", Texts({"e7e8q", "e7e8b"})},
        {"knight promotion checks", "8/4P3/5k2/8/8/8/8/K7 w", Texts({"e7e8n"})},
        {"pawn on the king's file in front of a rook: captures, no push", "3k4/2n1n3/3P4/8/8/8/8/K2R4 w",
         Texts({"d6c7", "d6e7"})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPositionWithContext line(c.fen, 9);
        TMove moves[256];
        uint8_t n = GenerateWhiteCheckingMoves(*line.root, moves);
        EXPECT_EQ(MoveTexts(moves, n), c.expected);
    }
}

TEST(CheckingMoves, EnPassantOpeningTheRankIsListedOnce) {
    // A white queen behind the rook on the fifth rank: the capture is listed once.
    TPositionWithContext line("8/3p4/8/QR2P2k/8/8/8/K7 b", 10);
    ASSERT_TRUE(line.Play({"d7d5"}));
    TMove moves[256];
    uint8_t n = GenerateWhiteCheckingMoves(*line.current, moves);
    std::vector<std::string> texts = MoveTexts(moves, n);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "e5d6"), 1);
}

}  // namespace
