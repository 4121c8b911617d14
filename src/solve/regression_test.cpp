#include "solve/regression_test.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "core/chessboard.h"
#include "core/make_move.h"
#include "parallel/search_context.h"
#include "online/tablebase_requests.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "problems/chess_problem.h"
#include "problems/position_editing.h"
#include "problems/problem_collection.h"
#include "problems/variant.h"
#include "problems/settings.h"
#include "registers/do_files.h"
#include "registers/global/global_register_lookup.h"
#include "solve/engine_run.h"
#include "search/move_generation_steps.h"
#include "solve/problem_solve_thread.h"
#include "solve/result_texts.h"
#include "solve/root_solve.h"
#include "solve/solve_control.h"

namespace {

// Online tablebase queries are in use for the problem.
bool AreOnlineQueriesInUse(const TChessProblem& problem)
{
    return g_Settings.LichessLevels > 0 || problem.m_shLichessLevelsOption > 0;
}

// Men on the board, kings included.
int CountMen(const TChessboard& position)
{
    int n = 0;
    for (uint8_t square : position.squares)
        n += square != 0 ? 1 : 0;
    return n;
}

// The root has a recorded tablebase answer, or needs none.
bool IsSyzygyRequirementMet(TChessProblem& problem)
{
    if (!AreOnlineQueriesInUse(problem))
        return true;
    TChessboard* pRoot = problem.GetRootBoard();
    // Minimal form: no root counts as covered by precalculated data yet, so the recorded
    // answers decide.
    if (CountMen(*pRoot) > TABLEBASE_MAX_PIECES)
        return true;
    const std::optional<TTablebaseAnswer> answer = FindDoFileEntry(*pRoot);
    return answer.has_value() && answer->HasMoveList();
}

void CountVerdict(TRegressionSummary& summary, const TSolveOutcome& outcome)
{
    if (outcome.m_bError) {
        // The problem could not be solved (an invalid position): its check failed.
        ++summary.m_nFailed;
        return;
    }
    switch (outcome.m_info.m_eVerdict) {
    case ERegressionVerdict::Ok:
        ++summary.m_nOk;
        break;
    case ERegressionVerdict::Failed:
        ++summary.m_nFailed;
        break;
    case ERegressionVerdict::Stopped:
        ++summary.m_nStopped;
        break;
    case ERegressionVerdict::Informational:
        ++summary.m_nInformational;
        break;
    case ERegressionVerdict::None:
        // No line was written: the test was stopped before the run's end.
        if (outcome.m_info.m_bStopped)
            ++summary.m_nStopped;
        break;
    }
}

TSolveOutcome SolveOnePass(TChessProblem& problem, const TRegressionSolveReport& fnReport)
{
    TSolveOutcome outcome;
    outcome.m_bReportToUser = false;
    problem.m_pShownBoard = problem.GetRootBoard();
    platform::CThreadHandle thread = StartProblemSolveThread(problem, outcome);
    if (thread.IsEmpty()) {
        outcome.m_bError = true;
        outcome.m_sError = "The solve thread could not be started.";
    } else {
        thread.Join();
    }
    if (fnReport)
        fnReport(problem, outcome);
    return outcome;
}

// Mirrors a square left to right (file a <-> h).
uint8_t MirrorSquare(uint8_t square)
{
    return static_cast<uint8_t>((square & ~7) | (7 - (square & 7)));
}

// The problem as the mirrored pass solves it: root, answers, variants and description
// mirrored; the destructor puts everything back.
class CMirroredProblem {
public:
    explicit CMirroredProblem(TChessProblem& problem)
        : m_problem(problem), m_vAnswers(problem.m_vAnswerMoves), m_variants(problem.m_mapVariants),
          m_wsDescription(problem.m_wsDescription)
    {
        MirrorFiles(*problem.GetRootBoard());
        for (TMove& move : problem.m_vAnswerMoves.m_vMoves) {
            move.from = MirrorSquare(move.from);
            move.to = MirrorSquare(move.to);
        }
        MirrorAllVariants(problem.m_mapVariants);
        problem.m_bMirroredByTest = 1;
        problem.m_wsDescription = L"Mirror: " + m_wsDescription;
    }
    ~CMirroredProblem()
    {
        MirrorFiles(*m_problem.GetRootBoard());
        m_problem.m_vAnswerMoves = m_vAnswers;
        m_problem.m_mapVariants = m_variants;
        m_problem.m_wsDescription = m_wsDescription;
        m_problem.m_bMirroredByTest = 0;
    }
    CMirroredProblem(const CMirroredProblem&) = delete;
    CMirroredProblem& operator=(const CMirroredProblem&) = delete;

private:
    TChessProblem& m_problem;
    CMoveVector m_vAnswers;
    std::map<std::wstring, TVariant> m_variants;
    std::wstring m_wsDescription;
};

// ---------------------------------------------------------------------------------------
// Main-variant replay

// The keys of the shortest mate of White from the placement within nMaxMoves moves, with
// that length; an empty list when there is none. The placement is solved as a problem of
// its own, every key searched.
std::vector<TMove> FindShortestMateKeys(const TChessboard& position, int nMaxMoves, int& nMoves)
{
    for (nMoves = 1; nMoves <= nMaxMoves && RegressionRunning.load() != 0; ++nMoves) {
        TChessProblem sub;
        std::memcpy(sub.m_pRootBoard->squares, position.squares, sizeof position.squares);
        sub.SetType(PROBLEM_DIRECT_MATE);
        sub.SetMateMoves(nMoves);
        sub.m_nOptions = OPTION_ALLSOLUTIONS;
        sub.m_chRequestedThreads = 1;
        TChessboard* pRoot = sub.PrepareForSolving(0);
        InitProblemStart(*pRoot, sub.m_nPlies, true, nullptr);
        sub.LockSolveState();
        sub.m_chSolveState.store(SOLVE_RUN);
        sub.m_shSolveValue.store(SOLVE_ALL_THREADS);
        sub.UnlockSolveState();
        CMoveVector keys;
        SolveProblemRoot(*pRoot, sub.m_nPlies, keys, false);
        if (!keys.empty())
            return keys.m_vMoves;
    }
    nMoves = nMaxMoves + 1;
    return {};
}

// Plays the move on a copy of the position in its next ply slot; null when the rules
// refuse it.
TChessboard* PlayLineMove(TChessboard& position, TMove move)
{
    if (!position.IsLegalMove(move))
        return nullptr;
    TChessboard* pNext = CopyToChildSlot(&position);
    if (pNext == nullptr)
        return nullptr;
    const uint8_t made = position.IsWhiteToMove() ? PlayWhiteMove(*pNext, move) : PlayBlackMove(*pNext, move, false);
    return made != 0 ? pNext : nullptr;
}

std::string FormatReplayFailure(const char* szStep, const TChessboard& position, const TMove* pExpected,
                                const TMove* pFound)
{
    const auto text = [&](const TMove* pMove) {
        return pMove != nullptr ? GetMoveTextOnPosition(&position, *pMove, true) : std::string("none");
    };
    return std::string("Failed: Error in ") + szStep + ":\n\nexpected " + text(pExpected) + "\nfound " +
           text(pFound) + "\n";
}

// Replays the main variant of a problem with the GUICHECK option: every Black move of the
// variant must be a best defence (no other reply holds out longer against the mate), and
// every later White move of it must start a shortest mate. Returns the number of failed
// steps; each writes its "Failed: " line.
size_t ReplayMainVariant(TChessProblem& problem)
{
    if (!(problem.m_nOptions & OPTION_GUICHECK) || problem.GetType() != PROBLEM_DIRECT_MATE)
        return 0;
    const TVariant* pVariant = FindMainVariant(problem);
    if (pVariant == nullptr || pVariant->m_vMoves.empty())
        return 0;
    const std::vector<TVariantMove>& records = pVariant->m_vMoves;
    const int nStipulation = (problem.m_nPlies + 1) / 2;
    const int nLast = 2 * std::max<int>(1, problem.m_shGuiCheckDepth) - 1;
    size_t nFailed = 0;

    TChessboard* pRoot = problem.PrepareForSolving(0);
    InitProblemStart(*pRoot, problem.m_nPlies, true, nullptr);
    TChessboard* pWhite = pRoot;  // White to move before record j
    for (int j = 0; j <= nLast && size_t(j) < records.size() && RegressionRunning.load() != 0; j += 2) {
        TChessboard* pBlack = PlayLineMove(*pWhite, records[j].m_move);
        if (pBlack == nullptr)
            return nFailed + 1;  // the variant is not playable: its White move was checked above
        const int nLeft = nStipulation - j / 2 - 1;  // White's moves after Black's reply
        if (size_t(j + 1) >= records.size() || nLeft < 1)
            break;

        // Best defence: the reply that delays the mate longest (no mate at all is best).
        const TMove expected = records[j + 1].m_move;
        TMove replies[256];
        const uint8_t nReplies = GenerateLegalBlackMoves(*pBlack, replies);
        int nBest = 0, nExpected = -1;
        const TMove* pBest = nullptr;
        for (uint8_t i = 0; i < nReplies && RegressionRunning.load() != 0; ++i) {
            TChessboard* pAfter = PlayLineMove(*pBlack, replies[i]);
            if (pAfter == nullptr)
                continue;
            int nMoves = 0;
            FindShortestMateKeys(*pAfter, nLeft, nMoves);
            if (nMoves > nBest) {
                nBest = nMoves;
                pBest = &replies[i];
            }
            if (replies[i] == expected)
                nExpected = nMoves;
        }
        if (RegressionRunning.load() == 0)
            break;
        if (nExpected != nBest) {
            AppendRegressionLog(FormatReplayFailure("best defence", *pBlack, &expected, pBest));
            return nFailed + 1;
        }

        // Auxiliary mate: White's next move of the variant starts a shortest mate.
        TChessboard* pAfterDefence = PlayLineMove(*pBlack, expected);
        if (pAfterDefence == nullptr || j + 1 > nLast || size_t(j + 2) >= records.size())
            break;
        const TMove next = records[j + 2].m_move;
        int nMoves = 0;
        const std::vector<TMove> keys = FindShortestMateKeys(*pAfterDefence, nLeft, nMoves);
        if (RegressionRunning.load() == 0)
            break;
        if (std::find(keys.begin(), keys.end(), next) == keys.end()) {
            AppendRegressionLog(FormatReplayFailure("auxMate", *pAfterDefence, &next, keys.empty() ? nullptr : &keys[0]));
            return nFailed + 1;
        }
        pWhite = pAfterDefence;
    }
    return nFailed;
}

// A man on its home square from which it may castle: mirrored, such a position would lose
// its castling, so its keys would no longer be the mirrored answers.
bool HasCastlingSetting(const TChessboard& position)
{
    const auto at = [&](int square, uint8_t piece) { return position.squares[square] == piece; };
    const bool bWhite = at(4, WHITE_KING) && (at(0, WHITE_ROOK) || at(7, WHITE_ROOK));
    const bool bBlack = at(60, BLACK_KING) && (at(56, BLACK_ROOK) || at(63, BLACK_ROOK));
    return bWhite || bBlack;
}

}  // namespace

