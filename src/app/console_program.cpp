#include "app/console_program.h"
#include "app/precalc_command.h"

#include <cstdlib>

#include "engine_version.h"
#include "parallel/progress.h"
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
#include "solve/solve_control.h"

namespace {

void PrintUsage(FILE* pOut)
{
    std::fprintf(pOut,
                 "Usage: quarnel <command> [arguments]\n"
                 "\n"
                 "Commands:\n"
                 "  solve FILE.cp [-p N]... [--first | --all] [--threads N]\n"
                 "                     solve the problems of a problem file (default: all of them);\n"
                 "                     -p picks a problem by number (repeatable), --first stops at\n"
                 "                     the first key, --all looks for every key (default: as the\n"
                 "                     problem's AllSolutions option says)\n"
                 "  regress FILE.cp [--quick]\n"
                 "                     regression test: solve every problem, compare the keys with\n"
                 "                     the answers, write RegressionTest.log in the current directory\n"
                 "                     (the old one becomes RegressionTest.log.BAK); --quick stops\n"
                 "                     each problem after 64 seconds\n"
                 "  precalc TYPE|FEN [--threads N]\n"
                 "                     generate the precalculated table of a position type (Q for\n"
                 "                     K+Q against K, QR, Rr ...) into the Precalc folder, or of the\n"
                 "                     type of a sample position (a blocked position of more men\n"
                 "                     gets a type with fixed men, in CustomPrecalc); an\n"
                 "                     interrupted run continues from its last completed level\n"
                 "  precalc --verify TYPE [--fix]\n"
                 "                     check the table of a type against the successors of every\n"
                 "                     position, list faults in PrecalcFailuresTYPE.txt; --fix\n"
                 "                     repairs the data file and keeps the old one as .BAK\n"
                 "  --help             show this help\n"
                 "  --version          show the program version\n"
                 "\n"
                 "Exit codes: 0 success, 1 failure (error, failed test, stopped run), 2 wrong usage.\n");
}

// Reads the problem file; false after writing the reader's message to pErr.
bool LoadProblems(const std::string& sFile, TProblemMap& problems, FILE* pErr)
{
    ReportProblemsRead.store(false);
    try {
        ReadProblemFile(platform::Utf8ToWide(sFile), problems, false);
        return true;
    } catch (...) {
        std::fprintf(pErr, "quarnel: %s\n", GetCurrentExceptionText().c_str());
        return false;
    }
}

// Owns the problems read from a file.
struct CProblemMapOwner {
    TProblemMap m_map;
    ~CProblemMapOwner() { ClearProblemMap(m_map); }
};

// Problems the console can solve: direct mates.
bool CheckSolvable(const TChessProblem& problem, std::string& sError)
{
    if (problem.GetType() == PROBLEM_DIRECT_MATE)
        return true;
    sError = "Only mate problems (type=1) supported currently.";
    return false;
}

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

