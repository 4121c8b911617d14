#include "search/repetition_tests.h"

#include <cstring>

#include "core/chessboard.h"
#include "parallel/search_context.h"
#include "search/castling_rights.h"

namespace {

bool SameSquares(const TChessboard& a, const TChessboard& b) { return std::memcmp(a.squares, b.squares, 64) == 0; }

// No move of the chain from x up to its top (not examined) ended on the square.
bool IsUntouched(const TChessboard& x, uint8_t square) {
    for (const TChessboard* q = &x; q->parent; q = q->parent)
        if (q->lastMove.to == square) return false;
    return true;
}

const TChessboard* StartPosition(const TChessboard& x) {
    return x.context ? x.context->m_SearchData.m_pRootPos : nullptr;
}

uint16_t SolveRootPlies(const TChessboard& x) { return x.rootPlies; }

bool SameCastlingRights(const TChessboard& a, const TChessboard& b) {
    for (int side = 0; side < 2; ++side)
        for (int wing = 0; wing < 2; ++wing)
            if (HasCastlingRight(a, side == 0, wing == 0) != HasCastlingRight(b, side == 0, wing == 0)) return false;
    return true;
}

}  // namespace

bool IsReversibleMove(const TChessboard& p) {
    if (!p.parent) return false;
    const TMove m = p.lastMove;
    if (m.from == m.to) return true;
    if (m.to >= 64) return false;
    if ((p.squares[m.to] & 0x3F) == KIND_PAWN) return false;
    return p.parent->squares[m.to] == 0;
}

uint8_t GetCastlingCode(const TChessboard& x, bool white) {
    const uint8_t e = white ? 4 : 60, a = uint8_t(e - 4), h = uint8_t(e + 3);
    const uint8_t king = white ? WHITE_KING : BLACK_KING, rook = white ? WHITE_ROOK : BLACK_ROOK;
    const TChessboard* s = StartPosition(x);
    if (!s) s = &x;
    if (x.squares[e] != king || s->squares[e] != king || !IsUntouched(x, e)) return 0;
    uint8_t code = 0;
    if (x.squares[a] == rook && s->squares[a] == rook && IsUntouched(x, a)) code += 2;
    if (x.squares[h] == rook && s->squares[h] == rook && IsUntouched(x, h)) code += 1;
    return code;
}

bool IsRepetitionOfAncestor(const TChessboard& n) {
    const TChessboard* n1 = n.parent;
    const TChessboard* n2 = n1 ? n1->parent : nullptr;
    const TChessboard* n3 = n2 ? n2->parent : nullptr;
    const TChessboard* a = n3 ? n3->parent : nullptr;
    if (!a) return false;
    if (!IsReversibleMove(n) || !IsReversibleMove(*n1) || !IsReversibleMove(*n2) || !IsReversibleMove(*n3)) return false;
    const uint8_t code = BlackCastlingCode(n);
    for (;;) {
        if (SameSquares(n, *a)) {
            const uint8_t ac = BlackCastlingCode(*a);
            if (ac == 0 || ac == code)
                return ((a->pliesLeft ^ n.pliesLeft) & 1) == 0 && a->pliesLeft != 0 && a->pliesLeft <= SolveRootPlies(n);
        }
        const TChessboard* p = a->parent;
        if (!p || !p->parent || !IsReversibleMove(*a) || !IsReversibleMove(*p)) return false;
        a = p->parent;
    }
}

uint16_t FindOddRecurrence(const TChessboard& x) {
    if (x.pliesLeft < x.rootPlies && !IsReversibleMove(x)) return 0;
    const TChessboard* x1 = x.parent;
    const TChessboard* x2 = x1 ? x1->parent : nullptr;
    const TChessboard* c = x2 ? x2->parent : nullptr;
    if (!c) return 0;
    if (!IsReversibleMove(*x1) || !IsReversibleMove(*x2)) return 0;
    const uint8_t code = BlackCastlingCode(x);
    for (int d = 3;;) {
        if (SameSquares(x, *c)) {
            const uint8_t cc = BlackCastlingCode(*c);
            if (cc == 0 || cc == code) {
                if (((c->pliesLeft ^ x.pliesLeft) & 1) == 0 || c->pliesLeft > SolveRootPlies(x)) return 0;
                return c->pliesLeft;
            }
        }
        d += 2;
        if (d >= 11) return 1;
        const TChessboard* p = c->parent;
        const TChessboard* g = p ? p->parent : nullptr;
        if (!g) return 0;
        if (!IsReversibleMove(*c) || !IsReversibleMove(*p)) return 0;
        c = g;
    }
}

const TChessboard* FindRepeatedAncestor(const TChessboard& child) {
    const TChessboard* q = &child;
    // Two reversible moves per step; the first candidate lies four plies up.
    for (int distance = 2;; distance += 2) {
        const TChessboard* p = q->parent;
        if (!p || !p->parent || !IsReversibleMove(*q) || !IsReversibleMove(*p)) return nullptr;
        q = p->parent;
        if (distance >= 4 && SameSquares(child, *q) && SameCastlingRights(child, *q)) return q;
    }
}
