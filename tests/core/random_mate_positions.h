#pragma once
// Random placements for the mate-in-one cross-checks, White to move and Black not in
// check. Deterministic for a seed.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "core/chessboard.h"

// Random placements of the two kings and the given men (pawns off the first and last ranks)
// with plies left; false when the draw was no legal position or the side not to move is
// in check.
inline bool DrawMaterialPosition(TChessboard& b, std::mt19937& rng, const std::vector<uint8_t>& men, bool whiteToMove,
                                 uint16_t plies) {
    uint8_t sq[64] = {};
    auto place = [&](uint8_t code) {
        for (;;) {
            int s = int(rng() % 64);
            if (sq[s] || ((code & KIND_MASK) == KIND_PAWN && (s < 8 || s >= 56))) continue;
            sq[s] = code;
            return;
        }
    };
    place(WHITE_KING);
    place(BLACK_KING);
    for (uint8_t code : men) place(code);
    std::copy(sq, sq + 64, b.squares);
    if (!b.InitFromSquaresNoThrow(true)) return false;
    b.pliesLeft = b.rootPlies = plies;
    return (whiteToMove ? b.blackKingChecker : b.whiteKingChecker) == NO_SQUARE;
}

// Random placements that favour mates: the black king near an edge, several white pieces.
class CRandomPositions {
public:
    // bSparse: no queen, at most one rook, bishop or knight, pawns besides (the material
    // the mate test answers from the black king's flight squares).
    CRandomPositions(uint32_t seed, bool bSparse) : m_rng(seed), m_bSparse(bSparse) {}

    // Fills the root (White to move, Black not in check); false when the draw was no
    // legal position.
    bool Draw(TChessboard& root) {
        uint8_t sq[64] = {};
        auto place = [&](uint8_t code, int lo, int hi) {
            for (;;) {
                int s = lo + int(m_rng() % unsigned(hi - lo));
                if (sq[s]) continue;
                if ((code & KIND_MASK) == KIND_PAWN && (s < 8 || s >= 56)) continue;
                sq[s] = code;
                return;
            }
        };
        place(BLACK_KING, m_rng() % 4 ? 48 : 0, 64);
        place(WHITE_KING, 0, 64);
        static const uint8_t kWhite[] = {WHITE_QUEEN, WHITE_QUEEN, WHITE_ROOK, WHITE_ROOK, WHITE_BISHOP,
                                         WHITE_KNIGHT, WHITE_KNIGHT, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN};
        static const uint8_t kBlack[] = {BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN,
                                         BLACK_PAWN, BLACK_PAWN};
        int whites = 2 + int(m_rng() % 6), blacks = int(m_rng() % 7);
        if (m_bSparse) {
            static const uint8_t kOfficers[] = {WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, 0};
            uint8_t officer = kOfficers[m_rng() % std::size(kOfficers)];
            if (officer) place(officer, 0, 64);
            for (int i = 0; i < whites; ++i) place(WHITE_PAWN, 8, 56);
        } else {
            for (int i = 0; i < whites; ++i) place(kWhite[m_rng() % std::size(kWhite)], 0, 64);
        }
        for (int i = 0; i < blacks; ++i) place(kBlack[m_rng() % std::size(kBlack)], 32, 64);
        std::copy(sq, sq + 64, root.squares);
        if (!root.InitFromSquaresNoThrow(true)) return false;
        root.pliesLeft = root.rootPlies = 9;
        return root.blackKingChecker == NO_SQUARE;
    }

private:
    std::mt19937 m_rng;
    bool m_bSparse;
};

