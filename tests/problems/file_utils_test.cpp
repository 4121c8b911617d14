#include "problems/file_utils.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

// A fresh directory that also serves as the start directory of the test.
class FileUtils : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() /
                ("quarnel_files_" + std::string(info->name()) + "_" +
                 std::to_string(platform::GetCurrentProcessId()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_wsSavedStart = platform::GetStartDirectory();
        platform::SetStartDirectory(Wide(m_dir));
    }
    void TearDown() override
    {
        platform::SetStartDirectory(m_wsSavedStart);
        fs::remove_all(m_dir);
    }
    static std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }
    void Write(const fs::path& path, const std::string& contents)
    {
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_dir;
    std::wstring m_wsSavedStart;
};

}  // namespace

TEST_F(FileUtils, SizeExistenceAndDirectories)
{
    const fs::path file = m_dir / "a.bin";
    Write(file, "12345");
    EXPECT_EQ(GetFileSizeByName(Wide(file)), 5);
    EXPECT_EQ(GetFileSizeByName(Wide(m_dir / "missing")), -1);
    EXPECT_EQ(GetFileSizeByName(Wide(m_dir)), -1);
    EXPECT_TRUE(FileExists(Wide(file)));
    EXPECT_FALSE(FileExists(Wide(m_dir)));
    EXPECT_FALSE(FileExists(Wide(m_dir / "missing")));

    // The first answer for a directory is kept for the rest of the run.
    const fs::path sub = m_dir / "sub";
    EXPECT_FALSE(DirectoryExistsCached(Wide(sub)));
    fs::create_directories(sub);
    EXPECT_FALSE(DirectoryExistsCached(Wide(sub)));
    const fs::path sub2 = m_dir / "sub2";
    fs::create_directories(sub2);
    EXPECT_TRUE(DirectoryExistsCached(Wide(sub2)));
    fs::remove(sub2);
    EXPECT_TRUE(DirectoryExistsCached(Wide(sub2)));
    EXPECT_FALSE(DirectoryExistsCached(Wide(file)));

    const std::string empty = (m_dir / "empty.txt").string();
    EXPECT_TRUE(CreateEmptyFileIfAbsent(empty));
    EXPECT_EQ(fs::file_size(empty), 0u);
    Write(empty, "x");
    EXPECT_FALSE(CreateEmptyFileIfAbsent(empty));
    EXPECT_EQ(Read(empty), "x");

    EXPECT_GT(GetPhysicalMemoryBytes(), 0u);
}

TEST_F(FileUtils, ReadWholeFile)
{
    std::vector<char> buffer(3, 'z');
    const fs::path file = m_dir / "whole.bin";
    const std::string contents("ab\0cd\xFF", 6);
    Write(file, contents);
    ASSERT_TRUE(ReadWholeFile(Wide(file), buffer));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), contents);

    Write(m_dir / "zero.bin", "");
    EXPECT_FALSE(ReadWholeFile(Wide(m_dir / "zero.bin"), buffer));
    EXPECT_FALSE(ReadWholeFile(Wide(m_dir / "missing.bin"), buffer));
}

TEST_F(FileUtils, BackupTakesTheFirstFreeNumberedName)
{
    const fs::path file = m_dir / "problems.cp";
    const std::string sPath = file.string();
    Write(file, "new");
    Write(sPath + ".BAK", "old0");
    Write(sPath + ".BAK1", "old1");
    ASSERT_TRUE(MoveFileToBackup(sPath, false));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Read(sPath + ".BAK2"), "new");
    EXPECT_EQ(Read(sPath + ".BAK"), "old0");
    EXPECT_EQ(Read(sPath + ".BAK1"), "old1");

    // With the old backup deleted first, the plain name is free again.
    Write(file, "newer");
    ASSERT_TRUE(MoveFileToBackup(sPath, true));
    EXPECT_EQ(Read(sPath + ".BAK"), "newer");
    EXPECT_FALSE(fs::exists(sPath + ".BAK3"));

    // The wide form always replaces the plain backup.
    Write(file, "newest");
    ASSERT_TRUE(MoveFileToBackupW(Wide(file)));
    EXPECT_EQ(Read(sPath + ".BAK"), "newest");

    // Nothing to back up.
    EXPECT_TRUE(MoveFileToBackup((m_dir / "missing").string(), true));
    EXPECT_FALSE(fs::exists(m_dir / "missing.BAK"));
}

