#pragma once
// Small helpers that put pieces on an empty record for the tests.
#include <initializer_list>
#include <utility>

#include "core/chessboard.h"

inline uint8_t Sq(const char* name) { return uint8_t(String2Square(name)); }

// An empty record with the given pieces; no derivation.
inline TChessboard BoardWith(std::initializer_list<std::pair<const char*, uint8_t>> pieces) {
    TChessboard b;
    for (const auto& [square, code] : pieces) b.squares[Sq(square)] = code;
    return b;
}
