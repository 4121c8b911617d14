#include "core/mirror_board.h"

#include <cstdint>
#include <cstring>

#include "core/chessboard.h"

void MirrorBoardSwapColours(TChessboard& position)
{
    uint8_t squares[64];
    for (int rank = 0; rank < 8; ++rank) {
        for (int file = 0; file < 8; ++file) {
            const uint8_t code = position.squares[MakeSquare(file, 7 - rank)];
            squares[MakeSquare(file, rank)] = code == 0 ? 0 : static_cast<uint8_t>((code & 0x7F) + 0x40);
        }
    }
    std::memcpy(position.squares, squares, 64);
}
