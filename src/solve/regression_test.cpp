#include "solve/regression_test.h"

#include "core/chessboard.h"
#include "online/tablebase_requests.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "registers/do_files.h"
#include "registers/global/global_register_lookup.h"
#include "solve/engine_run.h"
#include "solve/problem_solve_thread.h"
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

void SolveOnePass(TChessProblem& problem, const TRegressionSolveReport& fnReport)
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

void RunRegressionTest(const TProblemMap& problems, bool bMirror, bool bQuick, const TRegressionSolveReport& fnReport)
{
    // Minimal form: the mirrored pass is not run yet; the flag is ignored.
    (void)bMirror;
    const uint8_t chSavedActive = RegressionThreadActive.exchange(1);
    const int32_t nSavedLimit = SolveTimeLimitSeconds.load();
    if (bQuick)
        SolveTimeLimitSeconds.store(64);

    for (const auto& [nNumber, pProblem] : problems) {
        if (RegressionRunning.load() == 0)
            break;
        TChessProblem& problem = *pProblem;

        // Requirements on precalculated data.
        bool bSkip = false;
        for (const std::string& sMaterial : problem.m_setRequires) {
            if (!HasPrecalculatedDataForMaterial(sMaterial)) {
                AppendRegressionLog(kRequiresNotSatisfied);
                bSkip = true;
                break;
            }
        }
        if (bSkip)
            continue;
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
                    continue;
                }
                AppendRegressionLog(kAllSolutionsRequiresSyzygyNotSatisfied);
                problem.m_nOptions &= ~OPTION_ALLSOLUTIONS;
            }
        }

        // The ordinary pass; a problem meant for the mirrored pass only is skipped.
        if (!(problem.m_nOptions & OPTION_MIRRORONLY) && RegressionRunning.load() != 0) {
            problem.m_bMirroredByTest = 0;
            SolveOnePass(problem, fnReport);
        }

        // Nothing of this problem stays in memory for the next one.
        problem.m_TempRegister.Clear(0, false);
    }

    RegressionRunning.store(0);
    SolveTimeLimitSeconds.store(nSavedLimit);
    RegressionThreadActive.store(chSavedActive);
}
