// Fuzzing of a register's data as it comes from files: a run-length image read by index,
// and an LZ4 copy of a table loaded by the register. Any input must give answers or "no
// data", never an access outside the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "fuzz_scratch_folder.h"
#include "problems/settings.h"
#include "registers/global/global_register.h"
#include "registers/global/position_type.h"

namespace {

// The scratch file lies in a folder of its own, which is also the start directory: the
// load failures the inputs provoke are logged there, not where the fuzzer was started.
const std::wstring& ScratchPath()
{
    static const std::wstring path =
        platform::Utf8ToWide((FuzzScratchFolder("precalc_fuzz") / "Q.precalc.lz4").string());
    return path;
}

void ReadSomeElements(TGlobalRegister& reg, const std::uint8_t* data, std::size_t size)
{
    const std::uint64_t nCount = reg.GetPositionCount();
    for (std::size_t k = 0; k + 3 < size && k < 64; k += 4) {
        const std::uint64_t nIndex = (data[k] | (data[k + 1] << 8) | (data[k + 2] << 16)) % (nCount + 8);
        const std::uint16_t v = reg.GetResultByIndex(nIndex);
        if (v != kNoPrecalcData && v > 509) {
            std::abort();
        }
    }
    reg.GetResultByIndex(nCount - 1);
    reg.GetResultByIndex(kNoPositionIndex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    g_Settings.PrecalcLimitBytes = 64ull << 20;
    const std::uint64_t nCode = GetTypeCodeFromName("Q");
    if (data[0] & 1) {
        TGlobalRegister reg(nCode);
        if (reg.SetRunLengthImage(std::vector<std::uint8_t>(data + 1, data + size))) {
            ReadSomeElements(reg, data + 1, size - 1);
        }
        return 0;
    }
    FILE* f = std::fopen(platform::WideToUtf8(ScratchPath()).c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size > 1 && std::fwrite(data + 1, 1, size - 1, f) != size - 1) {
        std::abort();
    }
    std::fclose(f);
    TGlobalRegister reg(nCode);
    if (reg.LoadLZ4File(ScratchPath())) {
        ReadSomeElements(reg, data + 1, size - 1);
    }
    return 0;
}
