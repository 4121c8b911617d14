#include "platform/ini.h"

#include <gtest/gtest.h>

#include "test_util.h"

using namespace platform;
using platform::test::CScratchDir;
using platform::test::ReadText;
using platform::test::WriteText;

namespace {

const char* const kSampleIni =
    "; settings\r\n"
    "top=above any section\r\n"
    "[Chess]\r\n"
    "  LanguageId = 2  \r\n"
    "Mixed12=12abc\r\n"
    "Negative=-5\r\n"
    "Plus=+7\r\n"
    "Empty=\r\n"
    "Blank=   \r\n"
    "Letters=abc\r\n"
    "Hex=0x1F\r\n"
    "Huge=4294967297\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Unbalanced=\"x\r\n"
    "NoEquals\r\n"
    "Twice=first\r\n"
    "twice=second\r\n"
    "Path=C:\\Problems\\my file.cp\r\n"
    "Polish=Zażółć\r\n"
    "[ Other ]\r\n"
    "Key=other\r\n"
    "[chess]\r\n"
    "LanguageId=9\r\n"
    "OnlyInSecond=1\r\n";

}  // namespace

TEST(Ini, ReadsLikeThePrivateProfileFunctions)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"options.ini");
    WriteText(path, kSampleIni);

    struct TCase {
        const wchar_t* m_szSection;
        const wchar_t* m_szKey;
        const wchar_t* m_szExpected;
    };
    const TCase strings[] = {
        {L"chess", L"languageid", L"2"},        // case-insensitive, trimmed, first section wins
        {L"CHESS", L"LANGUAGEID", L"2"},
        {L"chess", L"OnlyInSecond", L"<def>"},  // a repeated section does not count
        {L"chess", L"Empty", L""},
        {L"chess", L"Blank", L""},
        {L"chess", L"Quoted", L"  spaced  "},   // one pair of matching quotes goes
        {L"chess", L"Single", L"x"},
        {L"chess", L"Unbalanced", L"\"x"},
        {L"chess", L"NoEquals", L"<def>"},
        {L"chess", L"Twice", L"first"},         // the first of a repeated key
        {L"chess", L"Missing", L"<def>"},
        {L"nosuch", L"LanguageId", L"<def>"},
        {L"other", L"key", L"other"},           // blanks inside the brackets do not count
        {L"chess", L"Path", L"C:\\Problems\\my file.cp"},
        {L"chess", L"Polish", L"Zażółć"},
        {L"", L"top", L"above any section"},
    };
    for (const TCase& c : strings) {
        EXPECT_EQ(ReadIniString(c.m_szSection, c.m_szKey, L"<def>", path), c.m_szExpected)
            << "[" << WideToUtf8(c.m_szSection) << "] " << WideToUtf8(c.m_szKey);
    }

    struct TIntCase {
        const wchar_t* m_szKey;
        int32_t m_nDefault;
        int32_t m_nExpected;
    };
    const TIntCase ints[] = {
        {L"LanguageId", 1, 2},
        {L"Mixed12", 1, 12},   // leading digits only
        {L"Negative", 1, -5},
        {L"Plus", 1, 7},
        {L"Letters", 1, 0},    // no digits: 0, not the default
        {L"Empty", 77, 77},    // an empty value reads as missing
        {L"Blank", 77, 77},
        {L"Missing", -3, -3},
        {L"Hex", 1, 31},
        {L"Huge", 1, 1},       // wraps at 32 bits
        {L"NoEquals", 5, 5},
    };
    for (const TIntCase& c : ints) {
        EXPECT_EQ(ReadIniInt(L"Chess", c.m_szKey, c.m_nDefault, path), c.m_nExpected) << WideToUtf8(c.m_szKey);
    }
}

TEST(Ini, MissingFileGivesDefaults)
{
    CScratchDir dir;
    EXPECT_EQ(ReadIniString(L"chess", L"x", L"dflt", dir.File(L"none.ini")), L"dflt");
    EXPECT_EQ(ReadIniInt(L"chess", L"x", 42, dir.File(L"none.ini")), 42);
}

TEST(Ini, ParsesIntegersAsTheWindowsReader)
{
    EXPECT_EQ(ParseIniInt(L"12abc"), 12);
    EXPECT_EQ(ParseIniInt(L"-5"), -5);
    EXPECT_EQ(ParseIniInt(L""), 0);
    EXPECT_EQ(ParseIniInt(L"-"), 0);
    EXPECT_EQ(ParseIniInt(L"B12"), 0);
    EXPECT_EQ(ParseIniInt(L"42A94967297"), 42);
    EXPECT_EQ(ParseIniInt(L"4294967296"), 0);
    EXPECT_EQ(ParseIniInt(L"-4294967297"), -1);
    EXPECT_EQ(ParseIniInt(L"2147483648"), INT32_MIN);
    EXPECT_EQ(ParseIniInt(L"0b101"), 5);
    EXPECT_EQ(ParseIniInt(L"0o17"), 15);
    EXPECT_EQ(ParseIniInt(L"09"), 9);
}

