#include "problems/problem_text_lexer.h"

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/figure_letters.h"
#include "platform/narrow_text.h"

namespace {

bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
bool IsIdentifierChar(char c) { return IsAsciiAlnum(c) || c == '^' || c == '_'; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = char(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = char(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

[[noreturn]] void FailEndOfFile()
{
    throw ChessException("Unexpected end of file.");
}

}  // namespace

int SquareFromText(char file, char rank)
{
    if (file >= 'a' && file <= 'z')
        file = char(file - 'a' + 'A');
    if (file < 'A' || file > 'H' || rank < '1' || rank > '8')
        return -1;
    return (file - 'A') + 8 * (rank - '1');
}

bool IsProblemTextSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || static_cast<unsigned char>(c) == 0xA0;
}

std::string ScanLexem(TTextCursor& cursor, bool bFailAtEnd, bool bKeepSpecialLines)
{
    const std::string_view text = cursor.m_text;
    size_t& i = cursor.m_nPos;
    for (;;) {
        while (i < text.size() && IsProblemTextSpace(text[i]))
            ++i;
        if (i >= text.size()) {
            if (bFailAtEnd)
                FailEndOfFile();
            return std::string();
        }
        const char c = text[i];
        if (IsAsciiAlnum(c)) {
            const size_t nStart = i;
            while (i < text.size() && IsIdentifierChar(text[i]))
                ++i;
            return std::string(text.substr(nStart, i - nStart));
        }
        if (c != '/') {
            ++i;
            return std::string(1, c);
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (next == '*') {
            const size_t nClose = text.find("*/", i + 2);
            if (nClose == std::string_view::npos) {
                i = text.size();
                if (bFailAtEnd)
                    throw ChessException("Unexpected end of file before comment closed.");
                return std::string();
            }
            i = nClose + 2;
            continue;
        }
        if (next != '/' || i + 1 >= text.size())
            throw ChessException("Unexpected lexem (slash).");
        const char third = i + 2 < text.size() ? text[i + 2] : '\0';
        const size_t nLineFeed = text.find('\n', i);
        if (bKeepSpecialLines && (third == '!' || third == '#' || third == '@')) {
            const size_t nEnd = nLineFeed == std::string_view::npos ? text.size() : nLineFeed;
            std::string_view line = text.substr(i, nEnd - i);
            i = nLineFeed == std::string_view::npos ? text.size() : nLineFeed + 1;
            if (third == '@' && !StartsWithNoCase(line, "//@SortIndications"))
                continue;
            return std::string(line);
        }
        if (nLineFeed == std::string_view::npos) {
            i = text.size();
            if (bFailAtEnd)
                throw ChessException("Unexpected end of file before comment closed.");
            return std::string();
        }
        i = nLineFeed + 1;
    }
}

std::string NextLexem(TTextCursor& cursor, bool bFailAtEnd, bool bKeepSpecialLines)
{
    std::string s = ScanLexem(cursor, bFailAtEnd, bKeepSpecialLines);
    const size_t nReturn = s.find('\r');
    if (nReturn != std::string::npos)
        s.resize(nReturn);
    return s;
}

std::string QuoteLexeme(std::string_view lexeme)
{
    constexpr size_t kMaxShown = 40;
    std::string sText;
    for (size_t i = 0; i < lexeme.size() && i < kMaxShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(lexeme[i]);
        if (c >= 0x20 && c < 0x7F) {
            sText += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            sText += "\\x";
            sText += kHex[c >> 4];
            sText += kHex[c & 15];
        }
    }
    if (lexeme.size() > kMaxShown)
        sText += "...";
    return sText;
}

std::string NextIdentifier(TTextCursor& cursor)
{
    std::string s = NextLexem(cursor, true, false);
    if (s.empty() || !IsAsciiAlnum(s[0]))
        throw ChessException(std::string("Alphanumeric identifier expected. Found: ") + QuoteLexeme(s));
    return s;
}

std::string NextWord(TTextCursor& cursor)
{
    const std::string_view text = cursor.m_text;
    size_t& i = cursor.m_nPos;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const size_t nStart = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n')
        ++i;
    return std::string(text.substr(nStart, i - nStart));
}

std::string NextFenWord(TTextCursor& cursor)
{
    const std::string_view text = cursor.m_text;
    size_t& i = cursor.m_nPos;
    while (i < text.size() && IsProblemTextSpace(text[i]))
        ++i;
    if (i >= text.size())
        FailEndOfFile();
    const size_t nStart = i;
    while (i < text.size() && (IsAsciiAlnum(text[i]) || text[i] == '/'))
        ++i;
    std::string word(text.substr(nStart, i - nStart));
    while (i < text.size() && IsProblemTextSpace(text[i]))
        ++i;
    if (i >= text.size())
        FailEndOfFile();
    return word;
}

bool IsClosingBracketNext(const TTextCursor& cursor)
{
    size_t i = cursor.m_nPos;
    const std::string_view text = cursor.m_text;
    while (i < text.size() && (text[i] == '\t' || text[i] == '\n' || text[i] == ' '))
        ++i;
    return i < text.size() && text[i] == '}';
}

void ExpectLexem(TTextCursor& cursor, std::string_view expected, const char* szMessage)
{
    if (NextLexem(cursor) != expected)
        throw ChessException(std::string(szMessage));
}

std::string ToUpperAscii(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

int64_t ReadBoundedNumber(std::string_view text, int64_t nMin, int64_t nMax)
{
    int64_t n = 0;
    for (size_t i = 0; i < text.size() && IsAsciiDigit(text[i]); ++i) {
        n = n * 10 + (text[i] - '0');
        if (n > nMax)
            throw ChessException(std::string("Number out of range: ") + std::string(text));
    }
    if (n < nMin)
        throw ChessException(std::string("Number out of range: ") + std::string(text));
    return n;
}

bool ParseMoveText(const TChessboard* /*pPosition*/, TTextCursor& cursor, TMove& move, bool bWhite)
{
    const size_t nStart = cursor.m_nPos;
    const std::string sLexeme = NextLexem(cursor, true, false);
    if (sLexeme != "0" && sLexeme.size() != 2 && sLexeme.size() != 3) {
        cursor.m_nPos = nStart;
        return false;
    }
    move.score = 0;
    move.kind = 0;
    if (sLexeme == "0") {
        if (NextLexem(cursor) != "-")
            throw ChessException("Hyphen expected.");
        const std::string sSecond = NextLexem(cursor);
        if (sSecond != "0")
            throw ChessException(std::string("Incorrect castling symbol: ") + sSecond);
        const size_t nBack = cursor.m_nPos;
        bool bLong = false;
        if (NextLexem(cursor, false, false) == "-") {
            const std::string sThird = NextLexem(cursor);
            if (sThird != "0")
                throw ChessException(std::string("Incorrect castling symbol: ") + sThird);
            bLong = true;
        } else {
            cursor.m_nPos = nBack;
        }
        move.from = bWhite ? 4 : 60;
        move.to = static_cast<uint8_t>(move.from + (bLong ? -2 : 2));
        return true;
    }
    const std::string sFrom = ToUpperAscii(sLexeme);
    const size_t nOffset = sFrom.size() == 3 ? 1 : 0;
    const int from = SquareFromText(sFrom[nOffset], sFrom[nOffset + 1]);
    if (from < 0)
        throw ChessException(std::string("Invalid 'from' position: ") + sLexeme);
    const std::string sSeparator = NextLexem(cursor);
    if (sSeparator != "-" && sSeparator != ":")
        throw ChessException(std::string("Invalid lexem encountered: ") + sSeparator);
    const std::string sToLexeme = NextLexem(cursor);
    if (sToLexeme.size() != 2 && sToLexeme.size() != 3)
        throw ChessException(std::string("Invalid 'to' position: ") + sToLexeme);
    const std::string sTo = ToUpperAscii(sToLexeme);
    const int to = SquareFromText(sTo[0], sTo[1]);
    if (to < 0)
        throw ChessException(std::string("Invalid 'to' position: ") + sToLexeme);
    move.from = static_cast<uint8_t>(from);
    move.to = static_cast<uint8_t>(to);
    if (sTo.size() == 3)
        move.kind = FigureLetterToKind(sTo[2]);
    return true;
}

CSquareSet ParseSetOfSquares(const std::string& sText)
{
    CSquareSet set;
    auto fail = [&]() -> void { throw ChessException(std::string("Error in ParseSetOfSquares: ") + sText); };
    size_t i = 0;
    for (;;) {
        if (i >= sText.size())
            return set;
        const char c = sText[i];
        if (IsProblemTextSpace(c) || c == ',') {
            if (i + 1 >= sText.size())
                fail();
            ++i;
            continue;
        }
        if (!IsAsciiLetter(c) || i + 1 >= sText.size() || !IsAsciiDigit(sText[i + 1]))
            fail();
        const int square = SquareFromText(c, sText[i + 1]);
        if (square < 0)
            fail();
        set.Insert(static_cast<uint8_t>(square));
        i += 2;
    }
}

std::string IntToString(int64_t n)
{
    return std::to_string(n);
}
