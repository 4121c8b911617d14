#pragma once
// Problem files (.cp): a collection of chess problems as UTF-8 text. The reader turns a
// file into problem records stored by number; the writer saves the open collection.
//
// Reading is strict: the first error ends it with an exception (std::string or
// std::wstring) whose text says what went wrong, followed by "\nwhen loading file " and the
// path; the problems stored before the error stay in the target map.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "problems/problem_collection.h"
#include "problems/problem_text_lexer.h"

class TChessProblem;

// The defaults clauses of one file: number of moves -> option words.
using TDefaultOptions = std::map<int16_t, std::set<std::string>>;

// The most moves of a stipulation: a mate in 300 (599 plies) fills the search's ply slots.
inline constexpr int32_t MAX_MATE_MOVES = 300;
inline constexpr int32_t MAX_SELFMATE_MOVES = 299;
// The most moves of a moves section (the plies of a problem without stipulation).
inline constexpr int32_t MAX_MOVES_SECTION_MOVES = 254;
// The most moves of an answer list.
inline constexpr size_t MAX_ANSWER_MOVES = 256;

// When set (the default), the reader prints "Problem <n> read from file." to the standard
// output for each problem; the console program clears it (its standard output carries
// results only).
extern std::atomic<bool> ReportProblemsRead;

// Where reading failed, for messages in the form FILE:LINE: message.
struct TProblemFileFailure {
    std::string m_sMessage;   // the reader's text, without the file tail
    size_t m_nLine = 0;       // line of the text the reader had reached (from 1); 0 unknown
    uint32_t m_nProblem = 0;  // number of the problem being read,
    bool m_bProblemKnown = false;  // when its number had been read
};

// Reads the whole file into the map (problems of the same number replace earlier ones).
// With bCreateWhenMissing a missing file is first created from the new-file template.
// On a failure pFailure, when given, is filled before the exception leaves.
void ReadProblemFile(const std::wstring& wsPath, TProblemMap& target, bool bCreateWhenMissing,
                     TProblemFileFailure* pFailure = nullptr);
// Reads problems from a whole text as read from a file (CR LF and LF alike); the same
// failures without the file tail. Used by ReadProblemFile.
void ReadProblemText(const std::string& sText, TProblemMap& target, TProblemFileFailure* pFailure = nullptr);
// Reads one defaults clause at the cursor; false (cursor unchanged) when there is none.
bool ParseDefaultClause(TTextCursor& cursor, TDefaultOptions& defaults);
// Reads the optional lines between a problem's options and its body, in this order: the
// tag block, the variant block and the sort-indication line. sLexeme is the lexeme that
// ended the options; returns the lexeme after the lines. decode turns the text after
// "//#" or "//!" into wide text (and throws for a text it refuses); with bLocalise a
// main-variant name of any language becomes the one of the current language.
std::string ReadProblemSpecialLines(TChessProblem& problem, TTextCursor& cursor, std::string sLexeme,
                                    const std::function<std::wstring(std::string_view)>& decode,
                                    bool bLocalise);
// Reads one problem definition into a freshly constructed problem.
void ParseProblem(TChessProblem& problem, TTextCursor& cursor, bool bUtf8,
                  const TDefaultOptions& defaults);
// Reads the pieces of one colour of a position body ("Ke1, Qd1, e2, ..." from the
// identifier after the colon on) onto the board's squares; returns the lexeme that ended
// the list. Throws the given texts followed by the piece for a bad piece or square, and
// "Square <sq> already occupied." for a second man on one square.
std::string ReadPieceList(TChessboard& board, TTextCursor& cursor, uint8_t colour,
                          const char* szSpecMessage, const char* szPositionMessage);
// The position body after its white identifier: ":", the white pieces, the black
// identifier (B, BL or BLACK), ":" and the black pieces; returns the lexeme after the black
// list. With bEmptyListsAllowed a list may be empty (a closing bracket follows at once).
std::string ReadWhiteAndBlackPieces(TChessboard& board, TTextCursor& cursor, bool bEmptyListsAllowed);
// The special-heuristic bit whose name equals the text without regard to case; -1 if none.
int32_t HeuristicBitFromName(const std::string& sName);

// Writes every problem of the open collection (ProblemFile) to the path; in comment
// compatibility mode the extended file (path + "x") and then the plain one. Each file is
// replaced atomically after the old one was copied to its backup name. Throws the wide
// text "Error opening file: " and the path when a file cannot be written (that file is
// then left as it was).
void WriteProblemFile(const std::wstring& wsPath);
// The same for any map of problems; the open collection's file watch is not touched.
void WriteProblemMap(const std::wstring& wsPath, const TProblemMap& problems);
// The file text of a map of problems (LF line ends); bWithComments writes the comments
// of variant moves.
std::string FormatProblemFileText(const TProblemMap& problems, bool bWithComments);
// Writes the new-file template (problem 1, #2, kings on e1 and e8); mode 0 leaves an
// existing file, 1 asks through the UI host, other values replace it. True when every
// file was written.
bool CreateNewProblemFile(const std::wstring& wsPath, bool bAsk, int nMode);
// Appends an "x" to the path (bExtended) unless it ends in one, or removes a final "x".
void SetExtendedFileSuffix(std::wstring& wsPath, bool bExtended);
// "//#TAGS\n" and one "//#tag\n" per tag; empty without tags.
std::wstring FormatTagsBlock(const TChessProblem& problem);
// "//!VARIANTS\n", one "//!" line per variant, "//!ENDVARIANTS\n"; empty without variants.
std::wstring FormatVariantsBlock(const TChessProblem& problem, uint8_t chNameMode,
                                 bool bWithComments = true);
// "<number>. #<n> <description>" of the first other problem of the open collection with
// the same 64 squares; empty when there is none.
std::wstring FindSamePositionProblemText(uint32_t nProblemId);
