// The precalculated data of one position type (a set of men besides the two kings).
//
// This header holds what the position index needs of a register: the type's name and
// code, its pawn and combination-mode flags, the combination indexes of the runs of equal
// men and the digit weights, together with the index routines themselves. Data storage,
// files and loading live beside it.
#pragma once

#include "registers/global/combination_index.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct TChessboard;

// Returned by the index routines for a position that lacks a man of the register's type:
// such a position has no element, and the value is above every position count.
inline constexpr std::uint64_t kNoPositionIndex = ~std::uint64_t{0};

class TGlobalRegister {
public:
    static constexpr std::size_t kMaxLetters = 8;

    // An empty register (no name, code 0); the generation fills it in.
    TGlobalRegister();
    // The register of a plain type, its name spelled from the code.
    explicit TGlobalRegister(std::uint64_t nTypeCode);
    ~TGlobalRegister();
    TGlobalRegister(const TGlobalRegister&) = delete;
    TGlobalRegister& operator=(const TGlobalRegister&) = delete;

    // Names of the type and its men.
    std::string m_sTypeName;
    std::uint64_t m_nTypeCode = 0;
    std::array<std::uint8_t, kMaxLetters> m_aPawnFlags{};      // per letter before "+": 1 for P or p
    std::array<std::uint64_t, kMaxLetters> m_aDigitWeights{};  // letters, black king, white king
    std::uint8_t m_bLoaded = 0;
    std::uint8_t m_bHasPawns = 0;
    std::uint8_t m_bPawnSquares48 = 0;   // pawn digits run over ranks 2 to 7 only
    std::uint8_t m_bHasX = 0;
    std::uint8_t m_bCombinationMode = 0;  // runs of equal letters are one digit
    // At the first letter of each run of 2 .. 5 equal letters (combination mode only).
    std::vector<std::unique_ptr<CMappingCombinationIndexIntoSetBase>> m_vRunIndexes;
    std::vector<std::uint8_t> m_vRunLengths;
    std::vector<std::uint64_t> m_vRunCounts;
    std::uint8_t m_b2BitMode = 0;
    // Custom types only: squares of the fixed men and the numbering of the other squares
    // (255 for a fixed square, else its number among the free squares in a1..h8 order).
    std::set<std::uint8_t> m_setFixedSquares;
    std::array<std::uint8_t, 64> m_aSquareRenumbering{};

    // Number of men on the board: name length + 2.
    std::uint8_t GetMenCount() const;
    // Number of pawn letters before the first "+", one flag per letter into aFlags.
    std::uint32_t GetPawnMask(std::uint8_t* aFlags) const;
    // Place values of the index digits: one per letter, then the black king's and the
    // white king's; nothing for custom names.
    void ComputeDigitWeights(std::uint64_t* aWeights) const;
    // Builds the combination indexes of the runs of 2 .. 5 equal letters of names with at
    // least four letters; true when at least one was built. Stops (false) when memory runs out.
    bool BuildCombinationIndexes();

    // Index of a position in this register: for types with and without pawns, and for
    // custom types (the first two hand custom types to the third).
    std::uint64_t GetPawnTypeIndex(const TChessboard& position) const;
    std::uint64_t GetPieceTypeIndex(const TChessboard& position) const;
    std::uint64_t GetCustomTypeIndex(const TChessboard& position) const;

    // The index of a board of this type (P = 1 with pawns), and the placement of an index
    // (C = 1 also fills the board's white-piece cache); false for an invalid placement.
    template <int P>
    std::uint64_t GetPositionIndex(const TChessboard& board) const;
    template <int P, int C>
    bool SetUpPositionFromIndex(std::uint64_t nIndex, TChessboard& board) const;

    // The same on bare squares (a1 = 0): the 64 piece codes and the two king squares.
    template <int P>
    std::uint64_t ComputeIndexOfSquares(const std::uint8_t* pSquares, std::uint8_t nWhiteKing,
                                        std::uint8_t nBlackKing) const;
    // Writes the 64 squares and the king squares of an index; false for an invalid
    // placement. aPlacedCodes/aPlacedSquares receive the men in placement order (optional).
    template <int P>
    bool PlaceIndexOnSquares(std::uint64_t nIndex, std::uint8_t* pSquares, std::uint8_t& nWhiteKing,
                             std::uint8_t& nBlackKing, std::uint8_t* aPlacedSquares) const;

    // Square of the man of the n-th letter of a custom name in the position; 255 when absent.
    std::uint8_t GetCustomPieceSquare(const TChessboard& position, std::uint32_t n) const;

private:
    void DeriveLetterTables();
    bool HasRunAt(std::size_t i) const
    {
        return m_bCombinationMode && i < m_vRunLengths.size() && m_vRunLengths[i] >= 2 && m_vRunIndexes[i];
    }
    std::uint32_t GetLetterRadix(std::size_t i) const { return m_aPawnFlags[i] && m_bPawnSquares48 ? 48 : 64; }
    std::uint32_t GetLetterOffset(std::size_t i) const { return m_aPawnFlags[i] && m_bPawnSquares48 ? 8 : 0; }

    // Derived from the name: the letters of a plain name, their piece codes, for each
    // board piece code the first letter that takes it (255 none) and the number of equal
    // letters from there.
    std::uint8_t m_nLetters = 0;
    std::array<std::uint8_t, kMaxLetters> m_aLetterPieceCodes{};
    std::array<std::uint8_t, kMaxLetters> m_aEqualLetters{};
    std::array<std::uint8_t, 256> m_aFirstLetterOfCode{};
};
