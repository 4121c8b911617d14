#pragma once
// Variants: named lines of play that belong to a problem (the main variant of the
// solution, tries, side lines), and their text form "{name} e2-e4[comment] e7-e5 ...".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/move.h"

struct TChessboard;

// The name of the main variant per language (index = language number).
extern const wchar_t* const MainVariantNames[3];
// The main-variant name of a language: Polish for 0, Ukrainian for 2, English otherwise.
const wchar_t* GetMainVariantName(int32_t nLanguageId);
// True when the name is the main-variant name of any language.
bool IsMainVariantName(const std::wstring& wsName);

// A variant's most moves (plies); longer lines cannot be played from any root.
inline constexpr size_t MAX_VARIANT_MOVES = 600;

// One move of a variant: the move, its text as read (long notation without check and
// mate marks, perhaps with a number prefix) and a comment (empty when none).
struct TVariantMove {
    TMove m_move = {0, 0, 0, 0};
    std::string m_sText;
    std::wstring m_wsComment;

    TVariantMove() = default;
    TVariantMove(TMove move, const std::string& sText) : m_move(move), m_sText(sText) {}
};

// A named line; moves alternate colours, White first (even indexes are White's).
class TVariant {
public:
    std::wstring m_wsName;
    std::vector<TVariantMove> m_vMoves;

    // Name modes of ToText.
    static constexpr uint8_t NAME_AS_STORED = 0;
    static constexpr uint8_t NAME_ENGLISH_MAIN = 1;  // any value without bit 0x80 but 0
    static constexpr uint8_t NAME_NONE = 0x80;

    // Same name and the same moves (from, to, promotion kind) in the same order.
    bool IsEqual(const TVariant& other) const;
    // With bCompareNames the names must be equal; then move by move the texts and comments.
    bool HasSameComments(const TVariant& other, bool bCompareNames) const;
    // Mirrors by files (a<->h); a castling move and everything after it are cut: false then.
    bool MirrorFiles();
    // The text form: "{name}" (by the name mode), then per move a blank, the move (with a
    // number when asked), its check or mate mark when a position is given, and its comment
    // ("[...]", or "(...)" with numbers). Moves equal at the start to those of the
    // comparison variants are left out. Returns wsOut.
    std::wstring& ToText(std::wstring& wsOut, bool bWithComments, uint8_t chNameMode,
                         bool bWithNumbers, const TVariant* pFirstComparison,
                         const TVariant* pSecondComparison, const TChessboard* pPosition,
                         bool bShortNotation) const;
    // Puts "n. " in front of White's moves that carry no number yet.
    void NumberWhiteMoves();

    TVariantMove* GetMoves() { return m_vMoves.data(); }
    const TVariantMove* GetMoves() const { return m_vMoves.data(); }

    // Ordering for sets of variants: by name, then by the moves (from, to, kind).
    bool operator<(const TVariant& other) const;
};

// Reads one token of a variant line from wsText at nPos: skips characters that are not
// ASCII letters or digits (false at a line feed or the end), then takes the move up to
// the next blank or "[", and a comment in square brackets directly after it.
bool NextVariantMoveToken(const std::wstring& wsText, size_t& nPos, std::wstring& wsToken,
                          std::wstring& wsComment);

// Reads a variant's text form into variant. With bLocalise a main-variant name of any
// language becomes the one of the current language. Throws the move-text exceptions for a
// token that is no move in long notation, and "Too many moves in variant." past
// MAX_VARIANT_MOVES moves.
void ParseVariantText(TVariant& variant, const std::wstring& wsText, bool bLocalise);
