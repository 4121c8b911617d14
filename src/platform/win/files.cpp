#include "platform/files.h"

#include <windows.h>

#include <io.h>


#include "platform/internal.h"
#include "platform/text.h"

namespace platform {

namespace {

std::wstring WideMode(const char* mode)
{
    std::wstring out;
    for (const char* p = mode; *p; ++p) out.push_back(static_cast<wchar_t>(*p));
    return out;
}

}  // namespace

FILE* OpenFile(const std::wstring& path, const char* mode)
{
    return ::_wfopen(path.c_str(), WideMode(mode).c_str());
}

bool SeekFile(FILE* file, uint64_t nOffset)
{
    if (nOffset > static_cast<uint64_t>(INT64_MAX)) return false;
    return ::_fseeki64(file, static_cast<__int64>(nOffset), SEEK_SET) == 0;
}

std::optional<uint64_t> GetOpenFileSize(FILE* file)
{
    const __int64 nSize = ::_filelengthi64(::_fileno(file));
    if (nSize < 0) return std::nullopt;
    return static_cast<uint64_t>(nSize);
}

bool FileExists(const std::wstring& path)
{
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool RemoveFile(const std::wstring& path)
{
    return ::DeleteFileW(path.c_str()) != FALSE;
}

bool CreateDirectories(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring parent = GetDirectoryOfPath(path);
    if (!parent.empty() && parent != path && !(parent.size() == 2 && parent[1] == L':')) {
        CreateDirectories(parent);
    }
    if (::CreateDirectoryW(path.c_str(), nullptr)) return true;
    const DWORD after = ::GetFileAttributesW(path.c_str());
    return after != INVALID_FILE_ATTRIBUTES && (after & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::optional<int64_t> GetLastWriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100 ns from 1601; 11644473600 s separate 1601 from 1970.
    constexpr int64_t kEpochDifference = 116444736000000000LL;
    return (static_cast<int64_t>(ticks) - kEpochDifference) * 100;
}

bool ReplaceFileAtomically(const std::wstring& path, const std::function<void(FILE*)>& writer)
{
    const std::wstring tmp = MakeTemporaryName(path);
    FILE* file = ::_wfopen(tmp.c_str(), L"wb");
    if (!file) return false;
    try {
        writer(file);
    } catch (...) {
        std::fclose(file);
        ::DeleteFileW(tmp.c_str());
        throw;
    }
    if (std::fflush(file) != 0 || std::ferror(file) || ::_commit(::_fileno(file)) != 0) {
        std::fclose(file);
        ::DeleteFileW(tmp.c_str());
        return false;
    }
    if (std::fclose(file) != 0) {
        ::DeleteFileW(tmp.c_str());
        return false;
    }
    // A reader (a virus scanner, an editor) that holds the old file open for a moment
    // makes the rename fail; try again a few times before giving up.
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(tmp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) break;
        const DWORD error = ::GetLastError();
        if (attempt >= 20 || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
            ::DeleteFileW(tmp.c_str());
            return false;
        }
        ::Sleep(25);
    }
    return true;
}

CDirectoryWatch::~CDirectoryWatch()
{
    Stop();
}

bool CDirectoryWatch::Start(const std::wstring& directory)
{
    Stop();
    const HANDLE handle = ::FindFirstChangeNotificationW(
        directory.c_str(), FALSE,
        FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_FILE_NAME |
            FILE_NOTIFY_CHANGE_DIR_NAME);
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return false;
    m_handle = reinterpret_cast<intptr_t>(handle);
    m_nWatch = 0;
    return true;
}

void CDirectoryWatch::Stop()
{
    if (m_handle != -1) ::FindCloseChangeNotification(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
    m_nWatch = -1;
}

bool CDirectoryWatch::IsActive() const
{
    return m_handle != -1;
}

bool CDirectoryWatch::WaitForChange(uint32_t ms)
{
    if (m_handle == -1) return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    if (::WaitForSingleObject(handle, ms == 0xFFFFFFFF ? 0xFFFFFFFE : ms) != WAIT_OBJECT_0) return false;
    ::FindNextChangeNotification(handle);
    // Swallow the burst of notifications that one save produces.
    while (::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) ::FindNextChangeNotification(handle);
    return true;
}

}  // namespace platform
