// Fuzzing of the move-text parsers: any text must give a move or a clean exception, never
// an access outside the data, and a move read from long notation writes back as text that
// reads to the same move.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/move_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool white : {true, false}) {
        TMove move{};
        try {
            TextToMove(move, text, white);
        } catch (const ChessException&) {
            continue;
        } catch (const std::string&) {
            continue;
        }
        if (move.from > 63 || move.to > 63) __builtin_trap();
        char buffer[8];
        MoveToText(move, buffer, WHITE_KNIGHT, false);
        if (std::strlen(buffer) > 6) __builtin_trap();
        if ((move.kind & MOVE_KIND_MASK) == KIND_PAWN) continue;  // written as a blank
        MoveToTextOnBoard(move, buffer, nullptr);
        TMove again{};
        TextToMove(again, buffer, white);
        if (!(again == move)) __builtin_trap();
    }
    return 0;
}
