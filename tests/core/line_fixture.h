#pragma once
// A line of positions for make-move tests: a root set up from a FEN with its own search
// context, and moves made on the ply slots one after another.
#include <gtest/gtest.h>

#include <string>

#include "board_builder.h"
#include "core/chessboard.h"
#include "core/make_move.h"
#include "parallel/search_context.h"

class TLine {
public:
    TChessboard root{true};
    TChessboard* current = &root;

    // plies: odd for White to move.
    TLine(const std::string& placement, uint16_t plies) {
        EXPECT_TRUE(root.SetFromFEN(placement, nullptr, nullptr)) << placement;
        root.pliesLeft = plies;
        root.rootPlies = plies;
    }
    ~TLine() { FreeSearchContext(&root); }
    TLine(const TLine&) = delete;
    TLine& operator=(const TLine&) = delete;

    // "e2e4", "e7e8q": the move for the side to move at the current position.
    static TMove Parse(const std::string& text) {
        TMove m{Sq(text.substr(0, 2).c_str()), Sq(text.substr(2, 2).c_str()), 0, 0};
        if (text.size() > 4) {
            switch (text[4]) {
                case 'q': m.kind = KIND_QUEEN; break;
                case 'r': m.kind = KIND_ROOK; break;
                case 'b': m.kind = KIND_BISHOP; break;
                case 'n': m.kind = KIND_KNIGHT; break;
                default: break;
            }
        }
        return m;
    }

    // A copy of the current position in its next slot, linked to it.
    TChessboard* Next() { return CopyToNextPlySlot(*current); }

    // Plays the moves with the outside-search routines; false at the first refusal.
    bool Play(std::initializer_list<const char*> moves) {
        for (const char* text : moves) {
            TChessboard* next = Next();
            TMove m = Parse(text);
            uint8_t r = current->IsWhiteToMove() ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m, false);
            if (r == MOVE_REFUSED) return false;
            current = next;
        }
        return true;
    }

    // The result of one routine on a fresh copy of the current position; *ppChild
    // receives the copy.
    template <class FMake>
    uint8_t Try(const char* text, FMake make, TChessboard** ppChild = nullptr) {
        TChessboard* next = Next();
        TMove m = Parse(text);
        uint8_t r = make(*next, m);
        if (ppChild) *ppChild = next;
        return r;
    }
};

inline uint8_t SearchWhite(TChessboard& b, TMove& m) { return MakeWhiteMove(b, m); }
inline uint8_t PlayWhite(TChessboard& b, TMove& m) { return PlayWhiteMove(b, m); }
inline uint8_t MateTestWhite(TChessboard& b, TMove& m) { return MakeWhiteMoveForMateTest(b, m); }
inline uint8_t LeanWhite(TChessboard& b, TMove& m) { return PlayWhiteMoveLean(b, m); }
inline uint8_t SearchBlack(TChessboard& b, TMove& m) { return MakeBlackMove(b, m, false); }
inline uint8_t SearchBlackKnownLegal(TChessboard& b, TMove& m) { return MakeBlackMove(b, m, true); }
inline uint8_t PlayBlack(TChessboard& b, TMove& m) { return PlayBlackMove(b, m, false); }
inline uint8_t PlayBlackKnownLegal(TChessboard& b, TMove& m) { return PlayBlackMove(b, m, true); }
inline uint8_t VariantBlack(TChessboard& b, TMove& m) { return PlayVariantBlackMove(b, m, false); }
