#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

extern char** environ;

namespace platform {

namespace {

std::optional<int> DecodeStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

CProcessHandle StartProgram(const std::wstring& program, const std::vector<std::wstring>& args)
{
    if (program.empty()) return {};
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back(WideToUtf8(program));
    for (const std::wstring& arg : args) storage.push_back(WideToUtf8(arg));
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp looks a bare name up in PATH and a path as it is; no shell is involved.
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
    CProcessHandle handle;
    handle.m_nId = static_cast<uint32_t>(pid);
    return handle;
}

std::optional<int> CProcessHandle::Wait(uint32_t ms)
{
    if (m_exitCode || m_nId == 0) return m_exitCode;
    const pid_t pid = static_cast<pid_t>(m_nId);
    const uint64_t start = GetTickCount64();
    uint32_t pause = 1;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, ms == 0xFFFFFFFF ? 0 : WNOHANG);
        if (r == pid) {
            m_exitCode = DecodeStatus(status);
            return m_exitCode;
        }
        if (r < 0 && errno != EINTR) {
            m_exitCode = -1;  // not our child any more: nothing to wait for
            return m_exitCode;
        }
        if (r == 0) {
            if (GetTickCount64() - start >= ms) return std::nullopt;
            Sleep(pause);
            pause = std::min<uint32_t>(pause * 2, 20);
        }
    }
}

void CProcessHandle::Release()
{
    if (m_nId != 0 && !m_exitCode) {
        // Collect the end of the program in the background so that it leaves no zombie.
        const pid_t pid = static_cast<pid_t>(m_nId);
        try {
            std::thread([pid] {
                int status;
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
        }
    }
    m_nId = 0;
    m_handle = 0;
    m_exitCode.reset();
}

std::wstring GetProgramPath()
{
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::wstring() : Utf8ToWide(exe.string());
}

bool OpenWebLink(const std::wstring& url)
{
    if (!IsWebLink(url)) return false;
    CProcessHandle opener = StartProgram(L"xdg-open", {url});
    return !opener.IsEmpty();
}

CSingleInstanceLock::~CSingleInstanceLock()
{
    Release();
}

bool CSingleInstanceLock::Acquire(const std::wstring& name)
{
    Release();
    // "Local\Name" names a mutex of the session on Windows; here the lock is a file in
    // the start directory whose name is built from the name's own letters and digits.
    std::wstring_view base = name;
    if (const size_t slash = base.find_last_of(L"\\/"); slash != std::wstring_view::npos) {
        base.remove_prefix(slash + 1);
    }
    std::wstring fileName = L".";
    for (const wchar_t c : base) {
        const bool bPlain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        fileName.push_back(bPlain ? c : L'_');
    }
    fileName += L".lock";
    const int fd = ::open(WideToUtf8(BuildPath(fileName)).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

void CSingleInstanceLock::Release()
{
    if (m_handle >= 0) ::close(static_cast<int>(m_handle));
    m_handle = -1;
}

}  // namespace platform

namespace platform {

std::vector<std::wstring> GetProgramArguments()
{
    std::vector<std::wstring> args;
    const std::optional<std::string> cmdline = ReadWholeFile(L"/proc/self/cmdline");
    if (!cmdline) return args;
    size_t pos = 0;
    while (pos < cmdline->size()) {
        size_t end = cmdline->find('\0', pos);
        if (end == std::string::npos) end = cmdline->size();
        args.push_back(Utf8ToWide(std::string_view(*cmdline).substr(pos, end - pos)));
        pos = end + 1;
    }
    return args;
}

}  // namespace platform
