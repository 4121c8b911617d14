// Feeds arbitrary bytes to the LZ4 decoders (chunks, containers, bare sequences of both
// kinds) and checks that compressing the same bytes decodes back to them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "registers/lz4_coder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    TByteBuffer out;
    if (DecompressLZ4Chunk(input, out) && size >= 8) {
        // A decoded chunk says how long it is: the output matches that size.
        if (data[0] == 'L' && data[3] != '2') {
            uint32_t nSize;
            std::memcpy(&nSize, data + 4, 4);
            if (out.size() != nSize)
                std::abort();
        }
    }

    if (size >= 2) {
        const size_t nOutput = (size_t(data[0]) << 8 | data[1]) & 0x3FFF;
        std::vector<uint8_t> exact(nOutput);
        DecodeLZ4Sequences(input.subspan(2), exact, false);
        DecodeLZ4Sequences(input.subspan(2), exact, true);
    }

    for (bool bExtended : {false, true}) {
        TByteBuffer chunk, back;
        if (!CompressLZ4Piece(input, chunk, bExtended) || !DecompressLZ4Chunk(chunk, back) ||
            back.size() != size || (size != 0 && std::memcmp(back.data(), data, size) != 0))
            std::abort();
    }
    return 0;
}
