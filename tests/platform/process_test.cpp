#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_util.h"

using namespace platform;
using platform::test::CScratchDir;

namespace {

const wchar_t kOutFlag[] = L"--spawn-out=";

std::vector<std::wstring> TrickyArguments(const std::wstring& scratch)
{
    return {
        L"two words",
        L"quote\"inside",
        L"\"fully quoted\"",
        L"'single quotes'",
        L"back\\slash\\",
        L"ends with backslash quote\\\"",
        L"C:\\Program Files\\Quarnel\\",
        L"",
        L"$(touch " + JoinPath(scratch, L"shell_ran") + L")",
        L"`id`; echo x && echo y | cat > " + JoinPath(scratch, L"shell_ran"),
        L"*",
        L"%PATH% ^& <in> !x!",
        L"Zażółć ґанок",
        L"tab\there",
    };
}

}  // namespace

// Run only as the child of the spawn test: writes its arguments after "--", each followed
// by a zero byte, to the file named by --spawn-out=.
TEST(ProcessChild, DISABLED_WritesItsArguments)
{
    const std::vector<std::wstring> args = GetProgramArguments();
    std::wstring outPath;
    size_t first = args.size();
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind(kOutFlag, 0) == 0) outPath = args[i].substr(std::wstring(kOutFlag).size());
        if (args[i] == L"--") {
            first = i + 1;
            break;
        }
    }
    ASSERT_FALSE(outPath.empty());
    std::string out;
    for (size_t i = first; i < args.size(); ++i) {
        out += WideToUtf8(args[i]);
        out.push_back('\0');
    }
    ASSERT_TRUE(ReplaceFileAtomically(outPath, out));
}

TEST(Process, SpawnPassesEveryArgumentUnchangedWithoutAShell)
{
    CScratchDir dir;
    const std::wstring outPath = dir.File(L"args.bin");
    const std::vector<std::wstring> tricky = TrickyArguments(dir.Dir());
    std::vector<std::wstring> args = {L"--gtest_also_run_disabled_tests", L"--gtest_brief=1",
                                      L"--gtest_filter=ProcessChild.DISABLED_WritesItsArguments",
                                      kOutFlag + outPath, L"--"};
    args.insert(args.end(), tricky.begin(), tricky.end());

    CProcessHandle child = StartProgram(GetProgramPath(), args);
    ASSERT_FALSE(child.IsEmpty());
    EXPECT_NE(child.GetId(), 0u);
    const std::optional<int> code = child.Wait(60000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);

    const std::optional<std::string> written = ReadWholeFile(outPath);
    ASSERT_TRUE(written.has_value());
    std::vector<std::wstring> received;
    size_t pos = 0;
    while (pos < written->size()) {
        const size_t end = written->find('\0', pos);
        ASSERT_NE(end, std::string::npos);
        received.push_back(Utf8ToWide(std::string_view(*written).substr(pos, end - pos)));
        pos = end + 1;
    }
    ASSERT_EQ(received.size(), tricky.size());
    for (size_t i = 0; i < tricky.size(); ++i) EXPECT_EQ(received[i], tricky[i]) << "argument " << i;
    EXPECT_FALSE(FileExists(JoinPath(dir.Dir(), L"shell_ran")));
}

TEST(Process, MissingProgramGivesAnEmptyHandle)
{
    EXPECT_TRUE(StartProgram(L"quarnel-no-such-program-xyz", {}).IsEmpty());
    EXPECT_TRUE(StartProgram(L"", {}).IsEmpty());
}

TEST(Process, WindowsCommandLineQuoting)
{
    struct TCase {
        std::vector<std::wstring> m_argv;
        const wchar_t* m_szExpected;
    };
    const TCase cases[] = {
        {{L"prog.exe", L"plain"}, L"prog.exe plain"},
        {{L"C:\\Program Files\\q.exe", L"a b"}, L"\"C:\\Program Files\\q.exe\" \"a b\""},
        {{L"p", L""}, L"p \"\""},
        {{L"p", L"say \"hi\""}, L"p \"say \\\"hi\\\"\""},
        {{L"p", L"dir\\ with space\\"}, L"p \"dir\\ with space\\\\\""},
        {{L"p", L"a\\\\\"b"}, L"p \"a\\\\\\\\\\\"b\""},
        {{L"p", L"no\\space\\"}, L"p no\\space\\"},
    };
    for (const TCase& c : cases) EXPECT_EQ(BuildWindowsCommandLine(c.m_argv), c.m_szExpected);
}

TEST(Process, OnlyWebLinksAreOpened)
{
    EXPECT_TRUE(IsWebLink(L"https://www.example.org/problem?id=12&x=%20"));
    EXPECT_TRUE(IsWebLink(L"HTTP://example.org"));
    const wchar_t* refused[] = {
        L"file:///etc/passwd", L"javascript:alert(1)", L"C:\\Windows\\notepad.exe", L"-h", L"https://",
        L"https:///path", L"http://a b", L"http://a\"b", L"http://a\nb", L"ftp://example.org", L"",
    };
    for (const wchar_t* url : refused) {
        EXPECT_FALSE(IsWebLink(url)) << WideToUtf8(url);
        EXPECT_FALSE(OpenWebLink(url)) << WideToUtf8(url);
    }
}

TEST(Process, SingleInstanceLockIsHeldOnce)
{
    CScratchDir dir;
    const std::wstring saved = GetStartDirectory();
    SetStartDirectory(dir.Dir());
    const std::wstring name = L"Local\\QuarnelTest" + std::to_wstring(GetCurrentProcessId());
    {
        CSingleInstanceLock first;
        CSingleInstanceLock second;
        EXPECT_TRUE(first.Acquire(name));
        EXPECT_FALSE(second.Acquire(name));
        first.Release();
        second.Release();
        EXPECT_TRUE(second.Acquire(name));
    }
    CSingleInstanceLock again;
    EXPECT_TRUE(again.Acquire(name));
    SetStartDirectory(saved);
}