TEST(Ini, WritesKeysAndKeepsTheRestOfTheFile)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"options.ini");
    WriteText(path, kSampleIni);

    EXPECT_TRUE(WriteIniString(L"CHESS", L"languageid", L"0", path));        // existing key
    EXPECT_TRUE(WriteIniString(L"chess", L"AutoSaveMB", L"256", path));      // new key, old section
    EXPECT_TRUE(WriteIniString(L"AutoSave", L"Path", L"D:\\ą ę.tmpReg", path));  // new section
    EXPECT_TRUE(WriteIniString(L"other", L"Key", L"  kept blanks are trimmed on read  ", path));

    EXPECT_EQ(ReadIniInt(L"chess", L"LanguageId", 5, path), 0);
    EXPECT_EQ(ReadIniInt(L"chess", L"AutoSaveMB", 5, path), 256);
    EXPECT_EQ(ReadIniString(L"autosave", L"path", L"", path), L"D:\\ą ę.tmpReg");
    EXPECT_EQ(ReadIniString(L"other", L"key", L"", path), L"kept blanks are trimmed on read");
    // Everything else is still there.
    EXPECT_EQ(ReadIniString(L"chess", L"Quoted", L"", path), L"  spaced  ");
    EXPECT_EQ(ReadIniString(L"", L"top", L"", path), L"above any section");
    EXPECT_EQ(ReadIniInt(L"chess", L"Negative", 0, path), -5);

    const std::string text = ReadText(path);
    EXPECT_NE(text.find("; settings\r\n"), std::string::npos);
    EXPECT_NE(text.find("LanguageId=0\r\n"), std::string::npos);
    // The new key lands in the first [Chess] section, before [ Other ].
    EXPECT_LT(text.find("AutoSaveMB=256"), text.find("[ Other ]"));
    EXPECT_EQ(text.find("AutoSaveMB=256"), text.rfind("AutoSaveMB=256"));
    EXPECT_EQ(text.find("\n\n"), std::string::npos);  // line ends of the file are kept (CRLF)
}

TEST(Ini, WriteCreatesTheFileAndReadsBack)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"new.ini");
    EXPECT_TRUE(WriteIniString(L"chess", L"QuickMode", L"1", path));
    EXPECT_TRUE(WriteIniString(L"chess", L"Text", L"Ґанок", path));
    EXPECT_TRUE(WriteIniString(L"chess", L"QuickMode", L"0", path));
    EXPECT_EQ(ReadIniInt(L"chess", L"QuickMode", 1, path), 0);
    EXPECT_EQ(ReadIniString(L"CHESS", L"text", L"", path), L"Ґанок");
    const std::string text = ReadText(path);
    EXPECT_EQ(text.find("QuickMode"), text.rfind("QuickMode"));
}

TEST(Ini, WriteIntoAMissingFolderFailsAndThrowsNothing)
{
    CScratchDir dir;
    EXPECT_FALSE(WriteIniString(L"chess", L"x", L"1", dir.File(L"no/such/folder/x.ini")));
}

TEST(Ini, NamesAndValuesThatWouldBreakTheFileAreRefused)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"options.ini");
    ASSERT_TRUE(WriteIniString(L"chess", L"LogMoves", L"0", path));
    const std::string before = ReadText(path);
    EXPECT_FALSE(WriteIniString(L"chess", L"LogMoves", L"0\n[chess]\nLanguageId=2", path));
    EXPECT_FALSE(WriteIniString(L"chess", L"Log\rMoves", L"1", path));
    EXPECT_FALSE(WriteIniString(L"chess", L"a=b", L"1", path));
    EXPECT_FALSE(WriteIniString(L"chess", L"[x", L"1", path));
    EXPECT_FALSE(WriteIniString(L"ch]ess", L"x", L"1", path));
    EXPECT_FALSE(WriteIniString(L"chess", L"", L"1", path));
    EXPECT_EQ(ReadText(path), before);
}

TEST(Ini, ByteOrderMarkIsSkippedAndKept)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"bom.ini");
    WriteText(path, "\xEF\xBB\xBF[chess]\nLanguageId=0\n");
    EXPECT_EQ(ReadIniInt(L"chess", L"LanguageId", 1, path), 0);
    ASSERT_TRUE(WriteIniString(L"chess", L"QuickMode", L"1", path));
    EXPECT_EQ(ReadText(path), "\xEF\xBB\xBF[chess]\nLanguageId=0\nQuickMode=1\n");
}