    const bool bTerminal = platform::IsStandardErrorTerminal();
    bool bAllSettled = true;
    size_t nIndex = 0;
    std::string sError;
    for (TChessProblem* pProblem : selected) {
        TChessProblem& problem = *pProblem;
        ++nIndex;
        const std::string sHeading = ProblemHeading(problem);
        if (!CheckSolvable(problem, sError)) {
            std::fprintf(pOut, "%s %s\n", sHeading.c_str(), sError.c_str());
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
    return bAllSettled ? kExitOk : kExitFailure;
}

int RunRegress(const TConsoleOptions& options, FILE* pOut, FILE* pErr)
{
    CProblemMapOwner owner;
    if (!LoadProblems(options.m_sFile, owner.m_map, pErr))
        return kExitFailure;
    for (auto& entry : owner.m_map)
        ApplyRunOptions(*entry.second, options);

    BackupRegressionLog();
    size_t nFailed = 0;
    SetRegressionLogEcho([&](const std::string& sLine) {
        if (sLine.find(" failed") != std::string::npos)
            ++nFailed;
        std::fputs(sLine.c_str(), pOut);
        std::fflush(pOut);
    });
    const bool bTerminal = platform::IsStandardErrorTerminal();
    size_t nErrors = 0;
    size_t nStopped = 0;  // a stopped run (the time limit above all) has checked nothing
    RegressionRunning.store(1);
    RunRegressionTest(owner.m_map, false, options.m_bQuick, [&](TChessProblem& problem, const TSolveOutcome& outcome) {
        if (outcome.m_bError) {
            ++nErrors;
            std::fprintf(pErr, "quarnel: problem %u: %s\n", problem.GetId(), outcome.m_sError.c_str());
            return;
        }
        if (outcome.m_info.m_bStopped)
            ++nStopped;
        if (bTerminal) {
            platform::WriteToStandardError("Problem " + std::to_string(problem.GetId()) + ": " +
                                               platform::WideToUtf8(outcome.m_wsResultText) + "\n");
        }
    });
    SetRegressionLogEcho({});
    return nFailed == 0 && nErrors == 0 && nStopped == 0 ? kExitOk : kExitFailure;
}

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
    if (args.empty()) {
        sError = "no command given";
        return false;
    }
    const std::string& sCommand = args[0];
    if (sCommand == "--help" || sCommand == "-h") {
        options.m_command = TConsoleOptions::ECommand::Help;
        return true;
    }
    if (sCommand == "--version") {
        options.m_command = TConsoleOptions::ECommand::Version;
        return true;
    }
    if (sCommand == "solve")
        options.m_command = TConsoleOptions::ECommand::Solve;
    else if (sCommand == "regress")
        options.m_command = TConsoleOptions::ECommand::Regress;
    else {
        sError = "unknown command '" + sCommand + "'";
        return false;
    }
    const bool bSolve = options.m_command == TConsoleOptions::ECommand::Solve;
    bool bSolutionsGiven = false;
    bool bThreadsGiven = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& sArg = args[i];
        if (bSolve && sArg == "-p") {
            uint32_t nNumber = 0;
            if (i + 1 >= args.size() || !ParsePositiveNumber(args[i + 1], UINT32_MAX, nNumber)) {
                sError = "-p needs a problem number";
                return false;
            }
            options.m_vProblems.push_back(nNumber);
            ++i;
        } else if (bSolve && (sArg == "--first" || sArg == "--all")) {
            if (bSolutionsGiven) {
                sError = "give only one of --first and --all";
                return false;
            }
            bSolutionsGiven = true;
            options.m_solutions =
                sArg == "--first" ? TConsoleOptions::ESolutions::First : TConsoleOptions::ESolutions::All;
        } else if (bSolve && sArg == "--threads") {
            if (bThreadsGiven) {
                sError = "give --threads only once";
                return false;
            }
            if (i + 1 >= args.size() || !ParsePositiveNumber(args[i + 1], 255, options.m_nThreads)) {
                sError = "--threads needs a number from 1 to 255";
                return false;
            }
            bThreadsGiven = true;
            ++i;
        } else if (!bSolve && sArg == "--quick") {
            options.m_bQuick = true;
        } else if (!sArg.empty() && sArg[0] == '-') {
            sError = "unknown option '" + sArg + "'";
            return false;
        } else if (options.m_sFile.empty()) {
            options.m_sFile = sArg;
        } else {
            sError = "more than one problem file given";
            return false;
        }
    }
    if (options.m_sFile.empty()) {
        sError = "no problem file given";
        return false;
    }
    return true;
}

namespace {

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

int RunConsoleProgram(const std::vector<std::string>& args, FILE* pOut, FILE* pErr)
{
    if (!args.empty() && args[0] == "precalc") {
        return RunPrecalcCommand(args, pOut, pErr);
    }
    TConsoleOptions options;
    std::string sError;
    if (!ParseConsoleOptions(args, options, sError)) {
        std::fprintf(pErr, "quarnel: %s (see quarnel --help)\n", sError.c_str());
        if (args.empty())
            PrintUsage(pErr);
        return kExitUsage;
    }
    switch (options.m_command) {
    case TConsoleOptions::ECommand::Help:
        PrintUsage(pOut);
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
    case TConsoleOptions::ECommand::None:
        break;
    }
    return kExitUsage;
}
