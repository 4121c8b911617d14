#pragma once
// Helpers shared by the portable and the OS-specific file code; not for other folders.
#include <string>

namespace platform {

// A temporary file name beside path, unique within this process and among processes.
std::wstring MakeTemporaryName(const std::wstring& path);

}  // namespace platform
