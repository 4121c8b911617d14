// Feeds arbitrary bytes as the solved-positions database files (depth map and summary) of
// a position: damaged files are refused, never crash, and leave the register as it was.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/chessboard.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "registers/temporary_register.h"
#include "fuzz_scratch_folder.h"

namespace {

// The two file paths of one position, found once.
struct TPaths {
    std::string m_sDatabase, m_sSummary;
    TPaths() {
        std::filesystem::create_directories(FuzzScratchFolder("solved_db_fuzz") / "SolvedProblemsDB");
        TChessboard board;
        board.SetFromFEN("4k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", nullptr, nullptr);
        TChessboardRegister<bool> reg;
        reg.m_bNoFiles = 1;
        reg.SetProblemPosition(board, nullptr);
        TChessProblem problem;
        reg.m_bNoFiles = 0;
        board.squares[0] = 0;
        reg.SetProblemPosition(board, &problem);  // paths only: the problem reads later
        m_sDatabase = reg.m_sDatabasePath;
        m_sSummary = reg.m_sSummaryPath;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const TPaths paths;
    TChessboardRegister<bool> reg;
    reg.m_nItemCapacity = 100000;
    reg.m_sDatabasePath = paths.m_sDatabase;
    reg.m_sSummaryPath = paths.m_sSummary;
    const bool bSummary = size != 0 && (data[0] & 1);
    const std::string& path = bSummary ? reg.m_sSummaryPath : reg.m_sDatabasePath;
    FILE* pFile = platform::OpenFile(platform::Utf8ToWide(path), "wb");
    if (!pFile) return 0;
    if (size > 1) std::fwrite(data + 1, 1, size - 1, pFile);
    std::fclose(pFile);
    // A damaged file, contradicting records included, is refused without an exception.
    if (bSummary)
        reg.ReadSummaryFile();
    else
        reg.ReadDatabaseFile();
    return 0;
}
