// The console program as a process, as a shell starts it: Ctrl-C and what reaches
// standard output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "solve/solve_test_util.h"

#ifndef _WIN32
#include <sys/wait.h>

namespace {

struct TProcessRun {
    int m_nExit = -1;
    std::string m_sOut;
    std::string m_sErr;
};

// Runs the shell command line with {program} standing for the console program; its
// standard output and error are taken from the files out and err of the directory.
TProcessRun RunShell(const CTemporaryStartDirectory& dir, std::string sCommand)
{
    for (size_t n; (n = sCommand.find("{program}")) != std::string::npos;)
        sCommand.replace(n, 9, QUARNEL_PROGRAM);
    const std::string sOut = dir.File("out").string(), sErr = dir.File("err").string();
    const std::string sLine = "cd '" + dir.File("").string() + "' && " + sCommand + " >'" + sOut + "' 2>'" + sErr + "'";
    const int nStatus = std::system(sLine.c_str());
    TProcessRun run;
    run.m_nExit = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    run.m_sOut = ReadTextFile(sOut);
    run.m_sErr = ReadTextFile(sErr);
    return run;
}

// A mate in six that takes far longer than the test waits. timeout runs with --foreground
// so that it signals the program alone: without it the signal also goes to its process
// group, and the program would see two Ctrl-C, the second of which ends it at once.
const char* const kLongProblem = "UTF-8\n1 #6 AllSolutions\n{\n\tFEN: 6k1/2B1r3/1R6/5n2/2R5/1rQB4/q2p2K1/8\n}\n";

TEST(ConsoleProcess, CtrlCStopsTheSolveWithTheKeysFoundSoFarAndExitsOne)
{
    CTemporaryStartDirectory dir("quarnel_process_sigint");
    WriteTextFile(dir.File("p.cp"), kLongProblem);
    const TProcessRun run = RunShell(dir, "timeout --foreground --preserve-status -s INT 5 {program} solve p.cp");
    EXPECT_EQ(run.m_nExit, 1) << run.m_sOut << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("1. #6 "), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("analysis stopped by user"), std::string::npos) << run.m_sOut;
}

TEST(ConsoleProcess, CtrlCEndsTheRegressionWithTheStoppedLineAndTheSummary)
{
    CTemporaryStartDirectory dir("quarnel_process_sigint_regress");
    WriteTextFile(dir.File("p.cp"), std::string(kLongProblem) + "2 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n}\n");
    const TProcessRun run = RunShell(dir, "timeout --foreground --preserve-status -s INT 5 {program} regress p.cp");
    EXPECT_EQ(run.m_nExit, 1) << run.m_sOut << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("Prob.#1 M0 stopped ("), std::string::npos) << run.m_sOut;
    EXPECT_EQ(run.m_sOut.find("#2"), std::string::npos) << run.m_sOut;  // the test ends there
    EXPECT_NE(run.m_sOut.find("Regression: 0 ok, 0 failed, 1 stopped, 0 informational, 0 skipped"), std::string::npos)
        << run.m_sOut;
    EXPECT_NE(ReadTextFile(dir.File("RegressionTest.log")).find("Prob.#1 M0 stopped ("), std::string::npos);
}

// Warnings and notes are no results: the reader's warning about a number given twice goes
// to standard error for both commands.
TEST(ConsoleProcess, StandardOutputHoldsResultsOnly)
{
    CTemporaryStartDirectory dir("quarnel_process_stdout");
    WriteTextFile(dir.File("p.cp"), "UTF-8\n1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n\tAnswer: Ra1-a8\n}\n"
                                    "1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n\tAnswer: Ra1-a8\n}\n");
    const struct {
        const char* szCommand;
        const char* szResult;
    } cases[] = {{"{program} solve p.cp", "1. #1 Ra1-a8x"}, {"{program} regress p.cp", "Test #1 M0 ok"}};
    for (const auto& [szCommand, szResult] : cases) {
        const TProcessRun run = RunShell(dir, szCommand);
        EXPECT_EQ(run.m_nExit, 0) << szCommand << ": " << run.m_sOut << run.m_sErr;
        EXPECT_EQ(run.m_sOut.find("WARINING"), std::string::npos) << szCommand << ": " << run.m_sOut;
        EXPECT_NE(run.m_sErr.find("WARINING: Problem id=1 redefinition - overwriting."), std::string::npos)
            << szCommand << ": " << run.m_sErr;
        EXPECT_NE(run.m_sOut.find(szResult), std::string::npos) << szCommand << ": " << run.m_sOut;
    }
}

}  // namespace
#endif
