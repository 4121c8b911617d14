#pragma once
// The identifier of a piece placement: per square one presence bit, then for a piece its
// four-bit index, least significant bit first; at most 320 bits. Its text (six bits per
// character, 0-9 a-z A-Z ( )) names files on disk, so the layout is fixed.
#include <cstdint>
#include <string>
#include <string_view>

struct TChessboardId {
    static constexpr int16_t MAX_BITS = 320;

    int16_t bitCount = 0;
    uint8_t bits[40] = {};

    void Clear();
    // Encodes 64 square bytes. Throws ChessException "Unknown figure code" for a byte that
    // is no piece, "Exception in TChessboardId" when the buffer is full.
    void FromBoard(const uint8_t* squares);
    // Throws ChessException "Exception in TChessboardId" when the buffer is full.
    void AppendBit(bool bit);
    bool GetBit(int n) const { return n < bitCount && (bits[n >> 3] >> (n & 7) & 1); }

    std::string ToAlphanum6() const;
    // False at the first character outside the alphabet or when the buffer overflows.
    bool FromAlphanum6(std::string_view text);
    // Decodes into 64 bytes and returns out. Throws ChessException "Wrong chessboard id" when
    // the bits end before the 64th square, "Unknown figure short code" for index 12-15.
    uint8_t* ToSquares(uint8_t* out) const;

    // The shared stem of every file named after a placement: the text, a dot and the
    // letter-case code of the text.
    std::string GetFileStem() const;
    // <start directory>/<folder>/<stem><extension>. The stem holds only [0-9a-zA-Z().],
    // so the file stays in its folder.
    std::wstring BuildFilePath(std::wstring_view folder, std::wstring_view extension) const;
    // The cache of online tablebase answers for this placement:
    // SavedTmpSyzygyData/<stem>.lichess below the start directory.
    std::wstring GetTablebaseCachePath() const;
};
