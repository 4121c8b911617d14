#pragma once
// A scratch folder per test, removed afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/text.h"

namespace platform::test {

class CScratchDir {
public:
    CScratchDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = "quarnel_test_" + std::to_string(GetCurrentProcessId());
        if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~CScratchDir()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    // A wide path of a file in the folder.
    std::wstring File(std::wstring_view name) const { return JoinPath(Dir(), name); }
    std::wstring Dir() const { return m_path.wstring(); }

private:
    std::filesystem::path m_path;
};

inline void WriteText(const std::wstring& path, const std::string& text)
{
    FILE* f = OpenFile(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

inline std::string ReadText(const std::wstring& path)
{
    return ReadWholeFile(path).value_or("<missing>");
}

}  // namespace platform::test
