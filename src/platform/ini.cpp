#include "platform/ini.h"

#include <mutex>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/internal.h"
#include "platform/text.h"

namespace platform {

namespace {

// One read-modify-write of an ini file at a time in this process, so two writers
// cannot lose each other's keys.
std::mutex g_iniWriteMutex;

struct TIniLine {
    std::string m_strRaw;      // the line as in the file, without its line end
    int m_nKind = 0;           // 0 other (blank, comment, junk), 1 section header, 2 key
    std::string m_strName;     // section or key name, trimmed
    std::optional<std::string> m_value;  // key value, trimmed; none when the line has no '='
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

TIniLine ParseLine(std::string raw)
{
    TIniLine line;
    line.m_strRaw = std::move(raw);
    const std::string_view text = Trim(line.m_strRaw);
    if (text.empty()) return line;
    if (text.front() == '[') {
        const size_t close = text.rfind(']');
        if (close != std::string_view::npos) {
            line.m_nKind = 1;
            line.m_strName = std::string(Trim(text.substr(1, close - 1)));
            return line;
        }
    }
    line.m_nKind = 2;
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) {
        line.m_strName = std::string(text);
    } else {
        line.m_strName = std::string(Trim(text.substr(0, eq)));
        line.m_value = std::string(Trim(text.substr(eq + 1)));
    }
    return line;
}

struct TIniFile {
    std::vector<TIniLine> m_lines;
    bool m_bCrLf = false;
    bool m_bBom = false;
};

TIniFile ParseIni(std::string_view content)
{
    TIniFile file;
    if (content.substr(0, 3) == "\xEF\xBB\xBF") {
        content.remove_prefix(3);
        file.m_bBom = true;
    }
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        std::string_view raw = content.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            file.m_bCrLf = true;
        }
        file.m_lines.push_back(ParseLine(std::string(raw)));
        pos = end + 1;
    }
    return file;
}

// Index of the first header of the section, or -1; keys before any header belong to the
// section with the empty name.
long FindSection(const TIniFile& file, std::string_view section)
{
    for (size_t i = 0; i < file.m_lines.size(); ++i) {
        if (file.m_lines[i].m_nKind == 1 && EqualsNoCaseAscii<char>(file.m_lines[i].m_strName, section)) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// The lines [first, last) of the first section of the name, or nullopt.
std::optional<std::pair<size_t, size_t>> FindSectionBody(const TIniFile& file, std::string_view section)
{
    size_t first;
    if (section.empty() && (file.m_lines.empty() || FindSection(file, section) < 0)) {
        first = 0;  // keys above the first header
    } else {
        const long header = FindSection(file, section);
        if (header < 0) return std::nullopt;
        first = static_cast<size_t>(header) + 1;
    }
    size_t last = first;
    while (last < file.m_lines.size() && file.m_lines[last].m_nKind != 1) ++last;
    return std::make_pair(first, last);
}

std::optional<size_t> FindKey(const TIniFile& file, std::string_view section, std::string_view key)
{
    const auto body = FindSectionBody(file, section);
    if (!body) return std::nullopt;
    for (size_t i = body->first; i < body->second; ++i) {
        if (file.m_lines[i].m_nKind == 2 && EqualsNoCaseAscii<char>(file.m_lines[i].m_strName, key)) return i;
    }
    return std::nullopt;
}

std::string StripQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

}  // namespace

std::wstring ReadIniString(std::wstring_view section, std::wstring_view key,
                           std::wstring_view defaultValue, const std::wstring& path)
{
    const std::optional<std::string> content = ReadWholeFile(path);
    if (!content) return std::wstring(defaultValue);
    const TIniFile file = ParseIni(*content);
    const std::string sectionUtf8(Trim(WideToUtf8(section)));
    const std::string keyUtf8(Trim(WideToUtf8(key)));
    const auto index = FindKey(file, sectionUtf8, keyUtf8);
    if (!index || !file.m_lines[*index].m_value) return std::wstring(defaultValue);
    return Utf8ToWide(StripQuotes(*file.m_lines[*index].m_value));
}

int32_t ParseIniInt(std::wstring_view value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == L' ' || value[i] == L'\t')) ++i;
    bool bNegative = false;
    if (i < value.size() && (value[i] == L'+' || value[i] == L'-')) {
        bNegative = value[i] == L'-';
        ++i;
    }
    // Like the Windows reader: a 0x, 0o or 0b prefix chooses the base, otherwise decimal.
    uint32_t base = 10;
    if (i + 1 < value.size() && value[i] == L'0') {
        const wchar_t p = value[i + 1];
        if (p == L'x' || p == L'X') base = 16;
        else if (p == L'o' || p == L'O') base = 8;
        else if (p == L'b' || p == L'B') base = 2;
        if (base != 10) i += 2;
    }
    uint32_t result = 0;  // wraps at 32 bits as the Windows reader does
    for (; i < value.size(); ++i) {
        const wchar_t c = value[i];
        uint32_t digit;
        if (c >= L'0' && c <= L'9') digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f') digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F') digit = static_cast<uint32_t>(c - L'A' + 10);
        else break;
        if (digit >= base) break;
        result = result * base + digit;
    }
    if (bNegative) result = 0u - result;
    return static_cast<int32_t>(result);
}

