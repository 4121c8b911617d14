#include "problems/file_utils.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace {

fs::path ToFsPath(const std::wstring& wsPath)
{
    const std::string sUtf8 = platform::WideToUtf8(wsPath);
    return fs::path(std::u8string(sUtf8.begin(), sUtf8.end()));
}

fs::path ToFsPath(const std::string& sUtf8Path)
{
    return fs::path(std::u8string(sUtf8Path.begin(), sUtf8Path.end()));
}

bool IsRegularFile(const fs::path& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    return !ec && fs::exists(status) && !fs::is_directory(status);
}

bool RenameReplacing(const fs::path& from, const fs::path& to, std::error_code& ec)
{
    fs::rename(from, to, ec);
    return !ec;
}

// The backup names of a file: path + ".BAK", then path + ".BAK1", ".BAK2", ...
fs::path FindFreeBackupName(const fs::path& path)
{
    fs::path backup = path;
    backup += ".BAK";
    for (uint32_t n = 1; IsRegularFile(backup) || fs::exists(backup); ++n) {
        backup = path;
        backup += ".BAK" + std::to_string(n);
    }
    return backup;
}

void SleepMs(uint32_t nMs)
{
    if (nMs == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

std::wstring AutoSaveFolderPath(const wchar_t* wszFileName)
{
    return platform::JoinPath(platform::BuildPath(L"SavedTmpRegisterData"), wszFileName);
}

}  // namespace

int64_t GetFileSizeByName(const std::wstring& wsPath)
{
    std::error_code ec;
    const uintmax_t nSize = fs::file_size(ToFsPath(wsPath), ec);
    if (ec)
        return -1;
    return static_cast<int64_t>(nSize);
}

bool FileExists(const std::wstring& wsPath)
{
    return IsRegularFile(ToFsPath(wsPath));
}

bool DirectoryExistsCached(const std::wstring& wsPath)
{
    static std::mutex s_mutex;
    static std::map<std::wstring, bool> s_answers;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        const auto it = s_answers.find(wsPath);
        if (it != s_answers.end())
            return it->second;
    }
    // The file system is asked without the lock; two threads asking at once both store
    // their answer and later calls return the stored one.
    std::error_code ec;
    const bool bIsDirectory = fs::is_directory(ToFsPath(wsPath), ec) && !ec;
    std::lock_guard<std::mutex> lock(s_mutex);
    s_answers[wsPath] = bIsDirectory;
    return bIsDirectory;
}

bool CreateEmptyFileIfAbsent(const std::string& sPath)
{
    const std::wstring wsPath = platform::Utf8ToWide(sPath);
    std::error_code ec;
    if (fs::exists(ToFsPath(sPath), ec))
        return false;
    FILE* pFile = platform::OpenFile(wsPath, "w");
    if (pFile == nullptr)
        return false;
    return std::fclose(pFile) == 0;
}

uint64_t GetPhysicalMemoryBytes()
{
    return platform::GetPhysicalMemoryBytes();
}

