// Feeds arbitrary bytes as a problem's do file to the validated loader: damaged files are
// refused with their message, never crash, and leave the answer cache usable.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include "platform/system_info.h"

#include "core/chessboard.h"
#include "online/tablebase_cache.h"
#include "platform/files.h"
#include "registers/do_files.h"
#include "fuzz_scratch_folder.h"

namespace {

struct TFixture {
    TChessboard m_Root;
    std::wstring m_wsPath;
    TFixture() {
        std::filesystem::create_directories(FuzzScratchFolder("do_file_fuzz") / "SavedTmpSyzygyData");
        m_Root.SetFromFEN("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", nullptr, nullptr);
        m_wsPath = GetTablebaseCacheFilePath(m_Root);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TFixture fixture;
    FILE* pFile = platform::OpenFile(fixture.m_wsPath, "wb");
    if (!pFile) return 0;
    if (size != 0) std::fwrite(data, 1, size, pFile);
    std::fclose(pFile);
    LoadDoFile(fixture.m_Root, (size & 1) != 0);
    (void)FindDoFileEntry(fixture.m_Root);
    ClearDoFileEntries();
    return 0;
}
