#include "platform/files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/internal.h"
#include "platform/text.h"

namespace platform {

FILE* OpenFile(const std::wstring& path, const char* mode)
{
    // "e": the descriptor is not inherited by programs we start.
    const std::string m = std::string(mode) + "e";
    return std::fopen(WideToUtf8(path).c_str(), m.c_str());
}

bool SeekFile(FILE* file, uint64_t nOffset)
{
    if (nOffset > static_cast<uint64_t>(INT64_MAX)) return false;
    return ::fseeko(file, static_cast<off_t>(nOffset), SEEK_SET) == 0;
}

std::optional<uint64_t> GetOpenFileSize(FILE* file)
{
    struct stat st;
    if (::fstat(::fileno(file), &st) != 0 || st.st_size < 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

bool FileExists(const std::wstring& path)
{
    struct stat st;
    return ::stat(WideToUtf8(path).c_str(), &st) == 0;
}

bool RemoveFile(const std::wstring& path)
{
    return ::unlink(WideToUtf8(path).c_str()) == 0;
}

bool CreateDirectories(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path p(WideToUtf8(path));
    std::filesystem::create_directories(p, error);
    return std::filesystem::is_directory(p, error);
}

std::optional<int64_t> GetLastWriteTime(const std::wstring& path)
{
    struct stat st;
    if (::stat(WideToUtf8(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

bool ReplaceFileAtomically(const std::wstring& path, const std::function<void(FILE*)>& writer)
{
    const std::wstring tmp = MakeTemporaryName(path);
    const std::string tmpUtf8 = WideToUtf8(tmp);
    FILE* file = std::fopen(tmpUtf8.c_str(), "wbe");
    if (!file) return false;
    try {
        writer(file);
    } catch (...) {
        std::fclose(file);
        ::unlink(tmpUtf8.c_str());
        throw;
    }
    if (std::fflush(file) != 0 || std::ferror(file) || ::fsync(fileno(file)) != 0) {
        std::fclose(file);
        ::unlink(tmpUtf8.c_str());
        return false;
    }
    if (std::fclose(file) != 0 || ::rename(tmpUtf8.c_str(), WideToUtf8(path).c_str()) != 0) {
        ::unlink(tmpUtf8.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::wstring dir = GetDirectoryOfPath(path);
    const int dirFd = ::open(dir.empty() ? "." : WideToUtf8(dir).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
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
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0) return false;
    const int wd = ::inotify_add_watch(fd, WideToUtf8(directory).c_str(),
                                       IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                           IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR);
    if (wd < 0) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    m_nWatch = wd;
    return true;
}

void CDirectoryWatch::Stop()
{
    if (m_handle >= 0) ::close(static_cast<int>(m_handle));
    m_handle = -1;
    m_nWatch = -1;
}

bool CDirectoryWatch::IsActive() const
{
    return m_handle >= 0;
}

bool CDirectoryWatch::WaitForChange(uint32_t ms)
{
    if (m_handle < 0) return false;
    const int fd = static_cast<int>(m_handle);
    pollfd pfd{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&pfd, 1, static_cast<int>(ms > 0x7FFFFFFF ? 0x7FFFFFFF : ms));
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return false;
    // Drain every queued event: one report covers them all.
    alignas(inotify_event) char buffer[4096];
    bool bChanged = false;
    while (::read(fd, buffer, sizeof(buffer)) > 0) bChanged = true;
    return bChanged;
}

}  // namespace platform
