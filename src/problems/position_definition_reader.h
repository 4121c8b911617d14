#pragma once
// The reader of position definitions pasted as text: the export form of a problem
// ("#n", optional tag, variant and sort-indication lines, and a braced body with an
// optional description and the position as a FEN or as lists of pieces).
#include <string>

struct TChessboard;

// Reads the UTF-8 text into the position (and, when the position belongs to a problem,
// into the problem's stipulation, tags, variants and sort indications) and returns the
// description, which is also stored in wsDescription. bCastlingNote is the start value of
// the FEN reader's castling note. Failures are thrown as wide text ("Invalid chessboard
// definition"), narrow text (the problem-text messages) or ChessException (an illegal
// position); the position, tags, variants and sort indications are then as before.
std::wstring ReadProblemDefinitionText(TChessboard& position, std::wstring& wsDescription,
                                       const std::string& sText, bool bCastlingNote);
