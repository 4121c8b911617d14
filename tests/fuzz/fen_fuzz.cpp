// Fuzzing of the FEN reader and of the placement and identifier texts: any input must give
// a position, false or a clean exception, never an access outside the data.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/chess_exception.h"
#include "core/chessboard_id.h"
#include "core/fen.h"
#include "parallel/search_context.h"

namespace {

TChessboard& Board() {
    // One record with its context for the whole run, like the board of the user interface.
    static TChessboard* pBoard = new TChessboard(true);
    return *pBoard;
}

void CheckDerivedFields(const TChessboard& b) {
    int pawns = 0;
    for (uint8_t code : b.squares)
        if (code == WHITE_PAWN) ++pawns;
    if (pawns != b.whitePawns) __builtin_trap();
    if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker > MANY_CHECKERS) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    TChessboard& board = Board();
    board.parent = nullptr;
    try {
        bool castling = false, enPassant = false;
        if (board.SetFromFEN(text, &castling, &enPassant)) {
            CheckDerivedFields(board);
            board.pliesLeft = uint16_t(size);
            board.rootPlies = uint16_t(size * 7);
            std::string fen = board.GetFEN(false);
            if (fen.size() >= FEN_BUFFER_SIZE) __builtin_trap();
            // What the writer writes, the reader reads back to the same squares.
            TChessboard again;
            uint8_t before[64];
            std::memcpy(before, board.squares, 64);
            if (!again.SetFromFEN(fen, nullptr, nullptr) || std::memcmp(again.squares, before, 64) != 0)
                __builtin_trap();
            TChessboardId id;
            id.FromBoard(board.squares);
            TChessboard fromId;
            if (!fromId.SetSquaresFromIdText(id.ToAlphanum6()) || std::memcmp(fromId.squares, before, 64) != 0)
                __builtin_trap();
        }
    } catch (const ChessException&) {
    }

    (void)IsValidFEN(text);
    (void)board.CountPlacementDifferences(text, true);
    int lost = 0;
    (void)ShiftPlacementUp(text, &lost);
    (void)ShiftPlacementDown(text, &lost);
    (void)ShiftPlacementRight(text, &lost);
    (void)ShiftPlacementLeft(text, &lost);
    uint8_t squares[8];
    for (size_t i = 0; i < text.size();) {
        size_t next = ExpandFenRank(text, i, squares);
        if (next <= i) __builtin_trap();
        i = next;
    }
    std::wstring wide(text.begin(), text.end());
    (void)LooksLikeFenPlacement(wide);
    TChessboard scratch;
    (void)scratch.SetSquaresFromIdText(text);
    return 0;
}
