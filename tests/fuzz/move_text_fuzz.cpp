// Fuzzing of the move-text parsers: any text must give a move or a clean exception, never
// an access outside the data, and a move read from long notation writes back as text that
// reads to the same move.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/move_checks.h"
#include "core/move_text.h"
#include "core/short_notation.h"
#include "parallel/search_context.h"
#include "problems/shown_board.h"

namespace {

// Positions with their own search contexts, White and Black to move, with castling, en
// passant and promotions in reach.
TChessboard* Position(int i) {
    static TChessboard* positions[3] = {};
    static const char* const fens[3] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    if (!positions[i]) {
        positions[i] = new TChessboard(true);
        positions[i]->SetFromFEN(fens[i], nullptr, nullptr);
        positions[i]->pliesLeft = positions[i]->rootPlies = i == 1 ? 200 : 201;
    }
    return positions[i];
}

void CheckPosition(const TChessboard* p) {
    if (p && !p->IsRecordSane()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool white : {true, false}) {
        TMove move{};
        try {
            TextToMove(move, text, white);
        } catch (const ChessException&) {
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
    for (int i = 0; i < 3; ++i) {
        TChessboard* p = Position(i);
        try {
            std::optional<std::string> longText = p->ShortToLongNotation(text);
            if (longText && longText->size() > 7) __builtin_trap();
        } catch (const ChessException&) {
        }
        CheckPosition(MakeMove(p, text, nullptr));
        CheckPosition(PlayMoveSequence(p, text));
        try {
            TMove m = p->ParseMoveText(text);
            if (m.from > 63 || m.to > 63) __builtin_trap();
        } catch (const ChessException&) {
        }
        (void)CountLetters(text);
    }
    return 0;
}
