#pragma once
// A position with a search context of its own, for every test that needs one: blank, a
// copy of another position or set up from a FEN, or the root of a fresh problem; moves
// can be played on its ply slots one after another. The context (and the problem) are
// freed with the object, so a test that stops at a failed assertion leaks nothing.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "core/board_builder.h"
#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/move.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"

// "e2e4", "e7e8q": a move in long notation; the fifth letter names the promotion piece.
inline TMove ParseLongMove(const std::string& text) {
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

// The problem a position is the root of: its length in moves, its solve mode and the
// plies of the root (0: those of the length, White to move).
struct TProblemRoot {
    int m_nMoves;
    uint8_t m_chSolveMode;
    uint16_t m_nPlies = 0;
};

class TPositionWithContext {
public:
    // The position; for a problem, the problem's root.
    TChessboard* root = nullptr;
    // The last position of the line played so far (the root before any move).
    TChessboard* current = nullptr;

    // A blank position.
    TPositionWithContext() : m_pOwnBoard(new TChessboard()) {
        root = current = m_pOwnBoard.get();
        root->context = new TSearchContext(root);
        root->context->m_SearchData.m_pOwnerPos = root;
    }
    // A copy of b, its parent link included.
    explicit TPositionWithContext(const TChessboard& b) : TPositionWithContext() { Load(b); }
    // A position from a FEN (the placement alone or a whole FEN); plies: odd for White to
    // move.
    TPositionWithContext(const std::string& fen, uint16_t plies) : TPositionWithContext() {
        EXPECT_TRUE(root->SetFromFEN(fen, nullptr, nullptr)) << fen;
        SetPlies(plies);
    }
    // The root of a fresh problem set up from a FEN; the problem owns the root and its
    // context.
    TPositionWithContext(const std::string& fen, TProblemRoot problemRoot) : m_pProblem(new TChessProblem()) {
        root = current = m_pProblem->m_pRootBoard;
        TSearchContext* context = root->context;
        bool castling = false, enPassant = false;
        root->SetFromFEN(fen, &castling, &enPassant);
        root->problem = m_pProblem.get();
        root->context = context;
        root->parent = nullptr;
        context->m_SearchData.m_pRootPos = root;
        context->m_SearchData.m_pOwnerPos = root;
        m_pProblem->SetMateMoves(problemRoot.m_nMoves);
        SetPlies(problemRoot.m_nPlies ? problemRoot.m_nPlies : uint16_t(2 * problemRoot.m_nMoves - 1));
        m_pProblem->m_chSolveMode = problemRoot.m_chSolveMode;
    }
    // Moves keep the position where it is (it lives on the heap), so a set-up helper can
    // return one.
    TPositionWithContext(TPositionWithContext&&) = default;
    TPositionWithContext& operator=(TPositionWithContext&&) = default;
    TPositionWithContext(const TPositionWithContext&) = delete;
    TPositionWithContext& operator=(const TPositionWithContext&) = delete;

    TChessboard& operator*() const { return *root; }
    TChessboard* operator->() const { return root; }
    // The problem of a problem's root.
    TChessProblem& Problem() const { return *m_pProblem; }

    void SetPlies(uint16_t plies) { root->pliesLeft = root->rootPlies = plies; }

    // Makes the position a copy of b (its parent link included), keeping its own context,
    // whose root it stays; the line starts afresh.
    TChessboard& Load(const TChessboard& b) {
        TSearchContext* context = root->context;
        *root = b;
        root->context = context;
        context->m_SearchData.m_pRootPos = root;
        current = root;
        return *root;
    }

    // A copy of the current position in its next slot, linked to it.
    TChessboard* Next() { return CopyToNextPlySlot(*current); }

    // Plays the moves from the current position with the outside-search routines; false at
    // the first refusal.
    bool Play(std::initializer_list<const char*> moves) {
        for (const char* text : moves) {
            TChessboard* next = Next();
            TMove m = ParseLongMove(text);
            uint8_t r = current->IsWhiteToMove() ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m, false);
            if (r == MOVE_REFUSED) return false;
            current = next;
        }
        return true;
    }

    // The result of one make-move routine on a fresh copy of the current position;
    // *ppChild receives the copy.
    template <class FMake>
    uint8_t Try(const char* text, FMake make, TChessboard** ppChild = nullptr) {
        TChessboard* next = Next();
        TMove m = ParseLongMove(text);
        uint8_t r = make(*next, m);
        if (ppChild) *ppChild = next;
        return r;
    }

private:
    struct CFreeWithContext {
        void operator()(TChessboard* p) const {
            FreeSearchContext(p);
            delete p;
        }
    };
    std::unique_ptr<TChessboard, CFreeWithContext> m_pOwnBoard;  // none for a problem's root
    std::unique_ptr<TChessProblem> m_pProblem;
};
