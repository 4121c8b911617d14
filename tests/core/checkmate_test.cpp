// The mate test of the rules, for both sides.
#include "core/checkmate.h"

#include <gtest/gtest.h>

#include <cstring>

#include "parallel/position_with_context.h"

TEST(Checkmate, EitherSideToMove)
{
    struct Case { const char* placement; uint16_t plies; bool mated; };
    const Case cases[] = {
        // White: the queen mates on b2; a rook that can take it is an escape.
        {"8/8/8/8/8/2k5/1q6/K7", 3, true},
        {"8/8/8/8/8/2k5/1q5R/K7", 3, false},
        // White: a back-rank mate, and the same with a bishop that blocks on d1.
        {"7k/8/8/8/8/8/PP6/K6r", 3, true},
        {"7k/8/8/8/8/5B2/PP6/K6r", 3, false},
        // White stalemated: no mate.
        {"8/8/8/8/8/1qk5/8/K7", 3, false},
        // Black: the queen supported by the king; a rook that can take it is an escape.
        {"7k/6Q1/5K2/8/8/8/8/8", 2, true},
        {"6rk/6Q1/5K2/8/8/8/8/8", 2, false},
        // Black: not in check; a back-rank mate; the same with a bishop that blocks on f8.
        {"6k1/5ppp/8/8/8/8/8/K3R3", 2, false},
        {"4R1k1/5ppp/8/8/8/8/8/K7", 2, true},
        {"4R1k1/5ppp/8/8/1b6/8/8/K7", 2, false},
    };
    for (const Case& c : cases) {
        TPositionWithContext position(c.placement, c.plies);
        const TChessboard before = *position;
        EXPECT_EQ(IsCheckmate(*position), c.mated) << c.placement;
        EXPECT_EQ(std::memcmp(&before, position.root, sizeof before), 0) << c.placement;
    }
}
