#pragma once
// Reading free-form problem texts (a problem copied from a database web page): the FEN,
// the stipulation, the award, the year, the authors and the database references.
#include <cstdint>
#include <string>

struct TChessboard;

struct TProblemInfo {
    bool found = false;         // at least one item was recognised
    std::string fen;            // the last line that looks like a FEN placement
    std::wstring authors;       // joined with ", "
    uint32_t year = 0;          // 1000..2999; 0 none
    int16_t award = 0;          // 0 none, 1 first, 2 second, 3 third prize or place
    std::wstring reference;     // database reference of the first line, with further ones
    uint32_t moves = 0;         // n of "#n"; 0 none
};

// A source line "Albrecht: x", "PDB: x" or "Meson: x": true with the short form ("Ax",
// "x", "Mx") in wsOut; otherwise false and wsOut empty.
bool ParseSourceReference(const std::wstring& wsLine, std::wstring& wsOut);

// Reads the text line by line; lines that match nothing are skipped.
TProblemInfo ParseProblemInfo(const std::wstring& wsText);

// The stipulation, description, award tag and FEN that ParseProblemInfo found go into the
// position and its problem.
void ApplyProblemInfo(TChessboard& position, const TProblemInfo& info);
