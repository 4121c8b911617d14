// Fuzzing of the LZW block decoder and of the packed-file loader: any input must give
// elements or a clean error, never an access outside the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text.h"
#include "registers/global/lzw_buffer.h"
#include "fuzz_scratch_folder.h"

using namespace RandomAccessLZWBuffer;

namespace {

const std::wstring& ScratchPath()
{
    static const std::wstring path =
        platform::Utf8ToWide((FuzzScratchFolder("lzw_fuzz") / "scratch.packed.lzw").string());
    return path;
}

void WriteScratch(const std::uint8_t* data, std::size_t size)
{
    FILE* f = std::fopen(platform::WideToUtf8(ScratchPath()).c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
}

template <typename T, std::uint32_t N>
void DecodeBlock(bool bPlain, std::uint32_t nBlock, const std::uint8_t* data, std::size_t size)
{
    std::vector<T> out(nBlock);
    TLZWDecoderWork<N> work;
    try {
        const std::uint32_t n =
            DecompressLZWBlock<T, N>(TLZWCodeBook<T, N>::Get(bPlain), work, nBlock, data, size, out.data(), nBlock);
        if (n > nBlock) {
            std::abort();
        }
    } catch (const CCorruptLZWBlock&) {
    }
}

template <typename TBuffer>
void ReadEverything(TBuffer& buffer)
{
    const std::uint64_t n = buffer.GetElementCount();
    if (n == 0) {
        return;
    }
    for (const std::uint64_t i : {std::uint64_t{0}, n - 1, n / 2, n / 3}) {
        try {
            buffer.Get(i);
        } catch (const CCorruptLZWBlock&) {
        }
    }
    if (n <= (1u << 22)) {
        try {
            buffer.UnpackAll();
        } catch (const CCorruptLZWBlock&) {
        }
        try {
            std::set<std::uint64_t> indexes;
            buffer.FindMaxValueIndexes(indexes, 4);
        } catch (const CCorruptLZWBlock&) {
        }
    }
}

template <typename TBuffer>
void LoadFile(bool bPlain)
{
    for (const bool bDisk : {false, true}) {
        TBuffer buffer(bPlain);
        if (buffer.Load(ScratchPath(), bDisk)) {
            ReadEverything(buffer);
        }
    }
}

// Packs the input's bytes, damages the saved file at places the input names, and reads it.
void PackDamageAndLoad(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) {
        return;
    }
    CLZWBuffer8x8192 packer(false);
    if (!packer.Pack(size - 8, data + 8, true) || !packer.Save(ScratchPath(), false, 0)) {
        return;
    }
    FILE* f = std::fopen(platform::WideToUtf8(ScratchPath()).c_str(), "r+b");
    if (f == nullptr) {
        std::abort();
    }
    const std::uint64_t nFileSize = packer.GetPackedSize() - 8;
    for (int k = 0; k < 4; ++k) {
        const std::uint64_t nPosition = (data[2 * k] | (data[2 * k + 1] << 8)) % nFileSize;
        std::uint8_t b = 0;
        std::fseek(f, static_cast<long>(nPosition), SEEK_SET);
        if (std::fread(&b, 1, 1, f) == 1) {
            b ^= static_cast<std::uint8_t>(data[2 * k] * 37 + data[2 * k + 1]);
            std::fseek(f, static_cast<long>(nPosition), SEEK_SET);
            std::fwrite(&b, 1, 1, f);
        }
    }
    std::fclose(f);
    LoadFile<CLZWBuffer8x8192>(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::uint8_t nMode = data[0] % 3;
    const std::uint8_t nKind = data[1];
    const bool bPlain = (nKind & 4) != 0;
    data += 2;
    size -= 2;
    if (nMode == 0) {
        switch (nKind & 3) {
        case 0: DecodeBlock<std::uint8_t, 2048>(bPlain, 8192, data, size); break;
        case 1: DecodeBlock<std::uint8_t, 4096>(bPlain, 16384, data, size); break;
        case 2: DecodeBlock<std::uint16_t, 2048>(bPlain, 8192, data, size); break;
        default: DecodeBlock<std::uint16_t, 4096>(bPlain, 16384, data, size); break;
        }
    } else if (nMode == 1) {
        WriteScratch(data, size);
        switch (nKind & 3) {
        case 0: LoadFile<CLZWBuffer8x8192>(bPlain); break;
        case 1: LoadFile<CLZWBuffer8x16384>(bPlain); break;
        case 2: LoadFile<CLZWBuffer16x8192>(bPlain); break;
        default: LoadFile<CLZWBuffer16x16384>(bPlain); break;
        }
    } else {
        PackDamageAndLoad(data, size);
    }
    return 0;
}
