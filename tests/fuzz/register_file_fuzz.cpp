// Feeds arbitrary bytes to the temporary-register file loader (plain and compressed
// streams): it must refuse what it cannot read with its message, never crash.
#include <cstdint>
#include <cstdio>

#include "core/chess_exception.h"
#include "registers/register_files.h"
#include "registers/temporary_register.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TAggregatedTemporaryChessboardRegister* pRegister = [] {
        auto* p = new TAggregatedTemporaryChessboardRegister();
        p->m_nItemCapacity = 100000;
        return p;
    }();
    FILE* pFile = std::tmpfile();
    if (!pFile) return 0;
    if (size != 0) std::fwrite(data, 1, size, pFile);
    std::rewind(pFile);
    TRegisterLoadStatistics stats;
    try {
        pRegister->Load(pFile, 64, size, &stats);
    } catch (const ChessException&) {
    }
    std::fclose(pFile);
    pRegister->Clear(0, true);
    ReleasePooledRegisterNodes();  // the pools keep nodes past exit otherwise
    return 0;
}
