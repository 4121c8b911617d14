#include "search/sea_snake_builders.h"

#include "core/chessboard.h"
#include "parallel/search_context.h"

// Minimal form: the sea-snake manoeuvre search is not built yet; every builder reports that
// it found no manoeuvre (turn-back square -1), so no entry is stored through it.
void BuildSeaSnakeWalkTable(TChessboard& position, std::uint8_t, std::int8_t*,
                            std::map<std::uint8_t, std::array<std::uint8_t, 24>>&)
{
    if (position.context != nullptr) {
        position.context->m_SeaSnake.m_chTurnBack = -1;
    }
}
