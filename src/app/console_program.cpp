#include "app/console_program.h"
#include "app/console_interrupt.h"
#include "app/precalc_command.h"

#include <CLI/CLI.hpp>

#include <cstdlib>

#include "engine_version.h"
#include "parallel/progress.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "problems/settings.h"
#include "solve/engine_run.h"
#include "solve/problem_solve_thread.h"
#include "solve/regression_test.h"
#include "solve/result_texts.h"
#include "solve/solve_control.h"

namespace {

constexpr const char* kExitCodesText =
    "Exit codes: 0 success, 1 failure (error, failed test, stopped run), 2 wrong usage.";

// A whole decimal number in [1, nMax]; the text is made canonical (no leading zeros)
// before CLI11 converts it, since CLI11's own reader would take "010" for octal and
// "0x10" for hexadecimal.
CLI::Validator DecimalInRange(uint32_t nMax)
{
    return CLI::Validator(
        [nMax](std::string& sText) -> std::string {
            uint32_t nValue = 0;
            if (!ParsePositiveNumber(sText, nMax, nValue))
                return "Value " + sText + " is no whole number from 1 to " + std::to_string(nMax);
            sText = std::to_string(nValue);
            return {};
        },
        "1.." + std::to_string(nMax), "DECIMAL");
}

// The command line of the program: one subcommand per command.
struct CCommandLine {
    CLI::App m_app{"Quarnel, a chess problem solver.", "quarnel"};
    CLI::App* m_pSolve = nullptr;
    CLI::App* m_pRegress = nullptr;
    CLI::App* m_pPrecalc = nullptr;
    bool m_bVersion = false;
    bool m_bFirst = false;
    bool m_bAll = false;

