#pragma once
// Conversion between UTF-8 ("narrow" text on every platform) and wide strings.
#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 sequences become U+FFFD; never throws on bad input.
std::wstring Utf8ToWide(std::string_view text);
// Unpaired surrogates (Windows) and code points above U+10FFFF become U+FFFD.
std::string WideToUtf8(std::wstring_view text);
// Appends the UTF-8 bytes of one code point (the caller keeps it at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
