#include "app/console_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <chrono>
#include <filesystem>
#include <regex>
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

std::string FirstLine(const std::string& sText)
{
    return sText.substr(0, sText.find('\n'));
}

// Command lines that run nothing (usage errors, help, version) against the exit code and
// the first line the program prints (on standard output for 0, standard error else).
TEST(ConsoleOptions, CommandLinesGiveTheirExitCodeAndFirstLine)
{
    const struct {
        std::vector<std::string> args;
        int nExit;
        const char* szFirstLine;
    } cases[] = {
        {{"--help"}, kExitOk, "Quarnel, a chess problem solver."},
        {{"solve", "--help"}, kExitOk, "Solve the problems of a problem file."},
        {{"regress", "--help"}, kExitOk, "Regression test: solve every problem and compare its keys with its answer."},
        {{"precalc", "-h"}, kExitOk, "Generate the precalculated table of a position type."},
        {{}, kExitUsage, "quarnel: A command is required: solve, regress or precalc (see quarnel --help)"},
        {{"unsolve", "a.cp"}, kExitUsage, "quarnel: The following arguments were not expected: a.cp unsolve (see quarnel --help)"},
        {{"solve"}, kExitUsage, "quarnel: FILE is required (see quarnel --help)"},
        {{"solve", "a.cp", "b.cp"}, kExitUsage, "quarnel: The following argument was not expected: b.cp (see quarnel --help)"},
        {{"solve", "a.cp", "--first", "--all"}, kExitUsage, "quarnel: --first excludes --all (see quarnel --help)"},
        {{"solve", "a.cp", "-p"}, kExitUsage, "quarnel: --problem: 1 required N:1..4294967295 missing (see quarnel --help)"},
        {{"solve", "a.cp", "-p", "0"}, kExitUsage,
         "quarnel: --problem: Value 0 is no whole number from 1 to 4294967295 (see quarnel --help)"},
        {{"solve", "a.cp", "-p", "x1"}, kExitUsage,
         "quarnel: --problem: Value x1 is no whole number from 1 to 4294967295 (see quarnel --help)"},
        {{"solve", "a.cp", "--threads", "0"}, kExitUsage,
         "quarnel: --threads: Value 0 is no whole number from 1 to 64 (see quarnel --help)"},
        {{"solve", "a.cp", "--threads", "65"}, kExitUsage,
         "quarnel: --threads: Value 65 is no whole number from 1 to 64 (see quarnel --help)"},
        {{"solve", "a.cp", "--threads", "0x10"}, kExitUsage,
         "quarnel: --threads: Value 0x10 is no whole number from 1 to 64 (see quarnel --help)"},
        {{"solve", "a.cp", "--threads", "4", "--threads", "5"}, kExitUsage,
         "quarnel: --threads: At Most 1 required but received 2 (see quarnel --help)"},
        {{"solve", "a.cp", "--quick"}, kExitUsage,
         "quarnel: The following argument was not expected: --quick (see quarnel --help)"},
        {{"regress", "a.cp", "--all"}, kExitUsage,
         "quarnel: The following argument was not expected: --all (see quarnel --help)"},
        {{"precalc"}, kExitUsage, "quarnel: TYPE|FEN is required (see quarnel --help)"},
        {{"precalc", "Q", "--fix"}, kExitUsage, "quarnel: --fix requires --verify (see quarnel --help)"},
        {{"precalc", "Q", "--verify", "--threads", "2"}, kExitUsage,
         "quarnel: --threads excludes --verify (see quarnel --help)"},
    };
    for (const auto& c : cases) {
        const std::string sCase = c.args.empty() ? std::string("(none)") : c.args[0] + " ...";
        FILE* pOut = std::tmpfile();
        FILE* pErr = std::tmpfile();
        const int nExit = RunConsoleProgram(c.args, pOut, pErr);
        const std::string sOut = ReadStream(pOut);
        const std::string sErr = ReadStream(pErr);
        EXPECT_EQ(nExit, c.nExit) << sCase;
        EXPECT_EQ(FirstLine(c.nExit == kExitOk ? sOut : sErr), c.szFirstLine) << sCase;
        if (c.nExit != kExitOk) {
            EXPECT_TRUE(sOut.empty()) << sCase << ": " << sOut;  // standard output carries results only
        }
    }
    TConsoleOptions options;
    std::string sError;
    ASSERT_TRUE(ParseConsoleOptions({"solve", "a.cp", "-p", "3", "-p", "005", "--all", "--threads", "4"}, options, sError));
    EXPECT_EQ(options.m_command, TConsoleOptions::ECommand::Solve);
    EXPECT_EQ(options.m_sFile, "a.cp");
    EXPECT_EQ(options.m_vProblems, (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(options.m_solutions, TConsoleOptions::ESolutions::All);
    EXPECT_EQ(options.m_nThreads, 4u);
    ASSERT_TRUE(ParseConsoleOptions({"regress", "a.cp", "--quick", "--mirror"}, options, sError));
    EXPECT_EQ(options.m_command, TConsoleOptions::ECommand::Regress);
    EXPECT_TRUE(options.m_bQuick && options.m_bMirror);
    ASSERT_TRUE(ParseConsoleOptions({"precalc", "--verify", "R", "--fix"}, options, sError));
    EXPECT_EQ(options.m_command, TConsoleOptions::ECommand::Precalc);
    EXPECT_EQ(options.m_sPrecalcTarget, "R");
    EXPECT_TRUE(options.m_bVerify && options.m_bFix);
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
    // Standard output: the log's lines, then the summary.
    ASSERT_TRUE(run.m_sOut.starts_with(sLog)) << run.m_sOut;
    EXPECT_TRUE(std::regex_match(run.m_sOut.substr(sLog.size()),
                                 std::regex("Regression: 2 ok, 2 failed, 0 stopped, 2 informational, 0 skipped "
                                            "\\([0-9.]+ sec\\.\\)\n")))
        << run.m_sOut.substr(sLog.size());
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

namespace {

// A problem file that cannot be read names the file, the line and the problem; quoted
// tokens are cut and bytes that are not printable escaped.
TEST(ConsoleProgram, MalformedFilesGiveFileLineMessages)
{
    CTemporaryStartDirectory dir("quarnel_console_malformed");
    const struct {
        const char* szText;
        const char* szMessage;  // after "FILE:"
    } cases[] = {
        {"UTF-8\n1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7 w - - 0 1\n}\n",
         "4: problem 1: The FEN line takes the piece placement only (White moves first; remove the fields from 'w' "
         "on)."},
        {"UTF-8\n1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n}\n\n7 #2 Frobnicate\n{\n}\n",
         "7: problem 7: Opening bracket expected { or unrecognized option encountered: FROBNICATE"},
        {"UTF-8\n1 #1 AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n{\n}\n",
         "2: problem 1: Opening bracket expected { or unrecognized option encountered: "
         "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA..."},
        {"UTF-8\n1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n\tAnswer: \xEA" "1-a8\n}\n",
         "5: problem 1: Invalid correct answer ('from' element): \\xEA"},
        {"UTF-8\n1 #1\n{\n\tFEN: 6k1/8/6K1/8/8/8/8/R7\n", "4: problem 1: Unexpected end of file."},
    };
    for (const auto& c : cases) {
        WriteTextFile(dir.File("bad.cp"), c.szText);
        const std::string sPath = dir.File("bad.cp").string();
        const TRun run = RunProgram({"solve", sPath});
        EXPECT_EQ(run.m_nExit, kExitFailure) << c.szMessage;
        EXPECT_TRUE(run.m_sOut.empty()) << run.m_sOut;
        EXPECT_EQ(run.m_sErr, sPath + ":" + c.szMessage + "\n");
    }
}

}  // namespace
