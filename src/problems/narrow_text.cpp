#include "problems/narrow_text.h"

#include <vector>

std::string TrimSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string ToAlphanum5(const uint8_t* bytes, size_t bitCount) {
    std::string out;
    out.reserve((bitCount + 4) / 5);
    for (size_t start = 0; start < bitCount; start += 5) {
        unsigned v = 0;
        for (size_t b = 0; b < 5; ++b) {
            size_t n = start + b;
            if (n < bitCount && (bytes[n / 8] >> (n % 8) & 1)) v |= 1u << b;
        }
        // Five bits never reach 32.
        if (v >= 32) throw std::string("Error in ToAlphanum5");
        out.push_back(v < 10 ? char('0' + v) : char('a' + (v - 10)));
    }
    return out;
}

std::string GetLetterCaseCode(std::string_view text) {
    std::vector<uint8_t> bits((text.size() + 7) / 8, 0);
    size_t count = 0;
    for (char c : text) {
        bool upper = c >= 'A' && c <= 'Z';
        bool lower = c >= 'a' && c <= 'z';
        if (!upper && !lower) continue;
        if (upper) bits[count / 8] |= uint8_t(1u << (count % 8));
        ++count;
    }
    return ToAlphanum5(bits.data(), count);
}
