#include "core/fen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/chess_exception.h"
#include "core/chessboard_id.h"
#include "parallel/search_context.h"
#include "core/figure_letters.h"
#include "platform/narrow_text.h"

namespace {

constexpr uint8_t E1 = 4, A1 = 0, H1 = 7, E8 = 60, A8 = 56, H8 = 63;

// How many records a chain walk visits at most (the ply slots of a context and a root).
constexpr int kMaxChain = 601 + 64;

bool CanCastle(const TChessboard& p, const TChessboard& root, uint8_t king, uint8_t kingSq, uint8_t rook,
               uint8_t rookSq) {
    return p.squares[kingSq] == king && p.squares[rookSq] == rook && root.squares[kingSq] == king &&
           root.squares[rookSq] == rook && NoLineMoveEndsOn(p, kingSq, rookSq);
}

char PlacementLetter(uint8_t code) {
    if (code == WHITE_PAWN) return 'P';
    if (IsBlackPawnCode(code)) return 'p';
    char c;
    switch (code & KIND_MASK) {
        case KIND_KING: c = 'K'; break;
        case KIND_BISHOP: c = 'B'; break;
        case KIND_ROOK: c = 'R'; break;
        case KIND_QUEEN: c = 'Q'; break;
        case KIND_KNIGHT: c = 'N'; break;
        default: c = 'E'; break;  // no piece this program knows
    }
    return (code & COLOR_BLACK) ? char(c - 'A' + 'a') : c;
}

// Writes the placement; returns the number of characters (at most 71).
size_t WritePlacement(const uint8_t* squares, char* out) {
    size_t n = 0;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            uint8_t code = squares[8 * rank + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) out[n++] = char('0' + empty), empty = 0;
            out[n++] = PlacementLetter(code);
        }
        if (empty) out[n++] = char('0' + empty);
        if (rank) out[n++] = '/';
    }
    return n;
}

std::vector<std::string_view> SplitFields(std::string_view placement) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        size_t slash = placement.find('/', start);
        fields.push_back(placement.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return fields;
}

// One rank field as 8 cells (0 = empty, otherwise the character); characters past the
// eighth cell are cut. *pCells receives the pieces of the field.
void FieldToCells(std::string_view field, char* cells) {
    int n = 0;
    for (char c : field) {
        if (n >= 8) break;
        if (c >= '1' && c <= '8') {
            for (int k = 0; k < c - '0' && n < 8; ++k) cells[n++] = 0;
        } else if (c != '0' && !IsAsciiDigit(c)) {
            cells[n++] = c;
        }
    }
    while (n < 8) cells[n++] = 0;
}

std::string CellsToField(const char* cells) {
    std::string out;
    int empty = 0;
    for (int i = 0; i < 8; ++i) {
        if (!cells[i]) {
            ++empty;
            continue;
        }
        if (empty) out.push_back(char('0' + empty)), empty = 0;
        out.push_back(cells[i]);
    }
    if (empty) out.push_back(char('0' + empty));
    return out;
}

template <int Step>
std::string ShiftFiles(std::string_view placement, int* pLost) {
    int lost = 0;
    std::string out;
    auto fields = SplitFields(placement);
    for (size_t i = 0; i < fields.size(); ++i) {
        char cells[8], moved[8] = {};
        FieldToCells(fields[i], cells);
        for (int f = 0; f < 8; ++f) {
            if (!cells[f]) continue;
            int t = f + Step;
            if (t < 0 || t > 7)
                ++lost;
            else
                moved[t] = cells[f];
        }
        if (i) out.push_back('/');
        out += CellsToField(moved);
    }
    if (pLost) *pLost = lost;
    return out;
}

int CountPieces(std::string_view field) {
    int n = 0;
    for (char c : field)
        if (!IsAsciiDigit(c)) ++n;
    return n;
}

// Differences between two placements as CountPlacementDifferences counts them (no transforms).
uint8_t CompareExpandedPlacements(std::string_view mine, std::string_view theirs) {
    unsigned count = 0;
    int missing[256] = {}, extra[256] = {};
    size_t i = 0, j = 0;
    for (int rank = 0; rank < 8; ++rank) {
        uint8_t a[8], b[8];
        i = ExpandFenRank(mine, i, a);
        j = ExpandFenRank(theirs, j, b);
        for (int f = 0; f < 8; ++f) {
            if (a[f] == b[f]) continue;
            ++count;
            if (b[f] == 0) ++missing[a[f]];
            if (a[f] == 0) ++extra[b[f]];
        }
    }
    for (uint8_t code : {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN, BLACK_KING,
                         BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN})
        count -= unsigned(std::min(missing[code], extra[code]));
    return uint8_t(count);
}

}  // namespace

bool NoLineMoveEndsOn(const TChessboard& p, uint8_t a, uint8_t b) {
    const TChessboard* q = &p;
    for (int n = 0; q && q->parent && n < kMaxChain; ++n, q = q->parent)
        if (q->lastMove.to == a || q->lastMove.to == b) return false;
    return true;
}