bool HasPrecalculatedDataForMaterial(const std::string& sMaterial)
{
    TChessboard position;
    position.squares[MakeSquare(5, 7)] = WHITE_KING;
    position.squares[MakeSquare(7, 7)] = BLACK_KING;
    for (size_t i = 0; i < sMaterial.size() && 8 + i < 64; ++i) {
        const uint8_t code = LetterToPieceCode[static_cast<unsigned char>(sMaterial[i])];
        if (code != 0)
            position.squares[8 + i] = code;
    }
    position.pliesLeft = 1;
    position.rootPlies = 1;
    position.InitFromSquaresNoThrow(false);
    TGlobalRegister* pRegister = GetGlobalRegisterForBoard(nullptr, position);
    if (pRegister == nullptr)
        return false;
    MarkGlobalRegisterUsed(nullptr, pRegister, false);
    return true;
}

std::string FormatSkippedLine(uint32_t nProblemId, const std::string& sReason)
{
    return "Test #" + std::to_string(nProblemId) + " skipped: " + sReason + "\n";
}

TRegressionSummary RunRegressionTest(const TProblemMap& problems, bool bMirror, bool bQuick,
                                     const TRegressionSolveReport& fnReport)
{
    TRegressionSummary summary;
    const uint8_t chSavedActive = RegressionThreadActive.exchange(1);
    const int32_t nSavedLimit = SolveTimeLimitSeconds.load();
    if (bQuick)
        SolveTimeLimitSeconds.store(64);

    for (const auto& [nNumber, pProblem] : problems) {
        if (RegressionRunning.load() == 0)
            break;
        TChessProblem& problem = *pProblem;

        // Only the kinds of problem that solve handles are solved; the others are counted
        // as skipped rather than given a verdict of a search that does not fit them.
        const std::string sUnsupported = GetUnsupportedProblemText(problem);
        if (!sUnsupported.empty()) {
            AppendRegressionLog(FormatSkippedLine(nNumber, sUnsupported));
            ++summary.m_nSkipped;
            continue;
        }

        // Requirements on precalculated data.
        bool bSkip = false;
        for (const std::string& sMaterial : problem.m_setRequires) {
            if (!HasPrecalculatedDataForMaterial(sMaterial)) {
                AppendRegressionLog(kRequiresNotSatisfied);
                bSkip = true;
                break;
            }
        }
        if (bSkip) {
            ++summary.m_nSkipped;
            continue;
        }
        if (problem.m_nOptions & OPTION_ALLSOLUTIONS) {
            for (const std::string& sMaterial : problem.m_setAllSolutionsRequires) {
                if (!HasPrecalculatedDataForMaterial(sMaterial)) {
                    AppendRegressionLog(kAllSolutionsRequiresNotSatisfied);
                    problem.m_nOptions &= ~OPTION_ALLSOLUTIONS;
                    break;
                }
            }
        }

        // Requirement on recorded online tablebase answers.
        if (problem.m_nOptions & (OPTION_REQUIRESSYZYGY | OPTION_ALLSOLUTIONSREQUIRESSYZYGY)) {
            problem.m_pShownBoard = problem.GetRootBoard();
            if (!IsSyzygyRequirementMet(problem)) {
                if (problem.m_nOptions & OPTION_REQUIRESSYZYGY) {
                    AppendRegressionLog(kRequiresSyzygyNotSatisfied);
                    ++summary.m_nSkipped;
                    continue;
                }
                AppendRegressionLog(kAllSolutionsRequiresSyzygyNotSatisfied);
                problem.m_nOptions &= ~OPTION_ALLSOLUTIONS;
            }
        }

        // The ordinary pass, then the mirrored one.
        for (int nPass = 0; nPass < (bMirror ? 2 : 1) && RegressionRunning.load() != 0; ++nPass) {
            if (nPass == 0 && (problem.m_nOptions & OPTION_MIRRORONLY))
                continue;
            if (nPass == 1 && (problem.m_nOptions & OPTION_NOMIRROR))
                continue;
            if (nPass == 1 && HasCastlingSetting(*problem.GetRootBoard())) {
                AppendRegressionLog(FormatSkippedLine(nNumber, "M1 castling is not mirrored"));
                ++summary.m_nSkipped;
                continue;
            }
            std::optional<CMirroredProblem> mirrored;
            if (nPass == 1)
                mirrored.emplace(problem);
            const TSolveOutcome outcome = SolveOnePass(problem, fnReport);
            CountVerdict(summary, outcome);
            if (!outcome.m_bError && RegressionRunning.load() != 0 && !outcome.m_info.m_bStopped)
                summary.m_nFailed += ReplayMainVariant(problem);
            // Nothing of this pass stays in memory for the next one.
            problem.m_TempRegister.Clear(0, false);
        }
    }

    RegressionRunning.store(0);
    SolveTimeLimitSeconds.store(nSavedLimit);
    RegressionThreadActive.store(chSavedActive);
    return summary;
}
