#pragma once
// Files and directories. Paths are wide strings (UTF-8 on disk on Linux); every relative
// file of the program is built from the start directory.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The separator of the platform: '\\' on Windows, '/' elsewhere.
wchar_t GetPathSeparator();

// Records the start directory; called once at start-up, before other threads run.
void SetStartDirectory(const std::wstring& directory);
// The directory recorded by SetStartDirectory (the current directory when never set).
const std::wstring& GetStartDirectory();
// The start directory joined with a relative path ("Precalc\\x.idx" or "Precalc/x.idx").
std::wstring BuildPath(std::wstring_view relative);
// Joins two parts with one separator; '/' and '\\' in the parts become the platform's.
std::wstring JoinPath(std::wstring_view first, std::wstring_view second);
// The directory part of a path (empty when it has none).
std::wstring GetDirectoryOfPath(std::wstring_view path);
// The folder of the running program.
std::wstring GetProgramDirectory();

// fopen with a wide path (UTF-8 on Linux). nullptr on failure.
FILE* OpenFile(const std::wstring& path, const char* mode);
// Moves an open file's position to nOffset bytes from its start (offsets beyond 4 GiB too).
bool SeekFile(FILE* file, uint64_t nOffset);
// The size in bytes of an open file; nullopt when it cannot be found.
std::optional<uint64_t> GetOpenFileSize(FILE* file);
bool FileExists(const std::wstring& path);
bool RemoveFile(const std::wstring& path);
// Creates the directory and its parents; true when it exists afterwards.
bool CreateDirectories(const std::wstring& path);
// Reads the whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::wstring& path);
// Reads the whole of a regular file of at most nMaxBytes bytes into content. A device, a
// pipe or a folder is refused before anything is read, and reading stops at the bound, so
// neither "/dev/zero" nor a huge file can exhaust the memory.
enum class EFileReadResult { Ok, CannotOpen, NotRegularFile, TooLarge, ReadError };
EFileReadResult ReadRegularFile(const std::wstring& path, uint64_t nMaxBytes, std::string& content);

// Last-write time in nanoseconds since 1970 (UTC); nullopt when the file is missing.
std::optional<int64_t> GetLastWriteTime(const std::wstring& path);

// Writes a temporary file beside path through the writer, flushes it to disk and renames
// it over path; true when the new file is in place. When any step fails the temporary
// file is removed, the old file stays untouched and the result is false; an exception
// of the writer propagates after the same clean-up.
[[nodiscard]] bool ReplaceFileAtomically(const std::wstring& path, const std::function<void(FILE*)>& writer);
[[nodiscard]] bool ReplaceFileAtomically(const std::wstring& path, std::string_view contents);

// A text log opened for appending; each Write goes to disk whole and at once, so lines
// of several threads do not interleave. Writes to a log that is not open are dropped.
class CAppendLog {
public:
    CAppendLog() = default;
    ~CAppendLog();
    CAppendLog(const CAppendLog&) = delete;
    CAppendLog& operator=(const CAppendLog&) = delete;

    bool Open(const std::wstring& path);
    void Close();
    bool IsOpen() const;
    // Appends UTF-8 text as it is.
    void Write(std::string_view text);
    // Appends the text and a line end.
    void WriteLine(std::string_view text);

private:
    mutable std::mutex m_mutex;
    FILE* m_pFile = nullptr;
};

// Watches one directory (not its subtree) for files written, created, deleted or renamed.
class CDirectoryWatch {
public:
    CDirectoryWatch() = default;
    ~CDirectoryWatch();
    CDirectoryWatch(const CDirectoryWatch&) = delete;
    CDirectoryWatch& operator=(const CDirectoryWatch&) = delete;

    // Starts watching (stopping a previous watch); false when the directory cannot be watched.
    bool Start(const std::wstring& directory);
    void Stop();
    bool IsActive() const;
    // Waits up to ms milliseconds (0 = only look) for a change since the last call;
    // true when there was one. The notification is re-armed for the next change.
    bool WaitForChange(uint32_t ms);

private:
    intptr_t m_handle = -1;  // inotify descriptor or change-notification handle
    int m_nWatch = -1;
};

}  // namespace platform
