#pragma once
// Moves as text in long notation: "e2-e4", "Ng1-f3", "d4:e5", "e7-e8Q", "0-0", "0-0-0",
// and the proof tree of a verified mate written to a log file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/move.h"

// The letter of a piece kind (code & 0x1F): K, B, R, Q, N, a blank for the pawn (written
// only as a promotion), E for every other value.
char PieceKindLetter(uint8_t kind);

// Writes the long-notation text of the move into buffer (at least 7 bytes) and ends it
// with a zero: the piece letter in front for men other than pawns, from square, ":" for a
// capture or "-", to square, the promotion letter behind (then no letter in front). A
// king move of two or more files becomes "0-0" (to the g file) or "0-0-0"; a pass is "-";
// a square above 63 gives an empty text. Returns the last character written (0 if none).
char MoveToText(TMove move, char* buffer, uint8_t chPieceCode, bool bCapture);

// The text of the move on the board before it (squares may be null): castling as "0-0" /
// "0-0-0", a capture (or en passant) with ":", the letter of a piece other than a pawn in
// front (E for an empty from square), the promotion letter behind. Without squares: from,
// "-", to and the promotion letter. buffer needs 8 bytes; with a null buffer the text is
// printed to the standard output.
void MoveToTextOnBoard(TMove move, char* buffer, const uint8_t* squares);

// Parses a long-notation text (blanks around it allowed) into the move; castling "0-0"
// and "0-0-0" go to the king's squares of the side given by bWhite. The score byte is
// set to 0. Throws ChessException "Empty string", "Improper string length" or "Improper
// full description of move" (also for a file outside a-h or a rank outside 1-8), and the
// figure-letter string exception for a trailing letter that names no piece. The move is
// partly written when it throws.
void TextToMove(TMove& move, std::string_view text, bool bWhite);

// One node of the proof tree of a verified mate. The root has from = to = 0 and prints
// nothing itself; from = to = 9 marks a subtree answered by a register.
struct TProofTreeNode {
    static constexpr uint8_t ROOT_SQUARE = 0;
    static constexpr uint8_t REGISTER_MARK_SQUARE = 9;

    TMove move = {0, 0, 0, 0};
    std::vector<std::unique_ptr<TProofTreeNode>> children;

    // Appends a child that says "From temporary register".
    void AddRegisterMarker();
    // Destroys every child (recursively).
    void ClearChildren() { children.clear(); }
    // Appends a separator line of 58 dashes and the tree to the text file; nothing when the
    // node has no child or the file cannot be opened.
    void AppendToLogFile(const std::wstring& path) const;
    // The subtree, one move per line ("e2-e4", squares only) indented by depth tabs.
    void Print(FILE* file, int depth) const;
};

// The file name of a problem's proof-tree log: "P" + number + ".log".
std::wstring GetProofTreeLogName(uint32_t nProblemNumber);
