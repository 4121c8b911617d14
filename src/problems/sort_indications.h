#pragma once
// Sort indications: hints for the order in which the search tries White's moves, written
// by users as "[~][n.][F][from][:|>|-]to[promotion][*][+|++]" and made from variants.
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "problems/variant.h"

struct TChessboard;

struct TSortIndication {
    uint8_t m_chPiece = 0;        // white piece code of the moving man; 0 any
    uint8_t m_chFrom = 255;       // 255 any
    uint8_t m_chTo = 0;
    uint8_t m_chCapture = 255;    // 1 must capture, 0 must not, 255 either
    uint8_t m_chCheck = 0;        // 1 check, 2 double check
    uint8_t m_chPromotion = 0;    // promotion kind required; 0 none
    int16_t m_shMoveNumber = 0;   // White's move (1 = key); 0 any
    uint8_t m_bWorst = 0;         // "~": sort as the worst
    uint8_t m_bNotCapturable = 0; // "*": the moved man cannot be captured afterwards
    const TVariant* m_pLine = nullptr;  // the line before this move, or null
    uint8_t m_bChained = 1;       // 1 read from text, 0 made from a variant
    std::string m_sCondition;     // FEN placement the position must match; empty anywhere

    // Every field but the line (compared by the moves it points to).
    bool operator==(const TSortIndication& other) const;
};

class TSortIndications {
public:
    std::map<int16_t, std::vector<TSortIndication>> m_mapByMoveNumber;
    std::set<TVariant> m_setLines;
    bool m_bHasUnnumbered = false;
    uint8_t m_chMostConditionPieces = 0;

    TSortIndications() = default;
    // Copies re-point the indications' lines into their own set.
    TSortIndications(const TSortIndications& other);
    TSortIndications& operator=(const TSortIndications& other);
    TSortIndications(TSortIndications&&) noexcept = default;
    TSortIndications& operator=(TSortIndications&&) noexcept = default;

    void Clear();
    bool IsEmpty() const { return m_mapByMoveNumber.empty(); }
    bool HasUnnumbered() const { return m_bHasUnnumbered; }
    uint8_t MaxConditionLetters() const { return m_chMostConditionPieces; }
    // Appends under its move number; notes unnumbered ones and the condition's piece count.
    void Add(const TSortIndication& indication);
    // Each White move of the variant becomes an indication for its move number that holds
    // after the variant's earlier moves.
    void AddFromVariant(const TVariant& variant);
    // The list of a move number, or null.
    const std::vector<TSortIndication>* FindForMove(int16_t shMoveNumber) const;
};

// Fills piece, from, to, capture, check, promotion, move number, worst and not capturable
// from one indication's text; throws ChessException ("Invalid description of SortIndication",
// its Polish form, or "Move description too long ...") for a bad text.
void ParseSortIndication(TSortIndication& indication, const std::string& sText);
// Replaces the collection by the indications of a comma (or semicolon) separated list; on
// a failure the collection keeps what it held and the failure is passed on.
void ParseSortIndications(TSortIndications& indications, const std::string& sText);
std::string FormatSortIndication(const TSortIndication& indication);
// All indications in map order joined by "; ".
std::string FormatSortIndications(const TSortIndications& indications);

// The last n moves that led to the position are, in reverse, the variant's first n moves.
bool IsBoardReachedByMoveSequence(const TVariant& variant, const TChessboard& position, int n);
// The 64 squares match a FEN placement (digits allow empty squares and black pawns).
bool IsBoardMatchingPlacement(const uint8_t* squares, const std::string& sPlacement);
