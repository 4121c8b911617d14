#include "problems/settings.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"

namespace {

constexpr uint64_t k16GiB = 17179869184ull;

// Records the messages shown instead of printing them.
class CRecordingUiHost : public platform::CConsoleUiHost {
public:
    void ShowMessage(std::wstring_view text, std::wstring_view caption, platform::UiIcon icon) override
    {
        m_messages.push_back({std::wstring(text), std::wstring(caption), icon});
    }
    struct TMessage {
        std::wstring m_wsText;
        std::wstring m_wsCaption;
        platform::UiIcon m_icon;
    };
    std::vector<TMessage> m_messages;
};

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("quarnel_settings_" + std::string(info->name()) + "_" +
                 std::to_string(platform::GetCurrentProcessId()));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_wsPath = platform::Utf8ToWide((m_dir / "options.ini").string());
        platform::SetUiHost(&m_host);
    }
    void TearDown() override
    {
        platform::SetUiHost(nullptr);
        std::filesystem::remove_all(m_dir);
    }
    void WriteIni(const std::string& text)
    {
        std::ofstream(m_dir / "options.ini", std::ios::binary) << text;
    }
    std::string ReadIni() const
    {
        std::ifstream in(m_dir / "options.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TSettings Read(uint64_t nMemory = k16GiB)
    {
        TSettings settings;
        settings.LanguageId = 99;  // everything must come from the file or the defaults
        settings.SchedulerLevels = 99;
        ReadSettingsFromFile(m_wsPath, nMemory, settings);
        return settings;
    }

    std::filesystem::path m_dir;
    std::wstring m_wsPath;
    CRecordingUiHost m_host;
};

}  // namespace

