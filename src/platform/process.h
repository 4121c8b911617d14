#pragma once
// Other processes: starting a program with an argument vector (never through a shell),
// opening web links, and the lock that tells whether another instance is running.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A started program. Dropping the handle leaves the program running (its end is still
// collected, so no zombie remains on Linux).
class CProcessHandle {
public:
    CProcessHandle() = default;
    ~CProcessHandle();
    CProcessHandle(CProcessHandle&& other) noexcept;
    CProcessHandle& operator=(CProcessHandle&& other) noexcept;
    CProcessHandle(const CProcessHandle&) = delete;
    CProcessHandle& operator=(const CProcessHandle&) = delete;

    bool IsEmpty() const { return m_nId == 0; }
    explicit operator bool() const { return m_nId != 0; }
    uint32_t GetId() const { return m_nId; }
    // Waits up to ms milliseconds (0xFFFFFFFF = no limit) for the end of the program and
    // returns its exit code; nullopt while it still runs.
    std::optional<int> Wait(uint32_t ms);

private:
    friend CProcessHandle StartProgram(const std::wstring&, const std::vector<std::wstring>&);
    void Release();
    uint32_t m_nId = 0;
    intptr_t m_handle = 0;  // process handle on Windows
    std::optional<int> m_exitCode;
};

// Starts program (a path, or a bare name looked up in PATH) with args as its arguments
// after the program name, each passed unchanged. No shell takes part. An empty handle
// when the program cannot be started.
CProcessHandle StartProgram(const std::wstring& program, const std::vector<std::wstring>& args);

// True for an absolute http:// or https:// link without blanks or control characters:
// the only links the program opens.
bool IsWebLink(std::wstring_view url);
// Opens a web link in the default browser; false for anything IsWebLink refuses or when
// no browser could be started.
bool OpenWebLink(const std::wstring& url);

// The path of the running program.
std::wstring GetProgramPath();
// The command line of the running program as wide strings, the program first (on
// Windows read from the wide command line, so no letter is lost to the code page).
std::vector<std::wstring> GetProgramArguments();

// Builds a Windows command line from an argument vector so that the program's run-time
// library splits it back into exactly these arguments (quotes and backslashes escaped).
std::wstring BuildWindowsCommandLine(const std::vector<std::wstring>& argv);

// The single-instance lock: a named mutex on Windows, a locked file in the start
// directory elsewhere. Held until Release or the end of the process.
class CSingleInstanceLock {
public:
    CSingleInstanceLock() = default;
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock&) = delete;
    CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

    // Takes the lock of the name; true when no other process holds it. When the lock
    // cannot be set up at all, the answer is true (nothing shows another instance).
    bool Acquire(const std::wstring& name);
    void Release();

private:
    intptr_t m_handle = -1;
};

}  // namespace platform
