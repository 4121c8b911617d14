#pragma once
// The attack test of one given piece and the static exchange on one square.
#include <cstdint>

#include "core/chessboard.h"

// The piece on pieceSquare attacks target through empty squares (the target's own content
// does not matter). A king, bishop, rook or queen "attacks" its own square; a knight or a
// pawn does not.
bool DoesPieceAttackSquare(const TChessboard& position, uint8_t target, uint8_t pieceSquare);

// The capture value of the cheapest unmarked entry (a square below 64) of an attacker
// list, 255 when there is none; *pIndex, when given, receives its index (the first of equal
// values), -1 when there is none.
inline uint8_t FindCheapestEntryValue(const TChessboard& position, const uint8_t* list, int count,
                                      int* pIndex = nullptr) {
    uint8_t best = 255;
    int index = -1;
    for (int i = 0; i < count; ++i) {
        if (list[i] >= 64) continue;
        const uint8_t v = PieceCaptureWeight[position.squares[list[i]] & KIND_MASK];
        if (v < best) best = v, index = i;
    }
    if (pIndex) *pIndex = index;
    return best;
}

// One exchange on a square: the capturers of the side that takes first and of the side
// that answers, as attacker-list entries (square, plus 0x40 pinned, plus 0x80 standing
// behind the entry before it). Only unmarked entries can capture; using an entry frees the
// one behind it. The caller fills both lists; the operations consume them.
struct CExchangeLists {
    static constexpr uint8_t CAPACITY = 35;

    const TChessboard* m_pPosition = nullptr;
    uint8_t m_aFirst[CAPACITY];
    uint8_t m_nFirst = 0;
    uint8_t m_aSecond[CAPACITY];
    uint8_t m_nSecond = 0;
};

// The second side's cheapest available capturer is used: its value, or 0 when it has
// none or only a king that would step onto a square the first side still attacks.
uint8_t PopLeastValuableDefender(CExchangeLists& lists);
// What the first side gains, 0 or more, by taking the piece of value `value` on the square
// and going on exchanging while it pays.
uint8_t EvaluateStaticExchange(CExchangeLists& lists, uint8_t value);
