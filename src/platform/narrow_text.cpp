#include "platform/narrow_text.h"

#include <vector>

std::string TrimSpaces(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3, cp = c & 0x07;
        } else {
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size())
                return false;
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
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
        // Five bits never reach 32, so every value has its digit or letter.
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