const TChessboard& GetCastlingRootPosition(const TChessboard& p) {
    return p.context && p.context->m_SearchData.m_pRootPos ? *p.context->m_SearchData.m_pRootPos : p;
}

TCastlingRights GetCastlingAvailability(const TChessboard& p) {
    const TChessboard& root = GetCastlingRootPosition(p);
    return {CanCastle(p, root, WHITE_KING, E1, WHITE_ROOK, H1), CanCastle(p, root, WHITE_KING, E1, WHITE_ROOK, A1),
            CanCastle(p, root, BLACK_KING, E8, BLACK_ROOK, H8), CanCastle(p, root, BLACK_KING, E8, BLACK_ROOK, A8)};
}

bool TChessboard::SetFromFEN(std::string_view text, bool* pCastlingNote, bool* pEnPassantNote) {
    // The text without leading and trailing blanks, as a view: reading allocates nothing.
    std::string_view trimmed = text;
    while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.remove_suffix(1);
    bool grantWK = true, grantWQ = true, grantBK = true, grantBQ = true, enPassant = false;
    std::string_view placement = trimmed;

    size_t firstBlank = text.find(' ');
    if (firstBlank != std::string_view::npos) {
        std::string_view rest = text.substr(firstBlank);
        grantWK = rest.find('K') != std::string_view::npos;
        grantWQ = rest.find('Q') != std::string_view::npos;
        grantBK = rest.find('k') != std::string_view::npos;
        grantBQ = rest.find('q') != std::string_view::npos;
        placement = firstBlank == 0 ? std::string_view() : trimmed.substr(0, std::min(firstBlank, trimmed.size()));

        auto skipBlanks = [&](size_t i) {
            while (i < text.size() && text[i] == ' ') ++i;
            return i;
        };
        size_t side = skipBlanks(firstBlank);
        size_t afterSide = text.find(' ', side + 1);
        if (side < text.size() && afterSide != std::string_view::npos) {
            size_t castling = skipBlanks(afterSide);
            size_t afterCastling = text.find(' ', castling + 1);
            if (castling < text.size() && afterCastling != std::string_view::npos) {
                size_t ep = skipBlanks(afterCastling);
                enPassant = ep >= text.size() || text[ep] != '-';
            }
        }
    }

    if (placement.find('{') != std::string_view::npos || placement.find('/') == std::string_view::npos) return false;

    uint8_t board[64] = {};
    size_t fieldStart = 0;
    int field = 0;
    for (;; ++field) {
        if (field >= 8) return false;
        size_t slash = placement.find('/', fieldStart);
        std::string_view ranks = placement.substr(fieldStart, slash == std::string_view::npos ? std::string_view::npos
                                                                                              : slash - fieldStart);
        int rank = 7 - field;
        int files = 0;
        for (char c : ranks) {
            if (files >= 8) return false;
            if (IsAsciiDigit(c)) {
                if (c < '1' || c > '8') return false;
                files += c - '0';
            } else if (IsAsciiLetter(c)) {
                uint8_t kind = FigureLetterToKind(c);
                board[8 * rank + files] = uint8_t(kind | (c > '`' ? COLOR_BLACK : COLOR_WHITE));
                ++files;
            } else {
                return false;
            }
        }
        if (files != 8) return false;
        if (slash == std::string_view::npos) break;
        fieldStart = slash + 1;
    }
    if (field != 7) return false;

    std::memcpy(squares, board, 64);
    InitFromSquares(true);

    TCastlingRights rights = GetCastlingAvailability(*this);
    if (pCastlingNote && ((rights.whiteShort && !grantWK) || (rights.whiteLong && !grantWQ) ||
                          (rights.blackShort && !grantBK) || (rights.blackLong && !grantBQ)))
        *pCastlingNote = true;
    if (enPassant && pEnPassantNote) *pEnPassantNote = true;
    return true;
}

char* TChessboard::WriteFEN(char* buffer, bool bPlacementOnly, int moveNumber) const {
    char text[FEN_BUFFER_SIZE];
    size_t n = WritePlacement(squares, text);
    if (!bPlacementOnly) {
        bool white = IsWhiteToMove();
        text[n++] = ' ';
        text[n++] = white ? 'w' : 'b';
        text[n++] = ' ';
        TCastlingRights r = GetCastlingAvailability(*this);
        size_t before = n;
        if (r.whiteShort) text[n++] = 'K';
        if (r.whiteLong) text[n++] = 'Q';
        if (r.blackShort) text[n++] = 'k';
        if (r.blackLong) text[n++] = 'q';
        if (n == before) text[n++] = '-';
        text[n++] = ' ';
        int ep = -1;
        uint8_t onTo = squares[lastMove.to & 63];
        if (white) {
            if (parent && onTo == WHITE_PAWN && lastMove.to - lastMove.from == 16) ep = lastMove.from + 8;
        } else if (IsBlackPawnCode(onTo) && lastMove.from - lastMove.to == 16) {
            ep = lastMove.to + 8;
        }
        if (ep >= 0 && ep < 64) {
            text[n++] = char('A' + FileOf(uint8_t(ep)));
            text[n++] = char('1' + RankOf(uint8_t(ep)));
        } else {
            text[n++] = '-';
        }
        int number = moveNumber ? moveNumber : (int(rootPlies) - int(pliesLeft)) / 2 + 1;
        n += size_t(std::snprintf(text + n, sizeof text - n, " 0 %d", number));
        n = std::min(n, sizeof text - 1);
    }
    text[n] = 0;
    std::memcpy(buffer, text, n + 1);
    return buffer;
}