    explicit CCommandLine(TConsoleOptions& o)
    {
        m_app.footer(kExitCodesText);
        m_app.add_flag("--version", m_bVersion, "Show the program version and exit");

        m_pSolve = m_app.add_subcommand("solve", "Solve the problems of a problem file.");
        m_pSolve->footer("All problems are solved unless -p picks some; each gives one line: its number, stipulation, "
                         "the keys with their marks, the time and the threat of a quiet key.\n\n" +
                         std::string(kExitCodesText));
        m_pSolve->add_option("FILE", o.m_sFile, "The problem file (.cp)")->required();
        m_pSolve->add_option("-p,--problem", o.m_vProblems, "Solve the problem of this number (repeatable)")
            ->check(DecimalInRange(UINT32_MAX))
            ->type_name("N")
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        CLI::Option* pFirst = m_pSolve->add_flag("--first", m_bFirst, "Stop at the first key");
        CLI::Option* pAll = m_pSolve->add_flag(
            "--all", m_bAll, "Look for every key (default: as the problem's AllSolutions option says)");
        pFirst->excludes(pAll);
        m_pSolve->add_option("--threads", o.m_nThreads, "Threads of the search (default 1)")
            ->check(DecimalInRange(kMaxSolveThreads))
            ->type_name("N");

        m_pRegress =
            m_app.add_subcommand("regress", "Regression test: solve every problem and compare its keys with its answer.");
        m_pRegress->footer("Each result line goes to RegressionTest.log in the current directory (the old one becomes "
                           "RegressionTest.log.BAK) and to standard output, followed by a summary line.\n\n" +
                           std::string(kExitCodesText));
        m_pRegress->add_option("FILE", o.m_sFile, "The problem file (.cp)")->required();
        m_pRegress->add_flag("--quick", o.m_bQuick, "Stop each problem after 64 seconds");
        m_pRegress->add_flag("--mirror", o.m_bMirror,
                             "Solve every problem a second time mirrored left to right (lines marked M1)");

        m_pPrecalc = m_app.add_subcommand("precalc", "Generate the precalculated table of a position type.");
        m_pPrecalc->footer("TYPE is Q for K+Q against K, QR, Rr ...; the table goes to the Precalc folder. A sample "
                           "position (FEN, White to move) gives its type; a blocked position of more men gets a type "
                           "with fixed men, in CustomPrecalc. A type needs the tables of the smaller types its captures "
                           "and promotions lead to first. An interrupted run continues from its last completed "
                           "level.\n\n" +
                           std::string(kExitCodesText));
        m_pPrecalc->add_option("TYPE|FEN", o.m_sPrecalcTarget, "A position type, or a sample position (FEN)")
            ->required();
        CLI::Option* pThreads = m_pPrecalc
                                    ->add_option("--threads", o.m_nPrecalcThreads,
                                                 "Threads of the generation (default: one per processor)")
                                    ->check(DecimalInRange(kMaxPrecalcThreads))
                                    ->type_name("N");
        CLI::Option* pVerify = m_pPrecalc->add_flag(
            "--verify", o.m_bVerify,
            "Check the table of the type against the successors of every position and list faults in "
            "PrecalcFailuresTYPE.txt");
        m_pPrecalc->add_flag("--fix", o.m_bFix, "With --verify: repair the data file, keep the old one as .BAK")
            ->needs(pVerify);
        pThreads->excludes(pVerify);

        m_app.require_subcommand(0, 1);
        // On Windows CLI11 would take "/path/file.cp" for an option "/path...": arguments
        // starting with a slash are files here, on every platform.
        for (CLI::App* pApp : {&m_app, m_pSolve, m_pRegress, m_pPrecalc})
            pApp->allow_windows_style_options(false);
    }
};

// Reads the problem file; false after writing the reader's message to pErr, in the
// compiler form FILE:LINE: message when the place of the fault is known.
bool LoadProblems(const std::string& sFile, TProblemMap& problems, FILE* pErr)
{
    ReportProblemsRead.store(false);
    TProblemFileFailure failure;
    try {
        ReadProblemFile(platform::Utf8ToWide(sFile), problems, false, &failure);
        return true;
    } catch (...) {
        if (failure.m_nLine == 0) {
            std::fprintf(pErr, "quarnel: %s\n", GetCurrentExceptionText().c_str());
            return false;
        }
        std::string sWhere = sFile + ":" + std::to_string(failure.m_nLine) + ": ";
        if (failure.m_bProblemKnown)
            sWhere += "problem " + std::to_string(failure.m_nProblem) + ": ";
        std::fprintf(pErr, "%s%s\n", sWhere.c_str(), failure.m_sMessage.c_str());
        return false;
    }
}

// Owns the problems read from a file.
struct CProblemMapOwner {
    TProblemMap m_map;
    ~CProblemMapOwner() { ClearProblemMap(m_map); }
};

void ApplyRunOptions(TChessProblem& problem, const TConsoleOptions& options)
{
    if (options.m_solutions == TConsoleOptions::ESolutions::First)
        problem.m_nOptions &= ~OPTION_ALLSOLUTIONS;
    else if (options.m_solutions == TConsoleOptions::ESolutions::All)
        problem.m_nOptions |= OPTION_ALLSOLUTIONS;
    problem.m_chRequestedThreads = static_cast<uint8_t>(options.m_nThreads);
    if (options.m_nThreads == 1)
        problem.m_chRequestedSolveMode = SOLVE_MODE_FIRST_SOLUTION;
}

std::string ProblemHeading(const TChessProblem& problem)
{
    std::string sHeading = std::to_string(problem.GetId()) + ".";
    try {
        const std::string sStipulation = platform::WideToUtf8(problem.GetStipulationText());
        if (!sStipulation.empty())
            sHeading += " " + sStipulation;
    } catch (...) {
    }
    return sHeading;
}

void PrintProgress(bool bTerminal, const TChessProblem& problem, size_t nIndex, size_t nCount)
{
    if (!bTerminal)
        return;
    std::string sLine = "Solving problem " + std::to_string(problem.GetId()) + " (" + std::to_string(nIndex) + " of " +
                        std::to_string(nCount) + ")...\n";
    platform::WriteToStandardError(sLine);
}

// The user's stop of every problem of the map whose solve thread runs: its result says
// "analysis stopped by user" and keeps the keys found so far.
void StopRunningProblems(const TProblemMap& problems)
{
    for (const auto& entry : problems) {
        if (IsProblemBeingSolved(entry.first)) {
            entry.second->m_bStopRequested.store(1);
            entry.second->RequestStop();
        }
    }
}

int RunSolve(const TConsoleOptions& options, FILE* pOut, FILE* pErr)
{
    CProblemMapOwner owner;
    if (!LoadProblems(options.m_sFile, owner.m_map, pErr))
        return kExitFailure;
    std::vector<TChessProblem*> selected;
    if (options.m_vProblems.empty()) {
        for (const auto& entry : owner.m_map)
            selected.push_back(entry.second);
    } else {
        for (uint32_t nNumber : options.m_vProblems) {
            auto it = owner.m_map.find(nNumber);
            if (it == owner.m_map.end()) {
                std::fprintf(pErr, "quarnel: there is no problem %u in %s\n", nNumber, options.m_sFile.c_str());
                return kExitFailure;
            }
            selected.push_back(it->second);
        }
    }

    CConsoleInterrupt interrupt([&owner] { StopRunningProblems(owner.m_map); });
    const bool bTerminal = platform::IsStandardErrorTerminal();
    bool bAllSettled = true;
    size_t nIndex = 0;
    for (TChessProblem* pProblem : selected) {
        if (interrupt.IsRequested())
            break;
        TChessProblem& problem = *pProblem;
        ++nIndex;
        const std::string sHeading = ProblemHeading(problem);
        const std::string sUnsupported = GetUnsupportedProblemText(problem);
        if (!sUnsupported.empty()) {
            std::fprintf(pOut, "%s %s\n", sHeading.c_str(), sUnsupported.c_str());
            std::fflush(pOut);
            bAllSettled = false;
            continue;
        }
        ApplyRunOptions(problem, options);
        PrintProgress(bTerminal, problem, nIndex, selected.size());
        TSolveOutcome outcome;
        outcome.m_bReportToUser = false;
        platform::CThreadHandle thread = StartProblemSolveThread(problem, outcome);
        if (thread.IsEmpty()) {
            std::fprintf(pErr, "quarnel: the solve thread of problem %u could not be started\n", problem.GetId());
            return kExitFailure;
        }
        thread.Join();
        if (outcome.m_bError) {
            // An invalid position: its set-up message, then the next problem.
            std::fprintf(pOut, "%s %s\n", sHeading.c_str(), outcome.m_sError.c_str());
            bAllSettled = false;
        } else {
            std::fprintf(pOut, "%s %s\n", sHeading.c_str(), platform::WideToUtf8(outcome.m_wsResultText).c_str());
            if (outcome.m_info.m_bStopped)
                bAllSettled = false;
        }
        std::fflush(pOut);
    }
    return bAllSettled && !interrupt.IsRequested() ? kExitOk : kExitFailure;
}

// "Regression: 80 ok, 1 failed, 0 stopped, 3 informational, 2 skipped (95.2 sec.)".
std::string FormatRegressionSummary(const TRegressionSummary& summary, uint64_t nElapsedMs)
{
    return "Regression: " + std::to_string(summary.m_nOk) + " ok, " + std::to_string(summary.m_nFailed) +
           " failed, " + std::to_string(summary.m_nStopped) + " stopped, " + std::to_string(summary.m_nInformational) +
           " informational, " + std::to_string(summary.m_nSkipped) + " skipped (" +
           platform::WideToUtf8(FormatSolvingSeconds(nElapsedMs)) + " sec.)\n";
}

int RunRegress(const TConsoleOptions& options, FILE* pOut, FILE* pErr)
{
    CProblemMapOwner owner;
    if (!LoadProblems(options.m_sFile, owner.m_map, pErr))
        return kExitFailure;
    for (auto& entry : owner.m_map)
        ApplyRunOptions(*entry.second, options);

    BackupRegressionLog();
    // The result lines go to standard output; the log's time-limit note goes to standard
    // error, as it is no result.
    SetRegressionLogEcho([&](const std::string& sLine) {
        FILE* pTarget = sLine.starts_with(kSolvingTimeLimitHitText) ? pErr : pOut;
        std::fputs(sLine.c_str(), pTarget);
        std::fflush(pTarget);
    });
    // Ctrl-C stops the running problem, whose stopped line is still written; the test ends
    // once that solve has reported.
    CConsoleInterrupt interrupt([&owner] { StopRunningProblems(owner.m_map); });
    const bool bTerminal = platform::IsStandardErrorTerminal();
    const uint64_t nStart = platform::GetTickCount64();
    RegressionRunning.store(1);
    const TRegressionSummary summary = RunRegressionTest(
        owner.m_map, options.m_bMirror, options.m_bQuick, [&](TChessProblem& problem, const TSolveOutcome& outcome) {
            if (interrupt.IsRequested())
                RegressionRunning.store(0);
            if (outcome.m_bError) {
                std::fprintf(pErr, "quarnel: problem %u: %s\n", problem.GetId(), outcome.m_sError.c_str());
                return;
            }
            if (bTerminal) {
                platform::WriteToStandardError("Problem " + std::to_string(problem.GetId()) + ": " +
                                               platform::WideToUtf8(outcome.m_wsResultText) + "\n");
            }
        });
    SetRegressionLogEcho({});
    std::fputs(FormatRegressionSummary(summary, platform::GetTickCount64() - nStart).c_str(), pOut);
    std::fflush(pOut);
    const bool bClean = summary.m_nFailed == 0 && summary.m_nStopped == 0;
    return bClean && !interrupt.IsRequested() ? kExitOk : kExitFailure;
}

// The search's pass lines go to standard error, and only when it is a terminal.
class CConsoleProgress {
public:
    CConsoleProgress() : m_pfnSaved(GetProgressCallback())
    {
        if (platform::IsStandardErrorTerminal())
            SetProgressCallback(PrintProgressLine);
    }
    ~CConsoleProgress() { SetProgressCallback(m_pfnSaved); }
    CConsoleProgress(const CConsoleProgress&) = delete;
    CConsoleProgress& operator=(const CConsoleProgress&) = delete;

private:
    TProgressCallback m_pfnSaved;
};

}  // namespace

