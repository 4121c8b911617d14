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
