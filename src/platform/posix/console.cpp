#include <cstdio>

#include <unistd.h>

#include "platform/console.h"

namespace platform {

void WriteToStandardError(const std::string& utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

bool IsStandardErrorTerminal()
{
    return ::isatty(STDERR_FILENO) != 0;
}

}  // namespace platform
