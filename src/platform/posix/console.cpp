#include <cstdio>

#include "platform/internal.h"

namespace platform {

void WriteToStandardError(const std::string& utf8)
{
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
}

}  // namespace platform
