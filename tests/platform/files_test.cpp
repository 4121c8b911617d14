#include "platform/files.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "test_util.h"

using namespace platform;
using platform::test::CScratchDir;
using platform::test::ReadText;
using platform::test::WriteText;

TEST(Files, PathsAreBuiltFromTheStartDirectory)
{
    const std::wstring saved = GetStartDirectory();
    const std::wstring sep(1, GetPathSeparator());
    SetStartDirectory(L"/opt/quarnel/");
    EXPECT_EQ(BuildPath(L"options.ini"), sep + L"opt" + sep + L"quarnel" + sep + L"options.ini");
    EXPECT_EQ(BuildPath(L"Precalc\\KQK.idx"),
              sep + L"opt" + sep + L"quarnel" + sep + L"Precalc" + sep + L"KQK.idx");
    EXPECT_EQ(JoinPath(L"a/", L"/b"), L"a" + sep + L"b");
    EXPECT_EQ(JoinPath(L"", L"b"), L"b");
    EXPECT_EQ(GetDirectoryOfPath(L"dir/sub/file.cp"), L"dir/sub");
    EXPECT_EQ(GetDirectoryOfPath(L"file.cp"), L"");
    SetStartDirectory(saved);
}

TEST(Files, AtomicReplaceWritesTheNewContents)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"problems ż.cp");
    EXPECT_TRUE(ReplaceFileAtomically(path, "first"));
    EXPECT_EQ(ReadText(path), "first");
    EXPECT_TRUE(ReplaceFileAtomically(path, "second, longer"));
    EXPECT_EQ(ReadText(path), "second, longer");
}

TEST(Files, AtomicReplaceLeavesTheOldFileWhenTheWriteFailsHalfWay)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"myChessProblems.cp");
    WriteText(path, "old contents\n");
    EXPECT_THROW((void)ReplaceFileAtomically(path,
                                       [](FILE* f) {
                                           std::fputs("half of the new ", f);
                                           std::fflush(f);
                                           throw std::runtime_error("Out of memory.");
                                       }),
                 std::runtime_error);
    EXPECT_EQ(ReadText(path), "old contents\n");
    // No temporary file is left behind.
    size_t nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Dir())) {
        (void)entry;
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 1u);
}

TEST(Files, AtomicReplaceIntoAMissingFolderFails)
{
    CScratchDir dir;
    EXPECT_FALSE(ReplaceFileAtomically(dir.File(L"missing/x.cp"), "x"));
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(dir.Dir())));  // no stray temporary file
}

TEST(Files, LastWriteTimeFollowsWrites)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"a.cp");
    EXPECT_FALSE(GetLastWriteTime(path).has_value());
    WriteText(path, "1");
    const auto first = GetLastWriteTime(path);
    ASSERT_TRUE(first.has_value());
    std::filesystem::last_write_time(std::filesystem::path(path),
                                     std::filesystem::last_write_time(std::filesystem::path(path)) +
                                         std::chrono::seconds(5));
    const auto second = GetLastWriteTime(path);
    ASSERT_TRUE(second.has_value());
    // Some file systems keep whole seconds only.
    EXPECT_NEAR(static_cast<double>(*second - *first), 5e9, 1.01e9);
}

TEST(Files, AppendLogKeepsOldLinesAndWholeLinesFromThreads)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"chessGUI.log");
    WriteText(path, "earlier\n");
    {
        CAppendLog log;
        ASSERT_TRUE(log.Open(path));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 100; ++i) log.Write("thread " + std::to_string(t) + " line\n");
            });
        }
        for (auto& t : threads) t.join();
    }
    const std::string text = ReadText(path);
    EXPECT_EQ(text.rfind("earlier\n", 0), 0u);
    size_t nLines = 0;
    size_t pos = 0;
    while ((pos = text.find('\n', pos)) != std::string::npos) {
        ++nLines;
        ++pos;
    }
    EXPECT_EQ(nLines, 401u);
    EXPECT_EQ(text.find("lineth"), std::string::npos);
}

TEST(Files, DirectoryWatchReportsAWriteInTheFolder)
{
    CScratchDir dir;
    CDirectoryWatch watch;
    ASSERT_TRUE(watch.Start(dir.Dir()));
    EXPECT_FALSE(watch.WaitForChange(0));
    WriteText(dir.File(L"problems.cp"), "changed");
    EXPECT_TRUE(watch.WaitForChange(5000));
    // The change was reported once; nothing new happened since.
    Sleep(50);
    watch.WaitForChange(0);  // drop any late duplicate of the same write
    EXPECT_FALSE(watch.WaitForChange(50));
    ASSERT_TRUE(ReplaceFileAtomically(dir.File(L"problems.cp"), "again"));
    EXPECT_TRUE(watch.WaitForChange(5000));
    EXPECT_FALSE(CDirectoryWatch().Start(dir.File(L"missing")));
}

TEST(Files, StartDirectoryDefaultsToAnAbsoluteCurrentDirectory)
{
    const std::wstring& dir = GetStartDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::path(dir).is_absolute() || dir == L".");
    EXPECT_NE(dir.back(), GetPathSeparator());
}
