#pragma once
// Small text helpers used across the program: narrow/wide conversion, splitting,
// trimming and number formatting. Narrow text is UTF-8 on every platform.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Conversions; a null or empty input gives an empty output.
std::string WideCStringToNarrow(const wchar_t* wszText);
std::string WideToNarrow(const std::wstring& wsText);
std::wstring NarrowToWide(const char* szText);
std::wstring NarrowStringToWide(const std::string& sText);
// The message of an exception as wide text.
std::wstring ExceptionTextToWide(const char* szText);

// Splits at every separator: empty pieces between two separators (or before a leading
// one) are kept, but a trailing separator adds no empty piece. The output is emptied first.
void SplitWide(const std::wstring& wsText, wchar_t chSeparator, std::vector<std::wstring>& out);
void SplitNarrowAnyOf(const std::string& sText, const std::string& sSeparators,
                      std::vector<std::string>& out);
void SplitNarrowAtBlanks(const std::string& sText, std::vector<std::string>& out);
// Appends the pieces between separators, always including the piece after the last one
// (even when empty). Does not empty the output first.
void SplitNarrowKeepLast(const std::string& sText, char chSeparator, std::vector<std::string>& out);

// An ASCII digit 0-9 (no other script's digits).
inline constexpr bool IsAsciiDigitW(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Removes every occurrence of the character, in place.
void RemoveCharW(std::wstring& wsText, wchar_t ch);
// A copy without leading and trailing occurrences of the character.
std::wstring TrimCharW(const std::wstring& wsText, wchar_t ch);

// "%d" left-padded with '0' to the minimum width (the padding goes before a minus sign).
std::string IntToStringZeroPadded(int64_t nValue, int nMinWidth);
std::wstring IntToWString(int64_t nValue);
// Left-pads with '0' to at least two characters.
std::string PadTwoDigits(const std::string& sText);

// The special-heuristic word last shown by the progress strip; the strip stores it.
extern std::atomic<uint32_t> g_nShownHeuristics;
// That word as "%xh".
std::string FormatShownHeuristicsHex();
