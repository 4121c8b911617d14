#include "app/console_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/chessboard.h"
#include "problems/chess_problem.h"
#include "solve/engine_run.h"
#include "solve/solve_control.h"
#include "solve/solve_test_util.h"

namespace {

// Runs the program with its output and error streams captured.
struct TRun {
    int m_nExit = -1;
    std::string m_sOut;
    std::string m_sErr;
};

std::string ReadStream(FILE* pFile)
{
    std::fflush(pFile);
    std::rewind(pFile);
    std::string sText;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
        sText.append(buffer, n);
    std::fclose(pFile);
    return sText;
}

TRun RunProgram(const std::vector<std::string>& args)
{
    TRun run;
    FILE* pOut = std::tmpfile();
    FILE* pErr = std::tmpfile();
    run.m_nExit = RunConsoleProgram(args, pOut, pErr);
    run.m_sOut = ReadStream(pOut);
    run.m_sErr = ReadStream(pErr);
    return run;
}

TEST(ConsoleOptions, CommandLines)
{
    const struct {
        std::vector<std::string> args;
        bool bValid;
        const char* szError;  // the message of a wrong command line
    } cases[] = {
        {{"solve", "a.cp"}, true, ""},
        {{"solve", "a.cp", "-p", "3", "-p", "5", "--all", "--threads", "4"}, true, ""},
        {{"solve", "--first", "a.cp"}, true, ""},
        {{"regress", "a.cp", "--quick"}, true, ""},
        {{"--help"}, true, ""},
        {{}, false, "no command given"},
        {{"solve"}, false, "no problem file given"},
        {{"solve", "a.cp", "b.cp"}, false, "more than one problem file given"},
        {{"solve", "a.cp", "--first", "--all"}, false, "give only one of --first and --all"},
        {{"solve", "a.cp", "-p"}, false, "-p needs a problem number"},
        {{"solve", "a.cp", "-p", "0"}, false, "-p needs a problem number"},
        {{"solve", "a.cp", "-p", "x1"}, false, "-p needs a problem number"},
        {{"solve", "a.cp", "--threads", "0"}, false, "--threads needs a number from 1 to 255"},
        {{"solve", "a.cp", "--threads", "256"}, false, "--threads needs a number from 1 to 255"},
        {{"solve", "a.cp", "--threads", "4", "--threads", "5"}, false, "give --threads only once"},
        {{"solve", "a.cp", "--quick"}, false, "unknown option '--quick'"},  // a regress option
        {{"regress", "a.cp", "-p", "1"}, false, "unknown option '-p'"},     // a solve option
        {{"unsolve", "a.cp"}, false, "unknown command 'unsolve'"},
    };
    for (const auto& c : cases) {
        TConsoleOptions options;
        std::string sError;
        EXPECT_EQ(ParseConsoleOptions(c.args, options, sError), c.bValid)
            << (c.args.empty() ? std::string("(none)") : c.args[0] + " ...") << " " << sError;
        EXPECT_EQ(sError, c.szError) << (c.args.empty() ? std::string("(none)") : c.args[0] + " ...");
    }
    TConsoleOptions options;
    std::string sError;
    ASSERT_TRUE(ParseConsoleOptions({"solve", "a.cp", "-p", "3", "-p", "5", "--all", "--threads", "4"}, options, sError));
    EXPECT_EQ(options.m_sFile, "a.cp");
    EXPECT_EQ(options.m_vProblems, (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(options.m_solutions, TConsoleOptions::ESolutions::All);
    EXPECT_EQ(options.m_nThreads, 4u);
}

TEST(ConsoleOptions, NumbersAreWholeDecimalsWithinTheirRange)
{
    const struct {
        const char* szText;
        uint32_t nMax;
        bool bValid;
        uint32_t nValue;
    } cases[] = {
        {"1", 255, true, 1},
        {"255", 255, true, 255},
        {"007", 255, true, 7},
        {"4294967295", UINT32_MAX, true, UINT32_MAX},
        {"256", 255, false, 0},
        {"0", 255, false, 0},
        {"", 255, false, 0},
        {" 4", 255, false, 0},
        {"4 ", 255, false, 0},
        {"+4", 255, false, 0},
        {"-1", 255, false, 0},
        {"0x10", 255, false, 0},
        {"4294967296", UINT32_MAX, false, 0},
        {"18446744073709551617", UINT32_MAX, false, 0},  // wraps a 64-bit reader round to 1
    };
    for (const auto& c : cases) {
        uint32_t nValue = 0;
        EXPECT_EQ(ParsePositiveNumber(c.szText, c.nMax, nValue), c.bValid) << "'" << c.szText << "'";
        EXPECT_EQ(nValue, c.nValue) << "'" << c.szText << "'";
    }
}

TEST(ConsoleProgram, UsageErrorsExitWithTwoAndFileErrorsWithOne)
{
    EXPECT_EQ(RunProgram({"frobnicate"}).m_nExit, kExitUsage);
    const TRun missing = RunProgram({"solve", "/nonexistent/dir/none.cp"});
    EXPECT_EQ(missing.m_nExit, kExitFailure);
    EXPECT_TRUE(missing.m_sOut.empty());
    EXPECT_FALSE(missing.m_sErr.empty());
}

// Mates with known keys: a #1, a #2 with two keys, castling, en passant and promotion
// keys, a problem without solution, and an invalid position between them.
const char* const kProblems =
    "UTF-8\n"
    "1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n\tAnswer: Ra1-a8\n}\n"
    "2 #2 AllSolutions\n{\n\tFEN: k3N3/P7/K6p/8/8/8/8/8\n\tAnswer: Ka6-b6, Ne8-c7\n}\n"
    "3 #2\n{\n\tFEN: 8/8/8/8/8/8/8/K6K\n}\n"
    "4 #1 AllSolutions\n{\n\tFEN: 4rkr1/4p1p1/8/8/8/8/8/4K2R\n}\n"
    "5 #1 AllSolutions\n{\n\tFEN: k7/2P5/1K6/8/8/8/8/8\n}\n"
    "6 #1\n{\n\tFEN: 7k/8/8/8/8/8/8/K7\n\tAnswer: Ka1-b1\n}\n";

TEST(ConsoleProgram, SolveReportsEveryProblemAndGoesOnAfterAnInvalidPosition)
{
    CTemporaryStartDirectory dir("quarnel_console_solve");
    WriteTextFile(dir.File("p.cp"), kProblems);
    const TRun run = RunProgram({"solve", dir.File("p.cp").string(), "-p", "1", "-p", "2", "-p", "3", "-p", "6"});
    EXPECT_EQ(run.m_nExit, kExitFailure) << run.m_sErr;  // the invalid position is an error
    EXPECT_NE(run.m_sOut.find("1. #1 Ra1-a8x ideal mate ("), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("2. #2 Ka6-b6, Ne8-c7x ideal mate ("), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("3. #2 Illegal number of kings."), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("6. #1 No solution found ("), std::string::npos) << run.m_sOut;
}

TEST(ConsoleProgram, FirstStopsAtOneKeyAndAllFindsEvery)
{
    CTemporaryStartDirectory dir("quarnel_console_first");
    WriteTextFile(dir.File("p.cp"), kProblems);
    const TRun all = RunProgram({"solve", dir.File("p.cp").string(), "-p", "2", "--all"});
    EXPECT_EQ(all.m_nExit, kExitOk) << all.m_sErr;
    EXPECT_NE(all.m_sOut.find("2. #2 Ka6-b6, Ne8-c7x ideal mate ("), std::string::npos) << all.m_sOut;
    const TRun first = RunProgram({"solve", dir.File("p.cp").string(), "-p", "2", "--first"});
    EXPECT_EQ(first.m_nExit, kExitOk) << first.m_sErr;
    EXPECT_EQ(first.m_sOut.find(", "), std::string::npos) << first.m_sOut;  // one key only
    EXPECT_TRUE(first.m_sOut.find("2. #2 Ka6-b6 (") != std::string::npos ||
                first.m_sOut.find("2. #2 Ne8-c7x (") != std::string::npos)
        << first.m_sOut;
}

TEST(ConsoleProgram, AProblemNumberNotInTheFileSolvesNothing)
{
    CTemporaryStartDirectory dir("quarnel_console_numbers");
    WriteTextFile(dir.File("p.cp"), kProblems);
    const TRun run = RunProgram({"solve", dir.File("p.cp").string(), "-p", "1", "-p", "99"});
    EXPECT_EQ(run.m_nExit, kExitFailure);
    EXPECT_TRUE(run.m_sOut.empty()) << run.m_sOut;  // checked before problem 1 is solved
    EXPECT_NE(run.m_sErr.find("there is no problem 99 in "), std::string::npos) << run.m_sErr;
}

TEST(ConsoleProgram, CastlingAndPromotionKeys)
{
    CTemporaryStartDirectory dir("quarnel_console_special");
    WriteTextFile(dir.File("p.cp"), kProblems);
    const TRun run = RunProgram({"solve", dir.File("p.cp").string(), "-p", "4", "-p", "5"});
    EXPECT_EQ(run.m_nExit, kExitOk) << run.m_sErr;
    EXPECT_NE(run.m_sOut.find("0-0x"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("Rh1-f1x"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("c7-c8Qx"), std::string::npos) << run.m_sOut;
    EXPECT_NE(run.m_sOut.find("c7-c8Rx"), std::string::npos) << run.m_sOut;
    EXPECT_EQ(run.m_sOut.find("c7-c8B"), std::string::npos) << run.m_sOut;
}

TEST(ConsoleProgram, RegressWritesTheLogKeepsABackupAndEchoesEachLine)
{
    CTemporaryStartDirectory dir("quarnel_console_regress");
    WriteTextFile(dir.File("p.cp"), kProblems);
    WriteTextFile(dir.File("RegressionTest.log"), "old log\n");
    const TRun run = RunProgram({"regress", dir.File("p.cp").string()});
    EXPECT_EQ(run.m_nExit, kExitFailure);  // problem 3 cannot be solved
    EXPECT_NE(run.m_sErr.find("problem 3: Illegal number of kings."), std::string::npos) << run.m_sErr;
    const std::string sLog = ReadTextFile(dir.File("RegressionTest.log"));
    EXPECT_EQ(sLog, run.m_sOut);
    EXPECT_EQ(ReadTextFile(dir.File("RegressionTest.log.BAK")), "old log\n");
    EXPECT_NE(sLog.find("[SnglSolution, 1thrd(s)] Test #1 M0 ok ("), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("[AllSolutions, 1thrd(s)] Test #2 M0 ok ("), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("[AllSolutions, 1thrd(s)] Prob.#4 M0 "), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("Test #6 M0 failed:\n\tfound:\n\tshould be:\n1. Ka1-b1\n"), std::string::npos) << sLog;
}

// A run that the time limit stops has checked nothing: neither command reports success.
TEST(ConsoleProgram, ARunStoppedByTheTimeLimitIsNoSuccess)
{
    CTemporaryStartDirectory dir("quarnel_console_stopped");
    WriteTextFile(dir.File("p.cp"), "UTF-8\n1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n\tAnswer: Ra1-a8\n}\n");
    // A search that polls the solve state, as the real one does, and never ends by itself.
    SetRootSolveFunction([](TChessboard& root, uint16_t, CMoveVector&, bool) -> int8_t {
        while (root.problem->m_chSolveState.load() != SOLVE_STOP)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return 0;
    });
    const int32_t nSavedLimit = SolveTimeLimitSeconds.exchange(0);
    const TRun solve = RunProgram({"solve", dir.File("p.cp").string()});
    const TRun regress = RunProgram({"regress", dir.File("p.cp").string()});
    SolveTimeLimitSeconds.store(nSavedLimit);
    SetRootSolveFunction({});
    EXPECT_EQ(solve.m_nExit, kExitFailure) << solve.m_sOut;
    EXPECT_NE(solve.m_sOut.find("time limit hit"), std::string::npos) << solve.m_sOut;
    EXPECT_EQ(regress.m_nExit, kExitFailure) << regress.m_sOut;
    EXPECT_NE(regress.m_sOut.find("Test #1 M0 stopped ("), std::string::npos) << regress.m_sOut;
}

}  // namespace