bool ParsePositiveNumber(const std::string& sText, uint32_t nMax, uint32_t& nValue)
{
    if (sText.empty() || sText.size() > 10)
        return false;
    for (char c : sText) {
        if (c < '0' || c > '9')
            return false;
    }
    const unsigned long long n = std::strtoull(sText.c_str(), nullptr, 10);
    if (n < 1 || n > nMax)
        return false;
    nValue = static_cast<uint32_t>(n);
    return true;
}

bool ParseConsoleOptions(const std::vector<std::string>& args, TConsoleOptions& options, std::string& sError)
{
    options = TConsoleOptions{};
    CCommandLine line(options);
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        line.m_app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        options.m_command = TConsoleOptions::ECommand::Help;
        options.m_sHelp = line.m_app.help();
        return true;
    } catch (const CLI::ParseError& e) {
        sError = e.what();
        return false;
    }
    if (line.m_bVersion) {
        options.m_command = TConsoleOptions::ECommand::Version;
        return true;
    }
    if (line.m_pSolve->parsed()) {
        options.m_command = TConsoleOptions::ECommand::Solve;
        if (line.m_bFirst)
            options.m_solutions = TConsoleOptions::ESolutions::First;
        else if (line.m_bAll)
            options.m_solutions = TConsoleOptions::ESolutions::All;
    } else if (line.m_pRegress->parsed()) {
        options.m_command = TConsoleOptions::ECommand::Regress;
    } else if (line.m_pPrecalc->parsed()) {
        options.m_command = TConsoleOptions::ECommand::Precalc;
    } else {
        sError = "A command is required: solve, regress or precalc";
        return false;
    }
    return true;
}

int RunConsoleProgram(const std::vector<std::string>& args, FILE* pOut, FILE* pErr)
{
    TConsoleOptions options;
    std::string sError;
    if (!ParseConsoleOptions(args, options, sError)) {
        std::fprintf(pErr, "quarnel: %s (see quarnel --help)\n", sError.c_str());
        return kExitUsage;
    }
    switch (options.m_command) {
    case TConsoleOptions::ECommand::Help:
        std::fputs(options.m_sHelp.c_str(), pOut);
        return kExitOk;
    case TConsoleOptions::ECommand::Version:
        std::fprintf(pOut, "quarnel %s\n", GetQuarnelVersion());
        return kExitOk;
    case TConsoleOptions::ECommand::Solve: {
        CConsoleProgress progress;
        return RunSolve(options, pOut, pErr);
    }
    case TConsoleOptions::ECommand::Regress: {
        CConsoleProgress progress;
        return RunRegress(options, pOut, pErr);
    }
    case TConsoleOptions::ECommand::Precalc:
        return RunPrecalcCommand(options, pOut, pErr);
    case TConsoleOptions::ECommand::None:
        break;
    }
    return kExitUsage;
}