TEST_F(SettingsFile, MissingFileGivesEveryDefault)
{
    const TSettings s = Read();
    EXPECT_EQ(s.LanguageId, 1);
    EXPECT_TRUE(s.QuickMode);
    EXPECT_FALSE(s.WarningOnLichessDataRepetition);
    EXPECT_EQ(s.SchedulerLevels, 6);
    EXPECT_TRUE(s.CheckTempRegCoherency);
    EXPECT_TRUE(s.CustomScheduler);
    EXPECT_EQ(s.ObserverLevels, 0);
    EXPECT_EQ(s.LichessLevels, 1);
    EXPECT_EQ(s.WarnAboutSecondInstanceOfProgram, 2);
    EXPECT_FALSE(s.PromptHeuristics);
    EXPECT_EQ(s.MaxMemRatioForTempReg, 20);
    EXPECT_TRUE(s.ClearRegisterOnStartSolving);
    EXPECT_EQ(s.MaxMemRatioForPrecalculatedData, 20);
    EXPECT_TRUE(s.LetAnalyzeTheSameMoveInTwoThreads);
    EXPECT_FALSE(s.CommentCompatibilityMode);
    EXPECT_TRUE(s.ShowMainVariant);
    EXPECT_EQ(s.UseMainVariantAsSortIndications, 0);
    EXPECT_FALSE(s.LogMoves);
    EXPECT_EQ(s.MinimizeToTray, 2);
    EXPECT_EQ(s.AskForGlobalRegisterRecompression, 0);
    EXPECT_EQ(s.UseDataPackedForRandomAccess, 2);
    EXPECT_TRUE(s.GlobalRegisterForceDiskAccess);
    EXPECT_EQ(s.PrecalcPath, L"");
    EXPECT_TRUE(s.MultithreadingLevels);
    EXPECT_FALSE(s.EnableManualEngineControl);
    EXPECT_EQ(s.UsePredefinedIndications, 0);
    EXPECT_EQ(s.AutoSaveMinutes, 240);
    EXPECT_EQ(s.AutoSaveMB, 256);
    EXPECT_EQ(s.LichessServerAddress, L"https://tablebase.lichess.ovh/");
    EXPECT_EQ(s.LichessRequestIntervalMs, 1000);
    // 20 % of 16 GiB.
    EXPECT_EQ(s.TempRegLimitMB, 3276u);
    EXPECT_EQ(s.TempRegLimit20MB, 3276u);
    EXPECT_EQ(s.PrecalcLimitBytes, 3435973836ull);
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(SettingsFile, ValuesAreKeptClampedOrWrappedAsStored)
{
    struct Case {
        std::string ini;
        void (*check)(const TSettings&);
    };
    const Case cases[] = {
        // Key and section names compare without regard to letter case.
        {"[CHESS]\nlanguageid=0\nQUICKMODE=0\n",
         [](const TSettings& s) { EXPECT_EQ(s.LanguageId, 0); EXPECT_FALSE(s.QuickMode); }},
        // Byte keys keep the low byte of the number.
        {"[chess]\nMaxMemRatioForTempReg=300\nMinimizeToTray=257\n",
         [](const TSettings& s) { EXPECT_EQ(s.MaxMemRatioForTempReg, 44); EXPECT_EQ(s.MinimizeToTray, 1); }},
        // Scheduler levels are kept as the key plus 1.
        {"[chess]\nSchedulerLevels=0\n", [](const TSettings& s) { EXPECT_EQ(s.SchedulerLevels, 1); }},
        {"[chess]\nSchedulerLevels=-1\n", [](const TSettings& s) { EXPECT_EQ(s.SchedulerLevels, 0); }},
        // UseMainVariantAsSortIndications: 0 and 1 stay, anything else becomes 2.
        {"[chess]\nUseMainVariantAsSortIndications=-1\n",
         [](const TSettings& s) { EXPECT_EQ(s.UseMainVariantAsSortIndications, 2); }},
        {"[chess]\nUseMainVariantAsSortIndications=1\n",
         [](const TSettings& s) { EXPECT_EQ(s.UseMainVariantAsSortIndications, 1); }},
        {"[chess]\nUseMainVariantAsSortIndications=7\n",
         [](const TSettings& s) { EXPECT_EQ(s.UseMainVariantAsSortIndications, 2); }},
        // Not a number reads as 0; leading digits count.
        {"[chess]\nAutoSaveMinutes=abc\nAutoSaveMB=12abc\nClearRegisterOnStartSolving=x\n",
         [](const TSettings& s) {
             EXPECT_EQ(s.AutoSaveMinutes, 0);
             EXPECT_EQ(s.AutoSaveMB, 12);
             EXPECT_FALSE(s.ClearRegisterOnStartSolving);
         }},
        // Negative numbers: booleans are non-zero, signed keys keep them.
        {"[chess]\nShowMainVariant=-5\nObserverLevels=-3\nLanguageId=-2\n",
         [](const TSettings& s) {
             EXPECT_TRUE(s.ShowMainVariant);
             EXPECT_EQ(s.ObserverLevels, -3);
             EXPECT_EQ(s.LanguageId, -2);
         }},
        // Keys of another section do not count.
        {"[other]\nLanguageId=2\n[chess]\nAutoSaveMB=5\n",
         [](const TSettings& s) { EXPECT_EQ(s.LanguageId, 1); EXPECT_EQ(s.AutoSaveMB, 5); }},
        {"[chess]\nPrecalcPath=D:\\tables\\precalc\n",
         [](const TSettings& s) { EXPECT_EQ(s.PrecalcPath, L"D:\\tables\\precalc"); }},
        {"[chess]\nPrecalcPath=" + std::string(300, 'p') + "\n",
         [](const TSettings& s) { EXPECT_EQ(s.PrecalcPath, std::wstring(254, L'p')); }},
        // The tablebase service's address and request spacing; the spacing stays in 0..60000.
        {"[chess]\nLichessServerAddress=http://127.0.0.1:8080/\nLichessRequestIntervalMs=250\n",
         [](const TSettings& s) {
             EXPECT_EQ(s.LichessServerAddress, L"http://127.0.0.1:8080/");
             EXPECT_EQ(s.LichessRequestIntervalMs, 250);
         }},
        {"[chess]\nLichessServerAddress=\nLichessRequestIntervalMs=-4\n",
         [](const TSettings& s) {
             EXPECT_EQ(s.LichessServerAddress, L"https://tablebase.lichess.ovh/");
             EXPECT_EQ(s.LichessRequestIntervalMs, 0);
         }},
        {"[chess]\nLichessRequestIntervalMs=999999\n",
         [](const TSettings& s) { EXPECT_EQ(s.LichessRequestIntervalMs, 60000); }},
        {"[chess]\nMaxMemRatioForTempReg=50\nMaxMemRatioForPrecalculatedData=0\n",
         [](const TSettings& s) {
             EXPECT_EQ(s.TempRegLimitMB, 8192u);
             EXPECT_EQ(s.TempRegLimit20MB, 3276u);
             EXPECT_EQ(s.PrecalcLimitBytes, 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini.substr(0, 80));
        WriteIni(c.ini);
        c.check(Read());
    }
    EXPECT_TRUE(m_host.m_messages.empty());
}

TEST_F(SettingsFile, RecompressionAboveRandomAccessIsLimitedWithOneWarning)
{
    WriteIni("[chess]\nAskForGlobalRegisterRecompression=3\nUseDataPackedForRandomAccess=1\nLanguageId=2\n");
    const TSettings s = Read();
    EXPECT_EQ(s.AskForGlobalRegisterRecompression, 1);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].m_wsCaption, L"Увага");
    EXPECT_NE(m_host.m_messages[0].m_wsText.find(L"AskForGlobalRegisterRecompression"), std::wstring::npos);
    EXPECT_EQ(m_host.m_messages[0].m_icon, platform::UiIcon::Information);
}

TEST_F(SettingsFile, LogMovesWarnsInTheLanguageOfTheFile)
{
    WriteIni("[chess]\nLogMoves=1\n");
    const TSettings s = Read();
    EXPECT_TRUE(s.LogMoves);
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].m_wsCaption, L"Warning");
    EXPECT_EQ(m_host.m_messages[0].m_wsText,
              L"Program has been opened with the option to write log of full analysis - this "
              L"option is not recommended (it makes solving last much longer and produces large "
              L"log files)");

    m_host.m_messages.clear();
    WriteIni("[chess]\nLogMoves=1\nLanguageId=0\n");
    Read();
    ASSERT_EQ(m_host.m_messages.size(), 1u);
    EXPECT_EQ(m_host.m_messages[0].m_wsCaption, L"Ostrzeżenie");
}

