#include "core/move_text.h"

#include <cstdio>
#include <cstring>

#include "core/chess_exception.h"
#include "problems/figure_letters.h"

namespace {

char KindLetter(uint8_t kind)
{
    switch (kind) {
        case 1: return 'K';
        case 2: return ' ';
        case 4: return 'B';
        case 8: return 'R';
        case 12: return 'Q';
        case 16: return 'N';
        default: return 'E';
    }
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// File letter a-h (either case) and rank digit 1-8, else -1.
int SquareFromChars(char file, char rank)
{
    const char f = (file >= 'a' && file <= 'z') ? char(file - 'a' + 'A') : file;
    if (f < 'A' || f > 'H' || rank < '1' || rank > '8')
        return -1;
    return (f - 'A') + 8 * (rank - '1');
}

}  // namespace

char MoveToText(TMove move, char* buffer, uint8_t chPieceCode, bool bCapture)
{
    if (move.from == move.to) {
        std::strcpy(buffer, "-");
        return '-';
    }
    buffer[0] = 0;
    if (move.from > 63 || move.to > 63)
        return 0;
    char text[16];
    std::snprintf(text, sizeof text, "%c%d%c%c%d", 'a' + (move.from & 7), (move.from >> 3) + 1,
                  bCapture ? ':' : '-', 'a' + (move.to & 7), (move.to >> 3) + 1);
    const uint8_t promotion = move.kind & MOVE_KIND_MASK;
    const uint8_t pieceKind = chPieceCode & 0x1F;
    if (promotion != 0) {
        const size_t n = std::strlen(text);
        text[n] = KindLetter(promotion);
        text[n + 1] = 0;
        std::strcpy(buffer, text);
        return text[n];
    }
    if (pieceKind == 2) {
        std::strcpy(buffer, text);
        return text[std::strlen(text) - 1];
    }
    if (pieceKind == 1) {
        const int df = (move.from & 7) - (move.to & 7);
        if (df >= 2 || df <= -2) {
            std::strcpy(buffer, (move.to & 7) == 6 ? "0-0" : "0-0-0");
            return '0';
        }
    }
    buffer[0] = KindLetter(pieceKind);
    std::strcpy(buffer + 1, text);
    return buffer[std::strlen(buffer) - 1];
}

void TextToMove(TMove& move, std::string_view text, bool bWhite)
{
    if (text.empty())
        throw ChessException("Empty string");
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (text.empty())
        throw ChessException("Empty string");
    move.score = 0;
    if (text == "0-0") {
        move.from = bWhite ? 4 : 60;
        move.to = bWhite ? 6 : 62;
        move.kind = 0;
        return;
    }
    if (text == "0-0-0") {
        move.from = bWhite ? 4 : 60;
        move.to = bWhite ? 2 : 58;
        move.kind = 0;
        return;
    }
    move.kind = 0;
    if (IsAsciiLetter(text.back())) {
        move.kind = FigureLetterToKind(text.back());
        text.remove_suffix(1);
    }
    if (text.size() == 6)
        text.remove_prefix(1);  // the piece letter in front is not read
    else if (text.size() != 5)
        throw ChessException("Improper string length");
    const int from = SquareFromChars(text[0], text[1]);
    const int to = SquareFromChars(text[3], text[4]);
    if (from < 0 || to < 0)
        throw ChessException("Improper full description of move");
    move.from = uint8_t(from);
    move.to = uint8_t(to);
}
