// Properties of the attack tests, generators and filters over a corpus of positions.
#include <gtest/gtest.h>

#include <cstring>

#include "core/attacks.h"
#include "core/evasions.h"
#include "core/position_corpus.h"

namespace {

const corpus::TPositionCorpus& Corpus() {
    static corpus::TPositionCorpus c(8, 30, 1500, 20261217);
    return c;
}

}  // namespace

TEST(MoveGenerationCorpus, CorpusHasChecksCastlingAndEnPassant) {
    int checks = 0, doubleChecks = 0, castlings = 0, enPassants = 0, promotions = 0;
    for (TChessboard* b : Corpus().m_vPositions) {
        uint8_t checker = corpus::IsWhiteToMove(*b) ? b->whiteKingChecker : b->blackKingChecker;
        checks += checker != NO_SQUARE;
        doubleChecks += checker == MANY_CHECKERS;
        for (TMove m : corpus::LegalMoves(*b, false)) {
            uint8_t kind = b->squares[m.from] & KIND_MASK;
            castlings += kind == KIND_KING && std::abs(FileOf(m.to) - FileOf(m.from)) == 2;
            enPassants += kind == KIND_PAWN && FileOf(m.to) != FileOf(m.from) && b->squares[m.to] == 0;
            promotions += (m.kind & MOVE_KIND_MASK) != 0;
        }
    }
    EXPECT_GT(Corpus().m_vPositions.size(), 3000u);
    EXPECT_GT(checks, 300);
    EXPECT_GT(doubleChecks, 5);
    EXPECT_GT(castlings, 50);
    EXPECT_GT(enPassants, 5);
    EXPECT_GT(promotions, 50);
}

TEST(AttackTestCorpus, CachedAndScanningFormsAgree) {
    for (TChessboard* b : Corpus().m_vPositions) {
        for (int sq = 0; sq < 64; ++sq) {
            int8_t f = int8_t(FileOf(uint8_t(sq))), r = int8_t(RankOf(uint8_t(sq)));
            bool cached = IsSquareAttackedByWhite(*b, f, r);
            ASSERT_EQ(cached, IsSquareAttackedByWhiteScanningRays(*b, f, r)) << b->GetFEN(true) << " square " << sq;
            // The attacker collection of the set-up is an independent count.
            ASSERT_EQ(cached, CollectWhiteAttackersOfSquare(*b, f, r) != NO_SQUARE) << b->GetFEN(true) << " " << sq;
            ASSERT_EQ(IsSquareAttackedByBlack(*b, f, r), CollectBlackAttackersOfSquare(*b, f, r) != NO_SQUARE)
                << b->GetFEN(true) << " square " << sq;
        }
    }
}

TEST(MoveGenerationCorpus, EvasionsEqualFilteredPseudoLegalMoves) {
    int inCheck = 0;
    for (TChessboard* b : Corpus().m_vPositions) {
        bool white = corpus::IsWhiteToMove(*b);
        uint8_t checker = white ? b->whiteKingChecker : b->blackKingChecker;
        if (checker == NO_SQUARE) continue;
        ++inCheck;
        TChessboard before = *b;
        auto evasions = corpus::SortedTexts(corpus::LegalMoves(*b, true));
        auto all = corpus::SortedTexts(corpus::LegalMoves(*b, false));
        ASSERT_EQ(evasions, all) << corpus::PeerFen(*b);
        ASSERT_EQ(std::adjacent_find(evasions.begin(), evasions.end()), evasions.end()) << corpus::PeerFen(*b);
        if (!white) {
            ASSERT_EQ(CanBlackEscapeCheck(*b), all.empty() ? 0 : 1) << corpus::PeerFen(*b);
            ASSERT_EQ(std::memcmp(before.squares, b->squares, 64), 0) << "the escape test changed the board";
        }
    }
    EXPECT_GT(inCheck, 300);
}
