#pragma once
// Problems from a .cp text, moves from long notation and a temporary start directory, for
// the tests of solve control (with TPositionWithContext for positions from FEN).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "core/chessboard.h"
#include "core/move_text.h"
#include "parallel/position_with_context.h"
#include "platform/files.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"

// Problems read from a .cp text (without its "UTF-8" line), deleted with the object.
struct TProblems {
    TProblemMap m_map;
    explicit TProblems(const std::string& sText) {
        ReportProblemsRead.store(false);
        ReadProblemText("UTF-8\n" + sText, m_map);
    }
    ~TProblems() { ClearProblemMap(m_map); }
    TProblems(const TProblems&) = delete;
    TProblems& operator=(const TProblems&) = delete;
    TChessProblem& operator[](uint32_t n) { return *m_map.at(n); }
};

inline TMove MoveFromText(const std::string& sText, bool bWhite = true) {
    TMove move{};
    TextToMove(move, sText, bWhite);
    return move;
}

// Makes a fresh directory the start directory for the life of the object.
class CTemporaryStartDirectory {
public:
    explicit CTemporaryStartDirectory(const std::string& sName) {
        m_path = std::filesystem::temp_directory_path() /
                 (sName + "_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        m_wsSaved = platform::GetStartDirectory();
        platform::SetStartDirectory(platform::Utf8ToWide(m_path.string()));
    }
    ~CTemporaryStartDirectory() {
        platform::SetStartDirectory(m_wsSaved);
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path File(const std::string& sName) const { return m_path / sName; }

private:
    std::filesystem::path m_path;
    std::wstring m_wsSaved;
};

// The text of a file with CR LF line ends (text files written on Windows) read as LF.
inline std::string ReadTextFile(const std::filesystem::path& path) {
    auto text = platform::ReadWholeFile(platform::Utf8ToWide(path.string()));
    std::string sText;
    if (text) {
        for (size_t i = 0; i < text->size(); ++i) {
            if ((*text)[i] == '\r' && i + 1 < text->size() && (*text)[i + 1] == '\n')
                continue;
            sText += (*text)[i];
        }
    }
    return sText;
}

inline void WriteTextFile(const std::filesystem::path& path, const std::string& sText) {
    FILE* pFile = platform::OpenFile(platform::Utf8ToWide(path.string()), "wb");
    ASSERT_NE(pFile, nullptr);
    std::fwrite(sText.data(), 1, sText.size(), pFile);
    std::fclose(pFile);
}
