#pragma once
// How the solve threads report: the shared status text, the running "found so far" text
// of each problem, the text of a list of key moves with their check and mate marks, the
// solving time, and the boxes of a solve thread whose problem is no longer shown.
// Every routine here may be called from any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "core/move.h"

struct TChessboard;
class TChessProblem;

// The status text of the program (also passed to the UI host) and its mode flag.
void SetStatusText(const std::wstring& wsText);
std::wstring GetStatusText();
bool IsStatusTextMode();

// Records a key move (or a refutation, while the problem's defence analysis runs) of the
// problem: "Solutions found so far: " / "Refutations found so far: " and the moves,
// each move once. A null text empties the problem's text and its set of reported moves.
void AddFoundSolutionMove(TMove move, const char* szMoveText, uint32_t nProblemId);
// The found-so-far text of a problem (empty when none).
std::wstring GetFoundSoFarText(uint32_t nProblemId);
// Whether the problem's defence analysis runs: the prefix of its found-so-far text.
void SetDefenceAnalysisRunning(uint32_t nProblemId, bool bRunning);

// The mate quality of a White move on the position (White to move): 0 no mate (also
// when the move is refused), 1 mate, 2 model mate, 3 ideal mate.
uint8_t IsMatingWhiteMove(const TChessboard& position, TMove move);

// The long-notation text of a move on the position before it (the moving piece from the
// from-square; a capture when the to-square is occupied, and with bPawnFileChangeCaptures
// also when a white pawn changes file). Without a position: squares only.
std::string GetMoveTextOnPosition(const TChessboard* pPosition, TMove move, bool bPawnFileChangeCaptures);

// "x" mate, "=" stalemate, "++" double check, "+" check, else empty: the mark of a White
// move played on the position; empty when the rules refuse it.
std::string GetWhiteMoveMark(const TChessboard& position, TMove move);

// The moves in long notation relative to the position, separated by ", ", each followed
// by its mark and, when a quality list is given, by the words of its mate quality. A
// quality list shorter than the move list throws std::out_of_range.
std::wstring FormatMoveListText(const TChessboard& position, const std::vector<TMove>& moves,
                                const std::vector<uint8_t>* pQualities);
// The same relative to the position shown in the main window.
std::wstring FormatMoveListText(const std::vector<TMove>& moves, const std::vector<uint8_t>* pQualities);

// Solving time in seconds: three decimals below 1 s, two below 60 s, one below 600 s,
// none from 600 s on; the fraction is cut (not rounded) and left out when it is zero.
std::wstring FormatSolvingSeconds(uint64_t nElapsedMs);
// " (" + seconds + " sec.)" in the language in force.
std::wstring FormatSolvingTimeSuffix(uint64_t nElapsedMs);

// The text of a line's last position (no plies left): "Last move, no mate. " and, when
// Black is in check, "Defence: " or "Defences: " with Black's legal replies; empty when
// plies are left.
std::wstring GetDefencesText(TChessboard& position);

// The result text of a run: the keys with their marks, the time, and what stopped the
// run; "No solution" (in the language in force) without keys.
struct TSolveResultText {
    std::vector<TMove> m_vKeys;
    std::vector<uint8_t> m_vQualities;  // one per key, or empty
    uint64_t m_nElapsedMs = 0;
    bool m_bStopped = false;        // the user stopped the run
    bool m_bTimeLimitHit = false;   // the time limit ended the run
    std::wstring m_wsThreatText;    // "; threat: ..." after the time, or empty
};
// The threat after the first key: "; threat: " and the threatening moves of each length,
// each length followed by " (#n)"; empty when the key threatens nothing.
std::wstring FormatKeyThreatText(TChessboard& root, TMove key);
// The threats of the keys: for one key its FormatKeyThreatText; for several, each quiet key
// with a threat gets "; threat after <key>: " and its own threatening moves.
std::wstring FormatKeysThreatText(TChessboard& root, const std::vector<TMove>& keys);
std::wstring FormatSolveResultText(const TChessboard& root, const TSolveResultText& result);

// Texts of the solve threads in the language in force.
std::wstring GetNoSolutionBoxText(uint16_t nRootPlies, bool bRelaxationOff, bool bPass2Off);
std::wstring GetSeveralSolutionsBoxText(uint32_t nOptions, size_t nKeys);
std::wstring GetMateSearchResultCaption();
std::wstring GetAnalysisStoppedText();
std::wstring GetInitialPositionCheckText();

// The box of a solve thread that ends while another problem is shown (its key moves,
// or none), with its application-log line.
void ShowSolveCompletedMessage(TChessProblem& problem, const std::vector<TMove>& keys,
                               const TChessboard* pAfterKey);
// The text and caption of that box.
std::wstring FormatSolveCompletedText(const TChessProblem& problem, const std::vector<TMove>& keys,
                                      const TChessboard& keyPosition);
std::wstring FormatSolveCompletedCaption(uint32_t nProblemId);
// The box of a solve thread that ended with an error while another problem is shown.
void ShowSolveErrorMessage(TChessProblem& problem, const std::wstring& wsError);
void ShowSolveErrorMessage(TChessProblem& problem, const std::string& sError);
