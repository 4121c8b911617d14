#pragma once
// Known compositions: constant tables that attach solving knowledge to particular
// problems, recognised by the piece placement of their start position alone (the first
// field of a FEN: ranks 8 to 1, no side to move, castling or counters), matched exactly.
//
// - PredefinedAdditionalHeuristicsTable (also called KnownCompositionSettings): settings
//   texts for the heuristic set-up ("DLFU(h1,d5,e7)", "LFQMDepth(#4)", "SafeMode", ...).
// - PredefinedSortIndications: solution lines (White and Black moves in long notation with
//   move numbers) and lists of numbered White moves, turned into sort indications.
// - PredefinedPositionSortIndications: per position reached in a solution, the White move
//   to try first there.
//
// The tables are built before main runs and only read afterwards, by any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TChessProblem;

extern const std::map<std::string, std::set<std::string>> PredefinedAdditionalHeuristicsTable;
extern const std::map<std::string, std::set<std::string>>& KnownCompositionSettings;
extern const std::map<std::string, std::set<std::string>> PredefinedSortIndications;
extern const std::map<std::string, std::map<std::string, std::string>> PredefinedPositionSortIndications;

// The placement is a key of at least one of the three tables.
bool IsKnownCompositionPlacement(const std::string& sPlacement);

// The settings texts of a placement (null when it has none).
const std::set<std::string>* FindKnownCompositionSettings(const std::string& sPlacement);

// Whether the predefined settings and indications apply to the problem: the setting
// UsePredefinedIndications is not 0, or the problem carries USEPREDEFINEDSETTINGS.
bool ArePredefinedIndicationsEnabled(const TChessProblem& problem);

// A solution line without its move numbers: a number starts with a digit 1-9 at the start
// of the text or after a blank and runs to the next "." or blank, which goes with it.
// Numbers starting with 0 (castling "0-0") and digits inside moves are kept.
std::string StripMoveNumbers(const std::string& sLine);

// The argument of a settings text with arguments: the text between the keyword's opening
// parenthesis and the first ")" of the whole text; nullopt when the text does not begin
// with the keyword (which ends in "(") or has no ")" after it.
std::optional<std::string> CutSettingsArgument(const std::string& sText, const std::string& sKeyword);

// The squares of a "DLFU(" argument: a file letter a-h (either case) directly followed by a
// rank digit 1-8, squares separated by tabs, blanks or commas; each square once, in the
// order first met (square = file + 8 x (rank - 1)). Throws ChessException "Invalid square
// description at index " + the rank digit's index + ": " + the argument when a rank digit
// is missing or wrong, and "Invalid square" for a file letter outside a-h.
std::vector<uint8_t> ParseDLFUSquares(const std::string& sArgument);

// The plies of an "LFQMDepth(" argument: "#n" gives 2n - 1, a plain n gives n (leading
// decimal digits; none read as 0); a result below 1 gives -1.
int16_t ParseLFQMDepth(const std::string& sArgument);
