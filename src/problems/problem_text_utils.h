#pragma once
// Small readers of problem descriptions (the year of a source, a problem-database
// reference) and the mate-quality words that move texts append after a mate.
#include <cstdint>
#include <string>

// The index, in the whole text, of the delimiter (white space, "|", "(" or "/") that
// precedes the first year found at or after nStart; -1 when there is none. The year
// itself starts one character later; the caller checks that it lies in 1000..2999.
int64_t FindYearInText(const std::wstring& wsText, size_t nStart);

// The blank-delimited token after the first ":" of the line (or at its start when the
// line has no colon), leading blanks skipped; possibly empty.
std::wstring ReadTokenAfterColon(const std::wstring& wsLine);

// The problem-database reference of a description line: "P" and digits (a PDB id), "Y"
// and digits (a YACPDB id, written as plain digits), "M" and the token after the colon
// when the line ends in a valid FEN in parentheses (a Meson id); empty otherwise.
std::wstring ReadDatabaseIdFromLine(const std::wstring& wsLine);

// " ideal mate" for code 3, " model mate" for 2 and every code above 3, nothing for 0
// and 1; in the current language.
std::wstring GetMateQualityText(uint8_t chMateQuality);
