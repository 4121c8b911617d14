#pragma once
// Shared set-up of the precalculated-data tests: a start directory of its own with a
// "Precalc" folder, settings restored afterwards, a published register cache, synthetic
// data arrays of small types and the files of every storage form.
#include "core/chessboard.h"
#include "platform/files.h"
#include "platform/gui_log.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "registers/global/global_register.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/lzw_buffer.h"
#include "registers/global/position_type.h"
#include "search/precalc/precalc_generation.h"
#include "registers/lz4_coder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace precalc_test {

// Answers every question with a fixed answer and records the questions and messages.
class CScriptedHost : public platform::CConsoleUiHost {
public:
    platform::UiAnswer m_answer = platform::UiAnswer::Yes;
    std::vector<std::wstring> m_messages;
    std::vector<std::wstring> m_questions;
    void ShowMessage(std::wstring_view text, std::wstring_view, platform::UiIcon) override
    {
        m_messages.emplace_back(text);
    }
    platform::UiAnswer AskQuestion(std::wstring_view text, std::wstring_view, platform::UiButtons,
                                   platform::UiAnswer) override
    {
        m_questions.emplace_back(text);
        return m_answer;
    }
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The elements of a synthetic table: runs of equal values (so that the run-length and
// LZ coders have work), undecided elements (255) and no-mate elements (0). Element 0 is
// the header byte: no flags.
inline std::vector<std::uint8_t> MakeTypeData(std::uint64_t nCount, std::uint32_t nSeed)
{
    std::vector<std::uint8_t> data(nCount);
    for (std::uint64_t i = 0; i < nCount; ++i) {
        const std::uint64_t r = (i / 37 + nSeed) * 2654435761u;
        std::uint8_t v = static_cast<std::uint8_t>((r >> 7) % 31);
        if ((i + nSeed) % 97 == 0) {
            v = 255;
        }
        data[i] = v;
    }
    data[0] = 0;
    return data;
}

// What a lookup answers for an element.
inline std::uint16_t ExpectedResult(std::uint8_t v)
{
    return v == 255 ? kNoPrecalcData : v == 0 ? 0 : static_cast<std::uint16_t>(2 * v - 1);
}

inline std::vector<std::uint8_t> PackLZW(const std::vector<std::uint8_t>& data)
{
    RandomAccessLZWBuffer::CLZWWriter8 writer;
    EXPECT_TRUE(writer.Pack(data.size(), data.data(), true));
    const std::filesystem::path tmp =
        std::filesystem::temp_directory_path() / ("quarnel_lzw_pack_" + std::to_string(std::random_device{}()));
    EXPECT_TRUE(writer.Save(platform::Utf8ToWide(tmp.string()), true, 0));
    std::vector<std::uint8_t> bytes = ReadFileBytes(tmp);
    std::filesystem::remove(tmp);
    return bytes;
}

// Positions of a pawnless type set up from indexes (every nStep-th index that is a legal
// placement), with the index of each.
inline std::vector<std::pair<TChessboard, std::uint64_t>> MakePositions(const TGlobalRegister& reg, std::uint64_t nStep,
                                                                        std::uint64_t nOffset = 1)
{
    std::vector<std::pair<TChessboard, std::uint64_t>> positions;
    for (std::uint64_t i = nOffset; i < reg.GetPositionCount(); i += nStep) {
        TChessboard board;
        if (!reg.SetUpPositionFromIndex<0, 0>(i, board)) {
            continue;
        }
        if (!board.InitFromSquaresNoThrow(true)) {
            continue;
        }
        board.pliesLeft = 31;
        positions.emplace_back(board, reg.GetPieceTypeIndex(board));
    }
    return positions;
}

// The first legal placement of the type at or after an index.
inline TChessboard FindBoardOfType(const TGlobalRegister& shape, std::uint64_t nIndex)
{
    for (std::uint64_t i = nIndex;; ++i) {
        TChessboard board;
        if (shape.SetUpPositionFromIndex<0, 0>(i, board) && board.InitFromSquaresNoThrow(true)) {
            board.pliesLeft = 31;
            return board;
        }
    }
}

// The root position a generation of a plain type starts from: white king f7, black king
// h7, the men of the type from a2 on.
inline void SetUpTypeRoot(TChessProblem& problem, const std::string& sType)
{
    TChessboard& root = *problem.m_pRootBoard;
    std::fill(std::begin(root.squares), std::end(root.squares), std::uint8_t{0});
    root.squares[53] = WHITE_KING;
    root.squares[55] = BLACK_KING;
    for (std::size_t i = 0; i < sType.size(); ++i) {
        root.squares[8 + i] = LetterToPieceCode[static_cast<std::uint8_t>(sType[i])];
    }
    root.InitFromSquaresNoThrow(true);
}

// Generates the plain type of the given men (the root of SetUpTypeRoot) into the "Precalc"
// folder of the start directory; bBitMode asks for the two-bit storage of the largest types.
inline std::int8_t GeneratePlainTypeForTest(const std::string& sType, std::uint32_t nThreads, bool bBitMode = false)
{
    TChessProblem problem;
    SetUpTypeRoot(problem, sType);
    TGlobalRegister reg(GetTypeCodeFromName(sType));
    reg.m_b2BitMode = bBitMode ? 1 : reg.m_b2BitMode;
    return GeneratePrecalculatedData(reg, problem, nullptr, nThreads);
}

class CPrecalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const std::string prefix = "quarnel_precalc_" + std::to_string(std::random_device{}()) + "_";
        static int nCounter = 0;
        m_dir = std::filesystem::temp_directory_path() / (prefix + std::to_string(++nCounter));
        std::filesystem::create_directories(m_dir / "Precalc");
        m_savedSettings = g_Settings;
        m_savedStart = platform::GetStartDirectory();
        platform::SetStartDirectory(platform::Utf8ToWide(m_dir.string()));
        g_Settings.PrecalcLimitBytes = 64ull << 20;
        g_Settings.GlobalRegisterForceDiskAccess = false;
        g_Settings.UseDataPackedForRandomAccess = 2;
        g_Settings.AskForGlobalRegisterRecompression = 0;
        g_Settings.AskIfSaveAfterDecompressAllToMem = false;
        g_Settings.PrecalcPath.clear();
        m_pCache = std::make_unique<TGlobalRegisterCache>();
        SetGlobalRegisterCache(m_pCache.get());
    }
    void TearDown() override
    {
        SetGlobalRegisterCache(nullptr);
        m_pCache.reset();
        platform::SetStartDirectory(m_savedStart);
        g_Settings = m_savedSettings;
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }

    std::filesystem::path PrecalcFile(const std::string& sTypeName, const std::string& sExtension = "") const
    {
        return m_dir / "Precalc" / (GetPrecalcFileBaseName(sTypeName) + ".precalc" + sExtension);
    }
    std::string ReadLog() const
    {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(m_dir / "chessGUI.log");
        return std::string(bytes.begin(), bytes.end());
    }

    std::filesystem::path m_dir;
    TSettings m_savedSettings;
    std::wstring m_savedStart;
    std::unique_ptr<TGlobalRegisterCache> m_pCache;
};

// The generation tests: data in memory (no packed copies asked for), questions answered
// by a scripted host.
class CGenerationTestBase : public CPrecalcTest {
protected:
    void SetUp() override
    {
        CPrecalcTest::SetUp();
        g_Settings.UseDataPackedForRandomAccess = 0;
        platform::SetUiHost(&m_host);
    }
    void TearDown() override
    {
        platform::SetUiHost(nullptr);
        CPrecalcTest::TearDown();
    }

    CScriptedHost m_host;
};

}  // namespace precalc_test
