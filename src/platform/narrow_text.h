#pragma once
// Narrow-text helpers: blank trimming, the UTF-8 check of free texts, and the alphanumeric
// letter-case code that file names built from position identifiers carry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ASCII character classes, the same whatever the C library's locale.
inline constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A copy without leading and trailing blanks (only the character 32).
std::string TrimSpaces(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
// above U+10FFFF).
bool IsValidUtf8(std::string_view s);

// The bit string (bit 0 = least significant bit of bytes[0]) of bitCount bits, five bits
// per character, least significant first: 0-9 then a-v. Bits past bitCount read as 0.
std::string ToAlphanum5(const uint8_t* bytes, size_t bitCount);

// One bit per ASCII letter of the text, 1 for upper case, written with ToAlphanum5;
// empty when the text has no letter.
std::string GetLetterCaseCode(std::string_view text);