std::string TChessboard::GetFEN(bool bPlacementOnly) const {
    char buffer[FEN_BUFFER_SIZE];
    return WriteFEN(buffer, bPlacementOnly, 0);
}

uint8_t TChessboard::CountPlacementDifferences(std::string_view placement, bool bAllowTransforms) const {
    char mine[FEN_BUFFER_SIZE];
    mine[WritePlacement(squares, mine)] = 0;
    uint8_t best = CompareExpandedPlacements(mine, placement);
    if (!bAllowTransforms) return best;

    // The mirror (files a-h swapped) costs one more.
    best = std::min<uint8_t>(best, uint8_t(CompareExpandedPlacements(mine, MirrorPlacement(placement)) + 1));

    int lost = 0, lost2 = 0;
    auto consider = [&](const std::string& shifted, int piecesLost) {
        best = std::min<uint8_t>(best, uint8_t(CompareExpandedPlacements(mine, shifted) + piecesLost));
    };
    std::string left = ShiftPlacementLeft(placement, &lost);
    consider(left, lost);
    consider(ShiftPlacementLeft(left, &lost2), lost + lost2);
    std::string right = ShiftPlacementRight(placement, &lost);
    consider(right, lost);
    consider(ShiftPlacementRight(right, &lost2), lost + lost2);
    std::string up = ShiftPlacementUp(placement, &lost);
    if (!up.empty()) consider(up, lost);
    std::string down = ShiftPlacementDown(placement, &lost);
    if (!down.empty()) consider(down, lost);
    return best;
}

bool TChessboard::SetSquaresFromIdText(std::string_view text) {
    try {
        TChessboardId id;
        if (!id.FromAlphanum6(text)) return false;
        uint8_t board[64];
        id.ToSquares(board);
        std::memcpy(squares, board, 64);
        return true;
    } catch (...) {
        return false;
    }
}

bool IsValidFEN(std::string_view text) {
    TChessboard board(true);
    bool ok = false;
    try {
        ok = board.SetFromFEN(text, nullptr, nullptr);
    } catch (...) {
        ok = false;
    }
    FreeSearchContext(&board);
    return ok;
}

bool LooksLikeFenPlacement(std::wstring_view text) {
    int slashes = 0, whiteKings = 0, blackKings = 0, cells = 0;
    for (wchar_t c : text) {
        if (c == L'/') {
            ++slashes;
        } else if (c >= L'A' && c <= L'Z') {
            ++cells;
            whiteKings += c == L'K';
        } else if (c >= L'a' && c <= L'z') {
            ++cells;
            blackKings += c == L'k';
        } else if (c >= L'1' && c <= L'9') {
            cells += c - L'0';
        } else {
            break;
        }
    }
    return slashes == 7 && whiteKings == 1 && blackKings == 1 && cells == 64;
}

std::string MirrorPlacement(std::string_view placement) {
    std::string mirror;
    auto fields = SplitFields(placement);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) mirror.push_back('/');
        mirror.append(fields[i].rbegin(), fields[i].rend());
    }
    return mirror;
}

std::string ShiftPlacementUp(std::string_view placement, int* pLost) {
    size_t slash = placement.find('/');
    if (pLost) *pLost = 0;
    if (slash == std::string_view::npos) return std::string();
    if (pLost) *pLost = CountPieces(placement.substr(0, slash));
    return std::string(placement.substr(slash + 1)) + "/8";
}

std::string ShiftPlacementDown(std::string_view placement, int* pLost) {
    size_t slash = placement.rfind('/');
    if (pLost) *pLost = 0;
    if (slash == std::string_view::npos) return std::string();
    if (pLost) *pLost = CountPieces(placement.substr(slash + 1));
    return "8/" + std::string(placement.substr(0, slash));
}

std::string ShiftPlacementRight(std::string_view placement, int* pLost) { return ShiftFiles<1>(placement, pLost); }

std::string ShiftPlacementLeft(std::string_view placement, int* pLost) { return ShiftFiles<-1>(placement, pLost); }

size_t ExpandFenRank(std::string_view text, size_t index, uint8_t* out) {
    int n = 0;
    while (n < 8 && index < text.size()) {
        char c = text[index];
        if (c == '/') break;
        ++index;
        uint8_t code = LetterToPieceCode[uint8_t(c)];
        if (code) {
            out[n++] = code;
        } else if (c >= '1' && c <= '8') {
            for (int k = 0; k < c - '0' && n < 8; ++k) out[n++] = 0;
        } else {
            out[n++] = 0;
        }
    }
    while (n < 8) out[n++] = 0;
    // Whatever the field holds beyond eight squares belongs to no square.
    while (index < text.size() && text[index] != '/') ++index;
    if (index < text.size()) ++index;
    return index;
}