int32_t ReadIniInt(std::wstring_view section, std::wstring_view key, int32_t defaultValue,
                   const std::wstring& path)
{
    const std::wstring value = ReadIniString(section, key, L"", path);
    if (value.empty()) return defaultValue;
    return ParseIniInt(value);
}

bool WriteIniString(std::wstring_view section, std::wstring_view key, std::wstring_view value,
                    const std::wstring& path)
{
    const std::string sectionUtf8(Trim(WideToUtf8(section)));
    const std::string keyUtf8(Trim(WideToUtf8(key)));
    const std::string valueUtf8 = WideToUtf8(value);
    // A line end in a name or value would smuggle other sections and keys into the file,
    // and a name that reads back as something else could never be found again.
    auto hasLineEnd = [](std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; };
    if (keyUtf8.empty() || keyUtf8.front() == '[' || keyUtf8.find('=') != std::string::npos ||
        sectionUtf8.find(']') != std::string::npos || hasLineEnd(sectionUtf8) || hasLineEnd(keyUtf8) ||
        hasLineEnd(valueUtf8)) {
        return false;
    }

    std::lock_guard<std::mutex> lock(g_iniWriteMutex);
    const std::optional<std::string> content = ReadWholeFile(path);
    TIniFile file = content ? ParseIni(*content) : TIniFile{};
    if (!content) {
#ifdef _WIN32
        file.m_bCrLf = true;
#endif
    }
    const std::string newLine = keyUtf8 + "=" + valueUtf8;
    if (const auto index = FindKey(file, sectionUtf8, keyUtf8)) {
        // Keep the key's spelling as the file has it.
        file.m_lines[*index] = ParseLine(file.m_lines[*index].m_strName + "=" + valueUtf8);
    } else if (const auto body = FindSectionBody(file, sectionUtf8)) {
        size_t at = body->second;
        while (at > body->first && file.m_lines[at - 1].m_nKind == 0 && Trim(file.m_lines[at - 1].m_strRaw).empty()) --at;
        file.m_lines.insert(file.m_lines.begin() + static_cast<long>(at), ParseLine(newLine));
    } else {
        file.m_lines.push_back(ParseLine("[" + sectionUtf8 + "]"));
        file.m_lines.push_back(ParseLine(newLine));
    }
    const char* eol = file.m_bCrLf ? "\r\n" : "\n";
    std::string out = file.m_bBom ? "\xEF\xBB\xBF" : "";
    for (const TIniLine& line : file.m_lines) {
        out += line.m_strRaw;
        out += eol;
    }
    try {
        return ReplaceFileAtomically(path, out);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace platform