TEST_F(SettingsFile, PhysicalMemoryGivesTheDerivedLimits)
{
    struct Case { uint64_t memory; uint8_t tempRatio; uint8_t precalcRatio; uint32_t tempMB; uint32_t temp20MB; uint64_t precalcBytes; };
    const Case cases[] = {
        {k16GiB, 20, 20, 3276, 3276, 3435973836ull},
        {k16GiB, 100, 100, 16384, 3276, k16GiB},
        {1ull << 40, 255, 1, 2673868, 209715, 10995116277ull},
        {(1ull << 20) - 1, 20, 20, 0, 0, 209715},
    };
    for (const Case& c : cases) {
        TSettings s;
        s.MaxMemRatioForTempReg = c.tempRatio;
        s.MaxMemRatioForPrecalculatedData = c.precalcRatio;
        ComputeSettingsMemoryLimits(s, c.memory);
        EXPECT_EQ(s.TempRegLimitMB, c.tempMB) << c.memory;
        EXPECT_EQ(s.TempRegLimit20MB, c.temp20MB) << c.memory;
        EXPECT_EQ(s.PrecalcLimitBytes, c.precalcBytes) << c.memory;
    }
}

TEST_F(SettingsFile, WrittenSettingsReadBackEqual)
{
    WriteIni("; kept comment\n[other]\nKey=value\n[chess]\nLanguageId=2\nLastProcessedMsgId=17\n");
    TSettings written = Read();
    written.QuickMode = false;
    written.SchedulerLevels = 1;  // the key 0
    written.CustomScheduler = false;
    written.ObserverLevels = -4;
    written.LichessLevels = 3;
    written.WarnAboutSecondInstanceOfProgram = 1;
    written.PromptHeuristics = true;
    written.MaxMemRatioForTempReg = 35;
    written.ClearRegisterOnStartSolving = false;
    written.GlobalRegisterForceDiskAccess = false;
    written.MaxMemRatioForPrecalculatedData = 7;
    written.CommentCompatibilityMode = true;
    written.ShowMainVariant = false;
    written.UseMainVariantAsSortIndications = 2;
    written.LetAnalyzeTheSameMoveInTwoThreads = false;
    written.RegisterInfoLog = true;
    written.TryRelaxSpecialHeuristicsLog = true;
    written.MinimizeToTray = 0;
    written.MultithreadingLevels = false;
    written.EnableManualEngineControl = true;
    written.UsePredefinedIndications = 1;
    written.AutoSaveMinutes = 15;
    written.AutoSaveMB = 1024;
    ASSERT_TRUE(WriteSettingsToFile(m_wsPath, written));

    const TSettings read = Read();
    EXPECT_EQ(read.LanguageId, 2);
    EXPECT_EQ(read.QuickMode, written.QuickMode);
    EXPECT_EQ(read.SchedulerLevels, written.SchedulerLevels);
    EXPECT_EQ(read.CustomScheduler, written.CustomScheduler);
    EXPECT_EQ(read.ObserverLevels, written.ObserverLevels);
    EXPECT_EQ(read.LichessLevels, written.LichessLevels);
    EXPECT_EQ(read.WarnAboutSecondInstanceOfProgram, written.WarnAboutSecondInstanceOfProgram);
    EXPECT_EQ(read.PromptHeuristics, written.PromptHeuristics);
    EXPECT_EQ(read.MaxMemRatioForTempReg, written.MaxMemRatioForTempReg);
    EXPECT_EQ(read.ClearRegisterOnStartSolving, written.ClearRegisterOnStartSolving);
    EXPECT_EQ(read.GlobalRegisterForceDiskAccess, written.GlobalRegisterForceDiskAccess);
    EXPECT_EQ(read.MaxMemRatioForPrecalculatedData, written.MaxMemRatioForPrecalculatedData);
    EXPECT_EQ(read.CommentCompatibilityMode, written.CommentCompatibilityMode);
    EXPECT_EQ(read.ShowMainVariant, written.ShowMainVariant);
    EXPECT_EQ(read.UseMainVariantAsSortIndications, written.UseMainVariantAsSortIndications);
    EXPECT_EQ(read.LetAnalyzeTheSameMoveInTwoThreads, written.LetAnalyzeTheSameMoveInTwoThreads);
    EXPECT_EQ(read.RegisterInfoLog, written.RegisterInfoLog);
    EXPECT_EQ(read.TryRelaxSpecialHeuristicsLog, written.TryRelaxSpecialHeuristicsLog);
    EXPECT_EQ(read.MinimizeToTray, written.MinimizeToTray);
    EXPECT_EQ(read.MultithreadingLevels, written.MultithreadingLevels);
    EXPECT_EQ(read.EnableManualEngineControl, written.EnableManualEngineControl);
    EXPECT_EQ(read.UsePredefinedIndications, written.UsePredefinedIndications);
    EXPECT_EQ(read.AutoSaveMinutes, written.AutoSaveMinutes);
    EXPECT_EQ(read.AutoSaveMB, written.AutoSaveMB);
    EXPECT_EQ(read.TempRegLimitMB, 16384u * 35 / 100);

    // Keys the writer does not own stay as they were, and other sections too.
    const std::string text = ReadIni();
    EXPECT_NE(text.find("LastProcessedMsgId=17"), std::string::npos);
    EXPECT_NE(text.find("[other]"), std::string::npos);
    EXPECT_NE(text.find("Key=value"), std::string::npos);
    EXPECT_NE(text.find("SchedulerLevels=0"), std::string::npos);
    EXPECT_NE(text.find("UseMainVariantAsSortIndications=2"), std::string::npos);
    EXPECT_EQ(text.find("PrecalcPath"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "options.ini.new"));
}

