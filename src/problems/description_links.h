#pragma once
// References in problem descriptions ("YACPDB=" and a number, a letter P, A, M, Y, G or S
// followed by a problem number, or a web address) turned into link segments.
#include <cstddef>
#include <string>

#include "problems/text_link_segment.h"

// Splits the description at every reference into plain and link segments, appended to
// segments in text order; their texts joined give the description back. False (nothing
// appended) when the text holds no reference.
bool SplitTextIntoLinks(const std::wstring& wsText, TTextLinkSegments& segments);

// Splits at the first "http://" address (or, only when there is none, the first
// "https://" one), which runs to the next blank; false when there is no such address.
bool SplitTextAtUrl(const std::wstring& wsText, TTextLinkSegments& segments);

// The position of the earliest reference at or after nFrom (npos when none); wsUpper is
// the upper-case copy of wsText.
size_t FindNextLinkToken(size_t nFrom, const std::wstring& wsUpper, const std::wstring& wsText);

// Reads the reference at nPos: its digits (empty for a web address) go to sDigits; the
// result is the position just after the reference.
size_t ParseLinkToken(const std::wstring& wsText, size_t nPos, std::string& sDigits);

// The address of a database reference: the endpoint base of the letter (a setting) and
// the endpoint's path with the digits; empty when the letter has no usable base.
std::string BuildDatabaseLinkAddress(wchar_t chLetter, const std::string& sDigits);

// A description's text as an address: printable ASCII is kept, except blanks, quotation
// marks, angle and curly brackets, backslash, "^", "`" and "|"; everything else goes in
// as percent-encoded UTF-8.
std::string EncodeLinkAddress(const std::wstring& wsText);
