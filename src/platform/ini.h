#pragma once
// Ini files read and written the way the Windows private-profile functions do it:
// section and key names compare case-insensitively (ASCII), the first section of a name
// and the first key of a name in it count, a missing file, section or key gives the
// default, values lose surrounding blanks and one pair of matching quotes. Files are
// UTF-8; writes keep every other line of the file and replace the file atomically.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

std::wstring ReadIniString(std::wstring_view section, std::wstring_view key,
                           std::wstring_view defaultValue, const std::wstring& path);

// An optional sign and the leading decimal digits of the value ("12abc" -> 12, "-5" -> -5,
// "abc" -> 0, empty -> 0); a missing key gives the default.
int32_t ReadIniInt(std::wstring_view section, std::wstring_view key, int32_t defaultValue,
                   const std::wstring& path);

// Sets key = value in section, creating the file, the section or the key when missing.
// Returns false when the file could not be written (the old file then stays as it was).
bool WriteIniString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                    const std::wstring& path);

// The integer parse of ReadIniInt on a value already read.
int32_t ParseIniInt(std::wstring_view value);

}  // namespace platform
