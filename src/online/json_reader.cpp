#include "online/json_reader.h"

#include "platform/text.h"

#include <limits>

namespace {

class CJsonParser {
public:
    CJsonParser(std::string_view text, size_t nMaxDepth) : m_text(text), m_nMaxDepth(nMaxDepth) {}

    bool ParseDocument(CJsonValue& value)
    {
        SkipBlanks();
        if (!ParseValue(value, 0))
            return false;
        SkipBlanks();
        return m_nPos == m_text.size();
    }

private:
    bool AtEnd() const { return m_nPos >= m_text.size(); }
    char Peek() const { return m_text[m_nPos]; }

    void SkipBlanks()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++m_nPos;
    }

    bool Expect(std::string_view word)
    {
        if (m_text.substr(m_nPos, word.size()) != word)
            return false;
        m_nPos += word.size();
        return true;
    }

    bool ParseValue(CJsonValue& value, size_t nDepth)
    {
        if (AtEnd())
            return false;
        switch (Peek()) {
            case '{':
                return ParseContainer<true>(value, nDepth + 1);
            case '[':
                return ParseContainer<false>(value, nDepth + 1);
            case '"':
                value.m_kind = CJsonValue::EKind::String;
                return ParseString(value.m_sText);
            case 't':
                value.m_kind = CJsonValue::EKind::Bool;
                value.m_bBool = true;
                return Expect("true");
            case 'f':
                value.m_kind = CJsonValue::EKind::Bool;
                value.m_bBool = false;
                return Expect("false");
            case 'n':
                value.m_kind = CJsonValue::EKind::Null;
                return Expect("null");
            default:
                value.m_kind = CJsonValue::EKind::Number;
                return ParseNumber(value.m_sText);
        }
    }

    // Objects and arrays share their framing: the opening bracket, members separated by
    // commas, the closing bracket; an object's member carries a name and a colon first.
    template <bool bObject>
    bool ParseContainer(CJsonValue& value, size_t nDepth)
    {
        constexpr char cClose = bObject ? '}' : ']';
        if (nDepth > m_nMaxDepth)
            return false;
        value.m_kind = bObject ? CJsonValue::EKind::Object : CJsonValue::EKind::Array;
        ++m_nPos;  // '{' or '['
        SkipBlanks();
        if (!AtEnd() && Peek() == cClose) {
            ++m_nPos;
            return true;
        }
        for (;;) {
            SkipBlanks();
            if constexpr (bObject) {
                if (AtEnd() || Peek() != '"')
                    return false;
                std::string name;
                if (!ParseString(name))
                    return false;
                SkipBlanks();
                if (AtEnd() || Peek() != ':')
                    return false;
                ++m_nPos;
                SkipBlanks();
                value.m_vNames.push_back(std::move(name));
            }
            value.m_vItems.emplace_back();
            if (!ParseValue(value.m_vItems.back(), nDepth))
                return false;
            SkipBlanks();
            if (AtEnd())
                return false;
            if (Peek() == cClose) {
                ++m_nPos;
                return true;
            }
            if (Peek() != ',')
                return false;
            ++m_nPos;
        }
    }

    static int HexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool ParseHex4(uint32_t& n)
    {
        if (m_text.size() - m_nPos < 4)
            return false;
        n = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = HexValue(m_text[m_nPos++]);
            if (h < 0)
                return false;
            n = n * 16 + static_cast<uint32_t>(h);
        }
        return true;
    }

    bool ParseString(std::string& out)
    {
        ++m_nPos;  // '"'
        for (;;) {
            if (AtEnd())
                return false;
            const char c = m_text[m_nPos++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (AtEnd())
                return false;
            const char e = m_text[m_nPos++];
            switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!ParseHex4(cp))
                        return false;
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        uint32_t low = 0;
                        if (!Expect("\\u") || !ParseHex4(low) || low < 0xDC00 || low >= 0xE000)
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp < 0xE000) {
                        return false;
                    }
                    platform::AppendUtf8(out, static_cast<char32_t>(cp));
                    break;
                }
                default:
                    return false;
            }
        }
    }

    bool ParseDigits()
    {
        const size_t nStart = m_nPos;
        while (!AtEnd() && Peek() >= '0' && Peek() <= '9')
            ++m_nPos;
        return m_nPos > nStart;
    }

    bool ParseNumber(std::string& out)
    {
        const size_t nStart = m_nPos;
        if (!AtEnd() && Peek() == '-')
            ++m_nPos;
        if (AtEnd())
            return false;
        if (Peek() == '0') {
            ++m_nPos;
        } else if (!ParseDigits()) {
            return false;
        }
        if (!AtEnd() && Peek() == '.') {
            ++m_nPos;
            if (!ParseDigits())
                return false;
        }
        if (!AtEnd() && (Peek() == 'e' || Peek() == 'E')) {
            ++m_nPos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-'))
                ++m_nPos;
            if (!ParseDigits())
                return false;
        }
        out.assign(m_text.substr(nStart, m_nPos - nStart));
        return true;
    }

    std::string_view m_text;
    size_t m_nMaxDepth;
    size_t m_nPos = 0;
};

}  // namespace

const CJsonValue* CJsonValue::FindMember(std::string_view name) const
{
    if (m_kind != EKind::Object)
        return nullptr;
    for (size_t i = 0; i < m_vNames.size(); ++i)
        if (m_vNames[i] == name)
            return &m_vItems[i];
    return nullptr;
}

std::optional<int64_t> CJsonValue::GetInteger() const
{
    if (m_kind != EKind::Number || m_sText.find_first_of(".eE") != std::string::npos)
        return std::nullopt;
    const bool bNegative = m_sText.front() == '-';
    uint64_t n = 0;
    constexpr uint64_t kLimit = uint64_t(std::numeric_limits<int64_t>::max());
    for (char c : std::string_view(m_sText).substr(bNegative ? 1 : 0)) {
        const auto d = static_cast<uint64_t>(c - '0');
        if (n > (kLimit - d) / 10) {
            n = kLimit;
            break;
        }
        n = n * 10 + d;
    }
    return bNegative ? -static_cast<int64_t>(n) : static_cast<int64_t>(n);
}

std::optional<CJsonValue> ReadJson(std::string_view text, size_t nMaxDepth)
{
    CJsonValue value;
    CJsonParser parser(text, nMaxDepth);
    if (!parser.ParseDocument(value))
        return std::nullopt;
    return value;
}
