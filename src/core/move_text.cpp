#include "core/move_text.h"

#include <cstring>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "platform/files.h"
#include "core/figure_letters.h"
#include "platform/narrow_text.h"

namespace {

char FileLetter(uint8_t square) { return char('a' + (square & 7)); }
int RankNumber(uint8_t square) { return (square >> 3) + 1; }

// From square, separator, to square: five characters and a zero.
void WriteSquares(char* out, TMove move, char separator) {
    out[0] = FileLetter(move.from);
    out[1] = char('0' + RankNumber(move.from));
    out[2] = separator;
    out[3] = FileLetter(move.to);
    out[4] = char('0' + RankNumber(move.to));
    out[5] = 0;
}

bool IsCastlingStep(TMove move) {
    int df = (move.from & 7) - (move.to & 7);
    return df >= 2 || df <= -2;
}

}  // namespace

char PieceKindLetter(uint8_t kind) {
    switch (kind) {
        case KIND_KING: return 'K';
        case KIND_PAWN: return ' ';
        case KIND_BISHOP: return 'B';
        case KIND_ROOK: return 'R';
        case KIND_QUEEN: return 'Q';
        case KIND_KNIGHT: return 'N';
        default: return 'E';
    }
}

char MoveToText(TMove move, char* buffer, uint8_t chPieceCode, bool bCapture) {
    if (move.from == move.to) {
        std::strcpy(buffer, "-");
        return '-';
    }
    buffer[0] = 0;
    if (move.from > 63 || move.to > 63) return 0;
    const uint8_t promotion = move.kind & MOVE_KIND_MASK;
    const uint8_t pieceKind = chPieceCode & KIND_MASK;
    if (promotion == 0 && pieceKind == KIND_KING && IsCastlingStep(move)) {
        std::strcpy(buffer, (move.to & 7) == 6 ? "0-0" : "0-0-0");
        return '0';
    }
    char* p = buffer;
    if (promotion == 0 && pieceKind != KIND_PAWN) *p++ = PieceKindLetter(pieceKind);
    WriteSquares(p, move, bCapture ? ':' : '-');
    p += 5;
    if (promotion != 0) *p++ = PieceKindLetter(promotion);
    *p = 0;
    return p[-1];
}

void MoveToTextOnBoard(TMove move, char* buffer, const uint8_t* squares) {
    char text[16];
    char* p = text;
    const uint8_t promotion = move.kind & MOVE_KIND_MASK;
    const bool onBoard = squares != nullptr && move.from < 64 && move.to < 64;
    char separator = '-';
    if (onBoard) {
        const uint8_t piece = squares[move.from];
        const bool king = piece == WHITE_KING || piece == BLACK_KING;
        if (king && IsCastlingStep(move)) {
            const char* castling = move.to < move.from ? "0-0-0" : "0-0";
            if (buffer)
                std::strcpy(buffer, castling);
            else
                std::fputs(castling, stdout);
            return;
        }
        const bool pawn = piece == WHITE_PAWN || piece == BLACK_PAWN;
        if (squares[move.to] != 0) {
            separator = ':';
        } else if (pawn && (move.from & 7) != (move.to & 7)) {
            separator = ':';  // en passant
        }
        if (!pawn) *p++ = piece ? PieceKindLetter(piece & KIND_MASK) : 'E';
    }
    if (move.from > 63 || move.to > 63) {
        p = text;  // no text for squares off the board
    } else {
        WriteSquares(p, move, separator);
        p += 5;
    }
    if (promotion != 0 && p != text) *p++ = PieceKindLetter(promotion);
    *p = 0;
    if (buffer)
        std::strcpy(buffer, text);
    else
        std::fputs(text, stdout);
}

void TextToMove(TMove& move, std::string_view text, bool bWhite) {
    if (text.empty()) throw ChessException("Empty string");
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) throw ChessException("Empty string");
    move.score = 0;
    if (text == "0-0" || text == "0-0-0") {
        move.from = bWhite ? 4 : 60;
        move.to = uint8_t(move.from + (text.size() == 3 ? 2 : -2));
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
    if (!IsAsciiLetter(text[0]) || !IsAsciiLetter(text[3]) || !IsAsciiDigit(text[1]) || !IsAsciiDigit(text[4]))
        throw ChessException("Improper full description of move");
    auto square = [](char file, char rank) -> int {
        char f = (file >= 'a' && file <= 'z') ? char(file - 'a' + 'A') : file;
        if (f < 'A' || f > 'H' || rank < '1' || rank > '8') return -1;
        return (f - 'A') + 8 * (rank - '1');
    };
    int from = square(text[0], text[1]), to = square(text[3], text[4]);
    // Letters past h and the digits 0 and 9 would name squares off the board.
    if (from < 0 || to < 0) throw ChessException("Improper full description of move");
    move.from = uint8_t(from);
    move.to = uint8_t(to);
}

// ---------------------------------------------------------------------------------------
// The text of a position's last move

namespace {

// The moving piece and whether the last move took something, read from the parent when
// there is one.
void GetLastMovePieceAndCapture(const TChessboard& b, uint8_t& piece, bool& capture) {
    const TMove m = b.lastMove;
    piece = 0;
    capture = false;
    if (m.from > 63 || m.to > 63) return;
    if (b.parent) {
        const uint8_t* before = b.parent->squares;
        piece = before[m.from];
        capture = (before[m.to] != 0 && m.from != m.to) ||
                  ((b.squares[m.to] & KIND_PAWN) != 0 && (m.from & 7) != (m.to & 7) && before[m.to] == 0);
    } else {
        piece = b.squares[m.to];
    }
}

}  // namespace

void TChessboard::GetLastMoveTextToBuffer(char* buffer) const {
    uint8_t piece;
    bool capture;
    GetLastMovePieceAndCapture(*this, piece, capture);
    MoveToText(lastMove, buffer, piece, capture);
}

TMoveRecord TChessboard::GetLastMoveText() const {
    char text[8];
    GetLastMoveTextToBuffer(text);
    return TMoveRecord{lastMove, text};
}

// ---------------------------------------------------------------------------------------
// Proof tree

void TProofTreeNode::AddRegisterMarker() {
    auto marker = std::make_unique<TProofTreeNode>();
    marker->move = {REGISTER_MARK_SQUARE, REGISTER_MARK_SQUARE, 0, 0};
    children.push_back(std::move(marker));
}

void TProofTreeNode::Print(FILE* file, int depth) const {
    if (move.from == ROOT_SQUARE && move.to == ROOT_SQUARE) {
        for (const auto& child : children) child->Print(file, depth);
        return;
    }
    for (int i = 0; i < depth; ++i) std::fputc('\t', file);
    if (move.from == REGISTER_MARK_SQUARE && move.to == REGISTER_MARK_SQUARE) {
        std::fputs("From temporary register\n", file);
        return;
    }
    std::fprintf(file, "%c%d-%c%d\n", 'a' + (move.from & 7), (move.from >> 3) + 1, 'a' + (move.to & 7),
                 (move.to >> 3) + 1);
    for (const auto& child : children) child->Print(file, depth + 1);
}

void TProofTreeNode::AppendToLogFile(const std::wstring& path) const {
    if (children.empty()) return;
    FILE* file = platform::OpenFile(path, "a");
    if (!file) return;
    std::fputs(std::string(58, '-').c_str(), file);
    std::fputc('\n', file);
    Print(file, 0);
    std::fclose(file);
}

std::wstring GetProofTreeLogName(uint32_t nProblemNumber) {
    return L"P" + std::to_wstring(nProblemNumber) + L".log";
}