TEST_F(FileUtils, RenamesAndLogRotation)
{
    Write(m_dir / "RegressionTest.log", "log");
    Write(m_dir / "RegressionTest.log.BAK", "older log");
    RotateRegressionLog();
    EXPECT_FALSE(fs::exists(m_dir / "RegressionTest.log"));
    EXPECT_EQ(Read(m_dir / "RegressionTest.log.BAK"), "log");

    Write(m_dir / "from", "x");
    EXPECT_EQ(RenameFileWithRetry(Wide(m_dir / "from"), Wide(m_dir / "to"), 3), 0);
    EXPECT_EQ(Read(m_dir / "to"), "x");
    // A missing source fails after its retries (0 + 100 ms of waiting for two retries).
    EXPECT_NE(RenameFileWithRetry(Wide(m_dir / "from"), Wide(m_dir / "to2"), 2), 0);
}

TEST_F(FileUtils, ByteFileBecomesWordFileAndFailureRestoresIt)
{
    const fs::path file = m_dir / "data.bin";
    const fs::path source = m_dir / "data.bin.bytes";
    Write(file, std::string("\x01\xFF\x00\x7F", 4));
    Write(source, "older source");
    ASSERT_TRUE(ConvertByteFileToWordFile(Wide(file), Wide(source)));
    EXPECT_EQ(Read(file), std::string("\x01\x00\xFF\x00\x00\x00\x7F\x00", 8));
    EXPECT_EQ(Read(source), std::string("\x01\xFF\x00\x7F", 4));
    EXPECT_EQ(Read(source.string() + ".BAK"), "older source");

    // No file to convert.
    EXPECT_FALSE(ConvertByteFileToWordFile(Wide(m_dir / "missing"), Wide(m_dir / "missing.src")));
}

TEST_F(FileUtils, TempProblemFilesTakeTheNextFreeNumber)
{
    std::string sName = "pos";
    const std::wstring text = L"Mat w 2 – Ґ";
    ASSERT_TRUE(WriteTempProblemFile(sName, &text, false));
    EXPECT_EQ(fs::path(sName), m_dir / "tmp" / "pos1.cp");
    std::string written = Read(sName);
    std::erase(written, '\r');  // text mode on Windows writes line ends as CR LF
    EXPECT_EQ(written, "UTF-8\n\n" + platform::WideToUtf8(text));

    std::string sSecond = "pos";
    ASSERT_TRUE(WriteTempProblemFile(sSecond, nullptr, false));
    EXPECT_EQ(fs::path(sSecond), m_dir / "tmp" / "pos2.cp");
    EXPECT_EQ(fs::file_size(sSecond), 0u);

    std::string sExtended = "pos";
    ASSERT_TRUE(WriteTempProblemFile(sExtended, &text, true));
    EXPECT_EQ(fs::path(sExtended), m_dir / "tmp" / "pos1.cpx");
}

TEST_F(FileUtils, AutoSaveRegisterBackupOnlyForItsOwner)
{
    const fs::path folder = m_dir / "SavedTmpRegisterData";
    EXPECT_EQ(fs::path(platform::WideToUtf8(GetAutoSaveRegisterPath())), folder / "AutoSave.tmpReg");
    EXPECT_EQ(fs::path(platform::WideToUtf8(GetAutoSavePendingPath())), folder / "AutoSavePending.tmp");
    EXPECT_EQ(fs::path(platform::WideToUtf8(GetAutoSaveProblemPath())), folder / "AutoSave.cp");

    fs::create_directories(folder);
    const fs::path reg = folder / "AutoSave.tmpReg";
    const std::wstring wsIni = GetAutoSaveRegisterPath() + L".ini";
    Write(reg, "register");
    Write(folder / "AutoSave.tmpReg.BAK", "old");

    // Another process owns the autosave: nothing moves.
    const uint32_t nOther = platform::GetCurrentProcessId() + 1;
    ASSERT_TRUE(platform::WriteIniString(L"AutoSave", L"ProcessId", std::to_wstring(nOther), wsIni));
    BackupAutoSaveRegisterFile(true);
    EXPECT_EQ(Read(reg), "register");

    ASSERT_TRUE(platform::WriteIniString(L"AutoSave", L"ProcessId",
                                         std::to_wstring(platform::GetCurrentProcessId()), wsIni));
    BackupAutoSaveRegisterFile(true);
    EXPECT_FALSE(fs::exists(reg));
    EXPECT_EQ(Read(folder / "AutoSave.tmpReg.BAK"), "register");

    // Without the owner check the file is always moved.
    Write(reg, "second");
    BackupAutoSaveRegisterFile(false);
    EXPECT_EQ(Read(folder / "AutoSave.tmpReg.BAK"), "second");
}

TEST_F(FileUtils, ProcessFileNameOfTheRunningProgram)
{
    const std::wstring wsPath = GetProcessFileName(platform::GetCurrentProcessId());
    ASSERT_FALSE(wsPath.empty());
    EXPECT_NE(wsPath.find(L"test_problems"), std::wstring::npos);
    EXPECT_TRUE(FileExists(wsPath));
}
