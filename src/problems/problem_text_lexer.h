#pragma once
// The lexer of problem texts (problem files and pasted position definitions), and the
// readers of moves, squares and numbers inside them. Failures are thrown as ChessException
// with the exact message text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/move.h"

struct TChessboard;

// A position in a whole problem text; every lexer operation moves it past what it read.
struct TTextCursor {
    std::string_view m_text;
    size_t m_nPos = 0;

    TTextCursor() = default;
    explicit TTextCursor(std::string_view text, size_t nPos = 0) : m_text(text), m_nPos(nPos) {}
    bool AtEnd() const { return m_nPos >= m_text.size(); }
    std::string_view Rest() const { return m_text.substr(m_nPos < m_text.size() ? m_nPos : m_text.size()); }
};

// White space of problem texts: tab, line feed, carriage return, blank and the byte 0xA0.
bool IsProblemTextSpace(char c);

// The next lexeme: an identifier (a letter or digit, then letters, digits, "^" and "_"),
// a special line ("//!", "//#", "//@SortIndications" up to the line end, only with
// bKeepSpecialLines), or one other character; comments are skipped. At the end of the
// text: fails with "Unexpected end of file." when bFailAtEnd, else an empty lexeme.
std::string ScanLexem(TTextCursor& cursor, bool bFailAtEnd, bool bKeepSpecialLines);
// ScanLexem cut at its first carriage return.
std::string NextLexem(TTextCursor& cursor, bool bFailAtEnd = true, bool bKeepSpecialLines = false);
// A lexeme that must be an identifier, else "Alphanumeric identifier expected. Found: ".
std::string NextIdentifier(TTextCursor& cursor);
// Skips blanks and tabs; the characters up to the next blank, tab or line feed.
std::string NextWord(TTextCursor& cursor);
// Skips white space; the run of letters, digits and "/"; skips white space again.
std::string NextFenWord(TTextCursor& cursor);
// The first character after tabs, line feeds and blanks is "}" (the cursor stays).
bool IsClosingBracketNext(const TTextCursor& cursor);
// Reads the next lexeme (failing at the end); throws the message when it is not the
// expected one.
void ExpectLexem(TTextCursor& cursor, std::string_view expected, const char* szMessage);

// The square (file + 8 x rank) of a file letter in either case and a rank digit; -1 when
// they lie off the board.
int SquareFromText(char file, char rank);

// A lexeme as messages quote it: cut to 40 characters with "..." after it, and bytes that
// are not printable ASCII written as \xHH, so that a message stays one readable line.
std::string QuoteLexeme(std::string_view lexeme);

// Upper-cases ASCII letters.
std::string ToUpperAscii(std::string_view text);
// A number from the leading digits of an identifier (no digits: 0). Throws
// "Number out of range: " and the text when the value lies outside nMin..nMax.
int64_t ReadBoundedNumber(std::string_view text, int64_t nMin, int64_t nMax);

// One move of a moves section in long notation ("e2-e4", "Ng1:f3", "e7-e8Q", "0-0",
// "0-0-0"); false, with the cursor where it was, when the next lexeme is no move. The
// position is not consulted.
bool ParseMoveText(const TChessboard* pPosition, TTextCursor& cursor, TMove& move, bool bWhite);

// Up to 64 distinct squares in the order first met, separated by white space or commas.
// Throws "Error in ParseSetOfSquares: " followed by the whole text.
CSquareSet ParseSetOfSquares(const std::string& sText);

// "%d".
std::string IntToString(int64_t n);
