// The console command `quarnel precalc TYPE`.
#include "app/console_program.h"
#include "app/precalc_command.h"
#include "registers/global/precalc_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace precalc_test;

std::string RunToText(const std::vector<std::string>& args, int& nExit)
{
    FILE* pOut = std::tmpfile();
    FILE* pErr = std::tmpfile();
    nExit = RunConsoleProgram(args, pOut, pErr);
    std::string text;
    for (FILE* f : {pOut, pErr}) {
        std::rewind(f);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(f);
    }
    return text;
}

TEST(PrecalcCommand, TypeNamesAreCanonicalAndChecked)
{
    std::string sError;
    EXPECT_EQ(ParsePrecalcTypeName("RQ", sError), "QR");
    EXPECT_EQ(ParsePrecalcTypeName("rR", sError), "Rr");
    EXPECT_EQ(ParsePrecalcTypeName("pQ", sError), "Qp");
    EXPECT_EQ(ParsePrecalcTypeName("Qk", sError), "");
    EXPECT_NE(sError.find("'k' is no piece letter"), std::string::npos);
    EXPECT_EQ(ParsePrecalcTypeName("", sError), "");
    EXPECT_EQ(ParsePrecalcTypeName("QQQQQQ", sError), "");
    EXPECT_NE(sError.find("at most five"), std::string::npos);
}

class PrecalcCommandRun : public CPrecalcTest {};

// In the fixture's folder, so that a count taken by mistake generates nothing here.
TEST_F(PrecalcCommandRun, ThreadCountsOutsideOneTo1024AreUsageErrors)
{
    for (const std::vector<std::string>& tail :
         std::vector<std::vector<std::string>>{{"--threads"}, {"--threads", "0"}, {"--threads", "1025"},
                                               {"--threads", "-1"}, {"--threads", " 4"}, {"--threads", "+4"},
                                               {"--threads", "4x"}, {"--threads", ""},
                                               {"--threads", "99999999999999999999"}}) {
        std::vector<std::string> args{"precalc", "Q"};
        args.insert(args.end(), tail.begin(), tail.end());
        int nExit = -1;
        const std::string text = RunToText(args, nExit);
        const std::string sCase = tail.size() > 1 ? "'" + tail[1] + "'" : "(none)";
        EXPECT_EQ(nExit, kExitUsage) << sCase << ": " << text;
        EXPECT_NE(text.find("--threads"), std::string::npos) << sCase << ": " << text;
        EXPECT_NE(text.find("(see quarnel --help)"), std::string::npos) << sCase << ": " << text;
    }
}

TEST_F(PrecalcCommandRun, GeneratesTheTableIntoThePrecalcFolder)
{
    int nExit = -1;
    const std::string text = RunToText({"precalc", "R", "--threads", "3"}, nExit);
    EXPECT_EQ(nExit, kExitOk) << text;
    EXPECT_NE(text.find("R: generated, longest mate 16 moves"), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(PrecalcFile("R")).size(), 10u * 64 * 64);

    RunToText({"precalc", "Qx"}, nExit);
    EXPECT_EQ(nExit, kExitUsage);
    RunToText({"precalc"}, nExit);
    EXPECT_EQ(nExit, kExitUsage);
    RunToText({"precalc", "Q", "--threads", "0"}, nExit);
    EXPECT_EQ(nExit, kExitUsage);
    // A pawn type without the tables of its promotions fails with the missing type named.
    const std::string failed = RunToText({"precalc", "P", "--threads", "2"}, nExit);
    EXPECT_EQ(nExit, kExitFailure);
    EXPECT_NE(failed.find("No global register found for position type "), std::string::npos) << failed;
}

// A sample position: a blocked position of more than five men gets the type of its fixed
// men (in the CustomPrecalc folder); a small one the plain type of its material.
TEST_F(PrecalcCommandRun, GeneratesTheTypeOfASamplePosition)
{
    int nExit = -1;
    const std::string text = RunToText({"precalc", "8/8/8/4k3/8/p5pp/P5PP/3Q3K w - - 0 1"}, nExit);
    EXPECT_EQ(nExit, kExitOk) << text;
    EXPECT_NE(text.find("Qk+Kh1+Pa2g2h2+pa3g3h3: generated, longest mate 10 moves"), std::string::npos) << text;
    EXPECT_EQ(ReadFileBytes(m_dir / "CustomPrecalc" / (GetPrecalcFileBaseName("Qk+Kh1+Pa2g2h2+pa3g3h3") + ".precalc"))
                  .size(),
              57u * 57u);

    const std::string plain = RunToText({"precalc", "8/8/8/4k3/8/8/8/3R3K w - - 0 1", "--threads", "2"}, nExit);
    EXPECT_EQ(nExit, kExitOk) << plain;
    EXPECT_NE(plain.find("R: generated, longest mate 16 moves"), std::string::npos) << plain;

    for (const char* szBad : {"8/8/8/8/8/8/8/8 w - - 0 1", "4k3/8/8/8/8/8/8/3RK3 b - - 0 1", "no/position"}) {
        const std::string bad = RunToText({"precalc", szBad}, nExit);
        EXPECT_EQ(nExit, kExitUsage) << szBad << ": " << bad;
        EXPECT_NE(bad.find("is no legal position with White to move"), std::string::npos) << bad;
    }
}

}  // namespace