bool ReadWholeFile(const std::wstring& wsPath, std::vector<char>& buffer)
{
    const int64_t nSize = GetFileSizeByName(wsPath);
    if (nSize <= 0)
        return false;
    try {
        buffer.resize(static_cast<size_t>(nSize));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    FILE* pFile = platform::OpenFile(wsPath, "rb");
    if (pFile == nullptr)
        return false;
    const size_t nRead = std::fread(buffer.data(), 1, buffer.size(), pFile);
    std::fclose(pFile);
    return nRead == buffer.size();
}

bool MoveFileToBackup(const std::string& sPath, bool bDeleteOldBackup)
{
    const fs::path path = ToFsPath(sPath);
    if (!IsRegularFile(path))
        return true;
    std::error_code ec;
    if (bDeleteOldBackup) {
        fs::path oldBackup = path;
        oldBackup += ".BAK";
        fs::remove(oldBackup, ec);
    }
    return RenameReplacing(path, FindFreeBackupName(path), ec);
}

namespace {

// The backup name for a file after its plain ".BAK" file was deleted (when that fails,
// the numbered names take the backup).
fs::path ClearBackupName(const fs::path& path)
{
    std::error_code ec;
    fs::path oldBackup = path;
    oldBackup += ".BAK";
    fs::remove(oldBackup, ec);
    return FindFreeBackupName(path);
}

}  // namespace

bool MoveFileToBackupW(const std::wstring& wsPath)
{
    const fs::path path = ToFsPath(wsPath);
    if (!IsRegularFile(path))
        return true;
    std::error_code ec;
    return RenameReplacing(path, ClearBackupName(path), ec);
}

bool CopyFileToBackupW(const std::wstring& wsPath)
{
    const fs::path path = ToFsPath(wsPath);
    if (!IsRegularFile(path))
        return true;
    std::error_code ec;
    return fs::copy_file(path, ClearBackupName(path), fs::copy_options::overwrite_existing, ec) && !ec;
}

void RotateRegressionLog()
{
    const fs::path log = ToFsPath(platform::BuildPath(L"RegressionTest.log"));
    fs::path backup = log;
    backup += ".BAK";
    static constexpr uint32_t kWaitsMs[] = {0, 100, 200};
    std::error_code ec;
    for (int nAttempt = 0; nAttempt < 4; ++nAttempt) {
        if (nAttempt > 0)
            SleepMs(kWaitsMs[nAttempt - 1]);
        if (RenameReplacing(log, backup, ec))
            return;
    }
}

int RenameFileWithRetry(const std::wstring& wsOldPath, const std::wstring& wsNewPath, int nRetries)
{
    const fs::path from = ToFsPath(wsOldPath);
    const fs::path to = ToFsPath(wsNewPath);
    std::error_code ec;
    for (int i = 0;; ++i) {
        if (RenameReplacing(from, to, ec))
            return 0;
        if (i >= nRetries)
            return ec.value() != 0 ? ec.value() : 1;
        SleepMs(static_cast<uint32_t>(i) * 100);
    }
}

bool ConvertByteFileToWordFile(const std::wstring& wsPath, const std::wstring& wsSourcePath)
{
    if (FileExists(wsSourcePath))
        MoveFileToBackup(platform::WideToUtf8(wsSourcePath), false);
    std::error_code ec;
    const fs::path path = ToFsPath(wsPath);
    const fs::path source = ToFsPath(wsSourcePath);
    if (!RenameReplacing(path, source, ec))
        return false;
    const auto putBack = [&] {
        std::error_code ecBack;
        fs::remove(path, ecBack);
        RenameReplacing(source, path, ecBack);
    };

    FILE* pIn = platform::OpenFile(wsSourcePath, "rb");
    if (pIn == nullptr) {
        putBack();
        return false;
    }
    FILE* pOut = platform::OpenFile(wsPath, "wb");
    if (pOut == nullptr) {
        std::fclose(pIn);
        putBack();
        return false;
    }
    constexpr size_t kBlockBytes = 16u << 20;
    std::unique_ptr<uint8_t[]> pBytes(new (std::nothrow) uint8_t[kBlockBytes]);
    std::unique_ptr<uint8_t[]> pWords(new (std::nothrow) uint8_t[2 * kBlockBytes]);
    bool bOk = pBytes != nullptr && pWords != nullptr;
    while (bOk) {
        const size_t nRead = std::fread(pBytes.get(), 1, kBlockBytes, pIn);
        for (size_t i = 0; i < nRead; ++i) {
            pWords[2 * i] = pBytes[i];
            pWords[2 * i + 1] = 0;
        }
        if (nRead > 0 && std::fwrite(pWords.get(), 2, nRead, pOut) != nRead)
            bOk = false;
        if (nRead < kBlockBytes) {
            if (std::ferror(pIn))
                bOk = false;
            break;
        }
    }
    std::fclose(pIn);
    if (std::fclose(pOut) != 0)
        bOk = false;
    if (!bOk) {
        putBack();
        return false;
    }
    return true;
}

bool WriteTempProblemFile(std::string& sName, const std::wstring* pwsText, bool bExtended)
{
    const std::wstring wsDirectory = platform::BuildPath(L"tmp");
    platform::CreateDirectories(wsDirectory);
    const std::wstring wsName = platform::Utf8ToWide(sName);
    std::wstring wsCandidate;
    for (uint64_t n = 1;; ++n) {
        wsCandidate = platform::JoinPath(
            wsDirectory, wsName + std::to_wstring(n) + (bExtended ? L".cpx" : L".cp"));
        std::error_code ec;
        if (!fs::exists(ToFsPath(wsCandidate), ec))
            break;
    }
    FILE* pFile = platform::OpenFile(wsCandidate, "a");
    if (pFile == nullptr)
        return false;
    bool bOk = true;
    if (pwsText != nullptr) {
        const std::string sText = "UTF-8\n\n" + platform::WideToUtf8(*pwsText);
        bOk = std::fwrite(sText.data(), 1, sText.size(), pFile) == sText.size();
    }
    if (std::fclose(pFile) != 0)
        bOk = false;
    if (!bOk)
        return false;
    sName = platform::WideToUtf8(wsCandidate);
    return true;
}

std::wstring GetAutoSavePendingPath()
{
    return AutoSaveFolderPath(L"AutoSavePending.tmp");
}

std::wstring GetAutoSaveRegisterPath()
{
    return AutoSaveFolderPath(L"AutoSave.tmpReg");
}

std::wstring GetAutoSaveProblemPath()
{
    return AutoSaveFolderPath(L"AutoSave.cp");
}

void BackupAutoSaveRegisterFile(bool bOnlyIfOwn)
{
    const std::wstring wsPath = GetAutoSaveRegisterPath();
    if (!FileExists(wsPath))
        return;
    if (bOnlyIfOwn) {
        std::wstring wsOwner = platform::ReadIniString(L"AutoSave", L"ProcessId", L"", wsPath + L".ini");
        if (wsOwner.size() > 127)
            wsOwner.resize(127);
        const uint32_t nOwner = static_cast<uint32_t>(platform::ParseIniInt(wsOwner));
        if (nOwner != platform::GetCurrentProcessId())
            return;
    }
    std::error_code ec;
    fs::remove(ToFsPath(wsPath + L".BAK"), ec);
    RenameFileWithRetry(wsPath, wsPath + L".BAK", 10);
}

std::wstring GetProcessFileName(uint32_t nProcessId)
{
    return platform::GetProcessImagePath(nProcessId);
}
