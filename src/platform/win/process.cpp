#include "platform/process.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/files.h"
#include "platform/internal.h"

namespace platform {

CProcessHandle StartProgram(const std::wstring& program, const std::vector<std::wstring>& args)
{
    // Windows runs batch files through cmd.exe, which would reinterpret the arguments.
    if (program.empty() || EndsWithNoCaseAscii<wchar_t>(program, L".bat") ||
        EndsWithNoCaseAscii<wchar_t>(program, L".cmd")) return {};
    std::vector<std::wstring> argv;
    argv.reserve(args.size() + 1);
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    std::wstring commandLine = BuildWindowsCommandLine(argv);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        return {};
    }
    ::CloseHandle(info.hThread);
    CProcessHandle handle;
    handle.m_nId = info.dwProcessId;
    handle.m_handle = reinterpret_cast<intptr_t>(info.hProcess);
    return handle;
}

std::optional<int> CProcessHandle::Wait(uint32_t ms)
{
    if (m_exitCode || m_handle == 0) return m_exitCode;
    const HANDLE process = reinterpret_cast<HANDLE>(m_handle);
    if (::WaitForSingleObject(process, ms == 0xFFFFFFFF ? INFINITE : ms) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    m_exitCode = ::GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
    return m_exitCode;
}

void CProcessHandle::Release()
{
    if (m_handle != 0) ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_nId = 0;
    m_handle = 0;
    m_exitCode.reset();
}

std::wstring GetProgramPath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool OpenWebLink(const std::wstring& url)
{
    if (!IsWebLink(url)) return false;
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

CSingleInstanceLock::~CSingleInstanceLock()
{
    Release();
}

bool CSingleInstanceLock::Acquire(const std::wstring& name)
{
    Release();
    const HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name.c_str());
    if (!mutex) return true;
    const bool bExisted = ::GetLastError() == ERROR_ALREADY_EXISTS;
    m_handle = reinterpret_cast<intptr_t>(mutex);
    return !bExisted;
}

void CSingleInstanceLock::Release()
{
    if (m_handle != -1) ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = -1;
}

}  // namespace platform

namespace platform {

std::vector<std::wstring> GetProgramArguments()
{
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!argv) return args;
    for (int i = 0; i < count; ++i) args.emplace_back(argv[i]);
    ::LocalFree(argv);
    return args;
}

}  // namespace platform
