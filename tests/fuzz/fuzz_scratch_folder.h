// The scratch folder of a fuzz target: a fresh folder in the temporary directory, named by
// the target and the process, made the start directory (files the inputs make or the load
// failures log land there) and removed when the fuzzer exits.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/text.h"

inline const std::filesystem::path& FuzzScratchFolder(const char* szTarget)
{
    static const std::filesystem::path folder = [szTarget] {
        const auto p = std::filesystem::temp_directory_path() /
                       (std::string("quarnel_") + szTarget + "_" + std::to_string(platform::GetCurrentProcessId()));
        std::error_code error;
        std::filesystem::remove_all(p, error);
        std::filesystem::create_directories(p);
        platform::SetStartDirectory(platform::Utf8ToWide(p.string()));
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return p;
    }();
    return folder;
}
