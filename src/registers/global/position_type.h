// Position types of the endgame tables: the men besides the two kings, their name in the
// material alphabet, the numeric type code (the key of the register cache) and the base
// name of the type's data files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TChessboard;
struct CSquareSet;

// The material alphabet; the letter at position k - 1 has the letter code k:
// white queen, rook, bishop, knight, pawn; black queen, rook, bishop, knight, pawn;
// a white pawn on rank 8 and a black pawn on rank 1 (promotion squares).
inline constexpr std::string_view kMaterialAlphabet = "QRBNPqrbnpXx";
inline constexpr std::uint32_t kMaxPlainTypeMen = 5;  // besides the kings

// Letter code 1 .. 12 of a letter of the alphabet; 0 for any other character.
constexpr std::uint32_t GetMaterialLetterCode(char cLetter)
{
    const std::size_t nPos = kMaterialAlphabet.find(cLetter);
    return nPos == std::string_view::npos ? 0 : static_cast<std::uint32_t>(nPos + 1);
}

// Board piece code of a type letter (Q 0x4C, R 0x48, B 0x44, N 0x50, P 0x42, and the
// black codes for the lower-case letters, kings K 0x41 and k 0x81); 0 for other letters.
constexpr std::uint8_t GetTypeLetterPieceCode(char cLetter)
{
    switch (cLetter) {
    case 'K': return 0x41;
    case 'Q': return 0x4C;
    case 'R': return 0x48;
    case 'B': return 0x44;
    case 'N': return 0x50;
    case 'P': return 0x42;
    case 'k': return 0x81;
    case 'q': return 0x8C;
    case 'r': return 0x88;
    case 'b': return 0x84;
    case 'n': return 0x90;
    case 'p': return 0x82;
    default: return 0;
    }
}

// Type code of a plain type name: code = code * 16 + letter code for every letter, then
// times 2 (the low bit marks custom types). Letters outside the alphabet count as code 0.
std::uint64_t GetTypeCodeFromName(std::string_view sName);

// Type name spelled from a code: the low bit dropped, one letter per 4-bit group from the
// most significant non-zero group on, at most seven letters; a group that is no letter
// code (0, 13 .. 15) is written as '?'.
std::string GetTypeNameFromCode(std::uint64_t nCode);

// Counts of the men besides the kings, in name order: white Q R B N P, black q r b n p.
struct TMaterialCounts {
    std::uint8_t m_aCounts[10];
};

// Plain type code of the material, 0 when there are more than five men besides the kings.
std::uint64_t GetPositionTypeCodeFromCounts(const TMaterialCounts& counts);
// Plain type name of the material ("QQr"); empty for bare kings.
std::string GetPositionTypeNameFromCounts(const TMaterialCounts& counts);

// The material of a position from its piece counters.
TMaterialCounts GetMaterialCounts(const TChessboard& position);
// Number of men besides the kings, from the piece counters.
std::uint32_t CountMenBesideKings(const TChessboard& position);
// Plain type code of the position's material; 0 with more than five men besides the kings.
std::uint64_t GetPositionTypeCode(const TChessboard& position);
// The code the register lookups use: the plain code with at most five men besides the
// kings (the lists untouched), otherwise the code of the position's custom type, or 0.
std::uint64_t GetPositionTypeCodeForLookup(const TChessboard& position, CSquareSet& fixedSquares,
                                           CSquareSet& capturableSquares);
// The same for the position shown in the main window: the custom branch runs at any ply
// and without the plies conditions of its blocked-camp tests.
std::uint64_t GetPositionTypeCodeForShownBoard(const TChessboard& position, CSquareSet& fixedSquares,
                                               CSquareSet& capturableSquares);

// ---- Custom types of blocked positions ----------------------------------------------
// A custom type keeps its fixed men on their squares and enumerates the others; its name
// lists the free men ("K", "Q" ... "k", "q" ..., each free black pawn "p(e7)" with the
// highest square it can have come from), then "+", a letter and the squares of each
// kind's fixed men: Qkp(e7)+Ka1+Pe4f5.

// The key of the custom type (low bit set, never 0), 0 when more than seven men would be
// free. Equal names give equal keys; it is a 64-bit hash of the name, so two different
// types of one run practically never meet (the key is never stored in a file).
std::uint64_t GetCustomTypeCode(const TChessboard& position, const CSquareSet& fixedSquares,
                                const CSquareSet& capturableSquares);
// The custom name of a placement; bWithoutReach leaves the "(..)" groups out.
std::string GetCustomTypeName(const std::uint8_t* pSquares, const CSquareSet& fixedSquares, bool bWithoutReach);
// Appends "+", the letter and the squares of the fixed men of one piece code (nothing when
// the kind has none).
void AppendFixedPieces(std::string& sName, const std::uint8_t* pSquares, std::uint8_t nPieceCode, char cLetter,
                       const CSquareSet& fixedSquares);
// Rank index (0 .. 6) of the highest square the black pawn on nSquare can have come from:
// up its file until rank 7, a fixed square, a fixed white man that would have taken it on
// the way, or a square another pawn of the name already came from (origins records the
// squares found, so a second pawn on the file stops below the first one's origin).
std::uint8_t GetBlackPawnReachRank(std::uint8_t nSquare, const std::uint8_t* pSquares, const CSquareSet& fixedSquares,
                                   CSquareSet& origins);

// Plain type name of the position's material.
std::string GetPositionTypeName(const TChessboard& position);
// The name of the type GetPositionTypeCodeForLookup finds: the custom name when it fixed
// squares, otherwise the plain name.
std::string GetPositionTypeNameForLookup(const TChessboard& position);

// Base name of a type's data files: "_" after every lower-case letter, so that names
// differing only in case (QN, Qn) name different files on case-blind file systems. In
// custom names the rule holds before the first "+" outside parentheses; after a "+" only
// a lower-case letter right behind a "+" gets the "_".
std::string GetPrecalcFileBaseName(std::string_view sTypeName);

// Steps K strictly increasing values in 0 .. N-1 to the next K-subset in lexicographic
// order and returns true; after the last subset returns false with the values cleared.
// Starting from 0, 1, ..., K-1 it visits all C(N, K) subsets.
template <typename TValue>
bool NextCombination(std::uint32_t nN, std::uint32_t nK, TValue* pValues)
{
    for (std::uint32_t i = nK; i-- > 0;) {
        if (static_cast<std::uint32_t>(pValues[i]) < i + nN - nK) {
            ++pValues[i];
            for (std::uint32_t j = i + 1; j < nK; ++j) {
                pValues[j] = static_cast<TValue>(pValues[j - 1] + 1);
            }
            return true;
        }
        pValues[i] = 0;
    }
    return false;
}
