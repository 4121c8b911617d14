#include "platform/files.h"

#include <atomic>
#include <filesystem>

#include "platform/internal.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace platform {

namespace {

std::wstring& StartDirectory()
{
    static std::wstring directory;
    return directory;
}

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

std::wstring NormaliseSeparators(std::wstring_view path)
{
    std::wstring out(path);
    for (wchar_t& c : out) {
        if (IsSeparator(c)) c = GetPathSeparator();
    }
    return out;
}

}  // namespace

wchar_t GetPathSeparator()
{
#ifdef _WIN32
    return L'\\';
#else
    return L'/';
#endif
}

void SetStartDirectory(const std::wstring& directory)
{
    std::wstring dir = NormaliseSeparators(directory);
    while (dir.size() > 1 && IsSeparator(dir.back()) && !(dir.size() == 3 && dir[1] == L':')) dir.pop_back();
    StartDirectory() = dir;
}

const std::wstring& GetStartDirectory()
{
    // Until start-up records it, the start directory is the current directory of the
    // first call (a later change of the current directory does not move it).
    static const bool s_bDefaulted = [] {
        if (StartDirectory().empty()) {
            std::error_code error;
            const std::filesystem::path current = std::filesystem::current_path(error);
#ifdef _WIN32
            SetStartDirectory(error ? L"." : current.wstring());
#else
            SetStartDirectory(error ? L"." : Utf8ToWide(current.string()));
#endif
        }
        return true;
    }();
    (void)s_bDefaulted;
    return StartDirectory();
}

std::wstring JoinPath(std::wstring_view first, std::wstring_view second)
{
    if (first.empty()) return NormaliseSeparators(second);
    if (second.empty()) return NormaliseSeparators(first);
    std::wstring out = NormaliseSeparators(first);
    while (!second.empty() && IsSeparator(second.front())) second.remove_prefix(1);
    if (!IsSeparator(out.back())) out.push_back(GetPathSeparator());
    out += NormaliseSeparators(second);
    return out;
}

std::wstring BuildPath(std::wstring_view relative)
{
    return JoinPath(GetStartDirectory(), relative);
}

std::wstring GetDirectoryOfPath(std::wstring_view path)
{
    size_t pos = path.size();
    while (pos > 0 && !IsSeparator(path[pos - 1])) --pos;
    if (pos == 0) return {};
    if (pos == 1) return std::wstring(path.substr(0, 1));  // the root
    return std::wstring(path.substr(0, pos - 1));
}

std::wstring GetProgramDirectory()
{
    const std::wstring dir = GetDirectoryOfPath(GetProgramPath());
    return dir.empty() ? L"." : dir;
}

std::optional<std::string> ReadWholeFile(const std::wstring& path)
{
    FILE* file = OpenFile(path, "rb");
    if (!file) return std::nullopt;
    std::string content;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) content.append(buffer, n);
    const bool bFailed = std::ferror(file) != 0;
    std::fclose(file);
    if (bFailed) return std::nullopt;
    return content;
}

EFileReadResult ReadRegularFile(const std::wstring& path, uint64_t nMaxBytes, std::string& content)
{
    content.clear();
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(path), error);
    if (error || !std::filesystem::exists(status)) return EFileReadResult::CannotOpen;
    if (!std::filesystem::is_regular_file(status)) return EFileReadResult::NotRegularFile;
    FILE* file = OpenFile(path, "rb");
    if (!file) return EFileReadResult::CannotOpen;
    const std::optional<uint64_t> size = GetOpenFileSize(file);
    if (size && *size > nMaxBytes) {
        std::fclose(file);
        return EFileReadResult::TooLarge;
    }
    if (size) content.reserve(static_cast<size_t>(*size));
    char buffer[65536];
    size_t n;
    EFileReadResult result = EFileReadResult::Ok;
    // The bound holds while reading too: the file may grow after its size was taken.
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        if (content.size() + n > nMaxBytes) {
            result = EFileReadResult::TooLarge;
            break;
        }
        content.append(buffer, n);
    }
    if (result == EFileReadResult::Ok && std::ferror(file) != 0) result = EFileReadResult::ReadError;
    std::fclose(file);
    if (result != EFileReadResult::Ok) content.clear();
    return result;
}

bool ReplaceFileAtomically(const std::wstring& path, std::string_view contents)
{
    // A short write leaves the stream's error flag set, which fails the replacement.
    return ReplaceFileAtomically(path, [&](FILE* file) {
        if (!contents.empty()) std::fwrite(contents.data(), 1, contents.size(), file);
    });
}

CAppendLog::~CAppendLog()
{
    Close();
}

bool CAppendLog::Open(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = OpenFile(path, "ab");
    return m_pFile != nullptr;
}

void CAppendLog::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pFile) std::fclose(m_pFile);
    m_pFile = nullptr;
}

bool CAppendLog::IsOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pFile != nullptr;
}

void CAppendLog::Write(std::string_view text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pFile) return;
    std::fwrite(text.data(), 1, text.size(), m_pFile);
    std::fflush(m_pFile);
}

void CAppendLog::WriteLine(std::string_view text)
{
    std::string line(text);
#ifdef _WIN32
    line += "\r\n";
#else
    line += "\n";
#endif
    Write(line);
}

std::wstring MakeTemporaryName(const std::wstring& path)
{
    static std::atomic<uint32_t> s_nCounter{0};
    return path + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(s_nCounter++);
}

}  // namespace platform
