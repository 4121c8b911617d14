#pragma once
// Helpers shared by the portable and the OS-specific code of this folder; not for others.
#include <cstddef>
#include <string>

namespace platform {

// A temporary file name beside path, unique within this process and among processes.
std::wstring MakeTemporaryName(const std::wstring& path);

// The smallest thread stack the system accepts.
size_t GetMinimumThreadStackBytes();

}  // namespace platform

namespace platform {

// Writes UTF-8 text to standard error whole; on a Windows console as wide text, so that
// Polish and Ukrainian letters show whatever the console's code page.
void WriteToStandardError(const std::string& utf8);

}  // namespace platform