TEST_F(SettingsFile, WriterClampsThreeValuedKeysAndCreatesAMissingFile)
{
    TSettings s;
    s.WarnAboutSecondInstanceOfProgram = 9;
    s.UseMainVariantAsSortIndications = 200;
    s.UsePredefinedIndications = 5;
    ASSERT_TRUE(WriteSettingsToFile(m_wsPath, s));
    const std::string text = ReadIni();
    EXPECT_NE(text.find("WarnAboutSecondInstanceOfProgram=2"), std::string::npos);
    EXPECT_NE(text.find("UseMainVariantAsSortIndications=2"), std::string::npos);
    EXPECT_NE(text.find("UsePredefinedIndications=2"), std::string::npos);
    EXPECT_NE(text.find("SchedulerLevels=5"), std::string::npos);
    EXPECT_EQ(text.find("LanguageId"), std::string::npos);
}

TEST_F(SettingsFile, FailedWriteLeavesTheFileAsItWas)
{
    // A directory in place of the working copy makes the write fail.
    WriteIni("[chess]\nAutoSaveMB=5\n");
    std::filesystem::create_directories(m_dir / "options.ini.new" / "x");
    TSettings s;
    s.AutoSaveMB = 77;
    EXPECT_FALSE(WriteSettingsToFile(m_wsPath, s));
    EXPECT_EQ(ReadIni(), "[chess]\nAutoSaveMB=5\n");
}

TEST(Settings, DefaultThreadCountStartsAtThePhysicalCoreCount)
{
    EXPECT_EQ(DefaultThreadCount.load(), platform::GetPhysicalCoreCount());
    EXPECT_GE(DefaultThreadCount.load(), 1u);
}
