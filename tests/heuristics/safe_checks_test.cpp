// Checks that Black cannot answer by taking the checking piece.
#include "heuristics/safe_checks.h"

#include <gtest/gtest.h>

#include "core/chessboard.h"
#include "parallel/position_with_context.h"

TEST(SafeChecks, ACheckIsSafeWhenBlackCannotTakeThePieceThatMoved)
{
    const struct {
        const char* szFen;
        uint8_t chSquare;
        bool bSafe;
    } cases[] = {
        // The knight's check from f7 is safe; the one from g6 is taken by the pawn.
        {"7k/7p/8/4N3/8/8/8/2K5 w - - 0 1", 36, true},
        // The rook on f8 takes on f7 as well.
        {"5r1k/7p/8/4N3/8/8/8/2K5 w - - 0 1", 36, false},
        // Every knight move gives a discovered check from h1; the bishop reaches every
        // square the knight goes to but may not take while the rook checks.
        {"7k/8/8/4b2N/8/8/8/2K4R w - - 0 1", 39, true},
        // No check at all.
        {"7k/8/8/8/8/8/8/N1K5 w - - 0 1", 0, false},
    };
    for (const auto& c : cases) {
        TPositionWithContext positionOwner;
        TChessboard& position = *positionOwner;
        ASSERT_TRUE(position.SetFromFEN(c.szFen, nullptr, nullptr)) << c.szFen;
        position.pliesLeft = position.rootPlies = 3;
        position.InitFromSquares(true);
        EXPECT_EQ(HasSafeCheckingMoveForWhitePiece(position, c.chSquare, 0), c.bSafe) << c.szFen;
    }
}
