#pragma once
// The order of the problem's stored positions: the 64 square bytes compared as unsigned
// bytes (first difference decides), then the plies the position is stored with. A strict
// weak order (lexicographic on a fixed-length key), so the ordered set stays consistent.
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

struct StoredPositionKeyLess {
    bool operator()(const std::pair<std::array<std::uint8_t, 64>, std::uint16_t>& left,
                    const std::pair<std::array<std::uint8_t, 64>, std::uint16_t>& right) const
    {
        const int nOrder = std::memcmp(left.first.data(), right.first.data(), 64);
        if (nOrder != 0) {
            return nOrder < 0;
        }
        return left.second < right.second;
    }
};
