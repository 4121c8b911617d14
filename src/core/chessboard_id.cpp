#include "core/chessboard_id.h"

#include <cstring>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/narrow_text.h"

namespace {

// Piece codes by identifier index.
constexpr uint8_t kIndexToCode[12] = {WHITE_KING, BLACK_KING, WHITE_PAWN,   BLACK_PAWN,   WHITE_QUEEN,  BLACK_QUEEN,
                                      WHITE_ROOK, BLACK_ROOK, WHITE_BISHOP, BLACK_BISHOP, WHITE_KNIGHT, BLACK_KNIGHT};

int PieceIndexOf(uint8_t code) {
    for (int i = 0; i < 12; ++i)
        if (kIndexToCode[i] == code) return i;
    return -1;
}

char Alphanum6Char(unsigned v) {
    if (v < 10) return char('0' + v);
    if (v < 36) return char('a' + (v - 10));
    if (v < 62) return char('A' + (v - 36));
    if (v == 62) return '(';
    if (v == 63) return ')';
    throw ChessException("Error in ToAlphanum6");
}

int Alphanum6Value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
    if (c >= 'A' && c <= 'Z') return 36 + (c - 'A');
    if (c == '(') return 62;
    if (c == ')') return 63;
    return -1;
}

}  // namespace

void TChessboardId::Clear() {
    bitCount = 0;
    std::memset(bits, 0, sizeof bits);
}

void TChessboardId::AppendBit(bool bit) {
    if (bitCount / 8 >= int(sizeof bits)) throw ChessException("Exception in TChessboardId");
    uint8_t mask = uint8_t(1u << (bitCount & 7));
    if (bit)
        bits[bitCount >> 3] |= mask;
    else
        bits[bitCount >> 3] &= uint8_t(~mask);
    ++bitCount;
}

void TChessboardId::FromBoard(const uint8_t* squares) {
    Clear();
    for (int sq = 0; sq < 64; ++sq) {
        uint8_t code = squares[sq];
        if (code == 0) {
            ++bitCount;
            continue;
        }
        int index = PieceIndexOf(code);
        if (index < 0) throw ChessException("Unknown figure code");
        AppendBit(true);
        for (int b = 0; b < 4; ++b) AppendBit((index >> b) & 1);
    }
}

std::string TChessboardId::ToAlphanum6() const {
    std::string out;
    out.reserve((bitCount + 5) / 6);
    for (int start = 0; start < bitCount; start += 6) {
        unsigned v = 0;
        for (int b = 0; b < 6; ++b)
            if (GetBit(start + b)) v |= 1u << b;
        out.push_back(Alphanum6Char(v));
    }
    return out;
}

bool TChessboardId::FromAlphanum6(std::string_view text) {
    Clear();
    try {
        for (char c : text) {
            int v = Alphanum6Value(c);
            if (v < 0) return false;
            for (int b = 0; b < 6; ++b) AppendBit((v >> b) & 1);
        }
    } catch (const ChessException&) {
        return false;
    }
    return true;
}

uint8_t* TChessboardId::ToSquares(uint8_t* out) const {
    int i = 0, square = 0;
    while (i < bitCount) {
        if (!GetBit(i)) {
            out[square] = 0;
            i += 1;
        } else {
            // The four index bits must lie inside the string.
            if (i + 4 >= bitCount) throw ChessException("Wrong chessboard id");
            int index = 0;
            for (int b = 0; b < 4; ++b)
                if (GetBit(i + 1 + b)) index |= 1 << b;
            if (index >= 12) throw ChessException("Unknown figure short code");
            out[square] = kIndexToCode[index];
            i += 5;
        }
        if (++square == 64) return out;
    }
    throw ChessException("Wrong chessboard id");
}

std::string TChessboardId::GetFileStem() const {
    std::string text = ToAlphanum6();
    return text + "." + GetLetterCaseCode(text);
}

std::wstring TChessboardId::BuildFilePath(std::wstring_view folder, std::wstring_view extension) const {
    std::wstring name = platform::Utf8ToWide(GetFileStem());
    name += extension;
    return platform::BuildPath(platform::JoinPath(folder, name));
}

std::wstring TChessboardId::GetTablebaseCachePath() const {
    return BuildFilePath(L"SavedTmpSyzygyData", L".lichess");
}
