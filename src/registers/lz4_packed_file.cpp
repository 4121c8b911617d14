#include "registers/lz4_packed_file.h"

#include <cstring>
#include <algorithm>
#include <exception>
#include <span>
#include <stdexcept>
#include <new>
#include <vector>

#include "core/chess_exception.h"
#include "platform/files.h"
#include "registers/byte_order.h"
#include "registers/lz4_coder.h"

namespace {

void WriteProgressLog(const std::wstring& logName, uint64_t nBucket, uint64_t nDone,
                      uint64_t nSize, uint64_t nPacked) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "Compressed bucket %zd. Packed %llu of %llu (%llu%%). Compression ratio %0.1f%%\n",
                  static_cast<ptrdiff_t>(nBucket), static_cast<unsigned long long>(nDone),
                  static_cast<unsigned long long>(nSize),
                  static_cast<unsigned long long>(nSize ? nDone * 100 / nSize : 100),
                  nDone ? 100.0 * double(LZ4_PACKED_HEADER_SIZE + nPacked) / double(nDone) : 0.0);
    // The log only shows progress; the packed file does not depend on it.
    (void)platform::ReplaceFileAtomically(logName, std::string_view(line));
}

}  // namespace

bool WriteLZ4eRandomAccessFile(const std::wstring& fileName, FILE* pSource, uint64_t nSize,
                               uint16_t nValue) {
    const uint64_t nBuckets = (nSize + LZ4_PACKED_BUCKET_SIZE - 1) / LZ4_PACKED_BUCKET_SIZE;
    const uint64_t nTableEnd = LZ4_PACKED_HEADER_SIZE + 8 * nBuckets;
    const std::wstring logName = fileName + L".log";
    try {
        std::vector<uint8_t> input(std::min(nSize, LZ4_PACKED_BUCKET_SIZE));
        std::vector<uint8_t> chunk;
        std::vector<uint8_t> head(nTableEnd, 0);
        return platform::ReplaceFileAtomically(fileName, [&](FILE* pFile) {
            if (std::fwrite(head.data(), 1, head.size(), pFile) != head.size())
                throw ChessException("write");
            uint64_t nPacked = 0, nDone = 0;
            for (uint64_t k = 0; k < nBuckets; ++k) {
                const size_t n = size_t(std::min(nSize - nDone, LZ4_PACKED_BUCKET_SIZE));
                if (std::fread(input.data(), 1, n, pSource) != n)
                    throw ChessException("read");
                if (!CompressLZ4eForRandomAccessFile(std::span(input.data(), n), chunk))
                    throw ChessException("compress");
                const size_t nBody = chunk.size() - LZ4_CHUNK_HEADER_SIZE;
                if (std::fwrite(chunk.data() + LZ4_CHUNK_HEADER_SIZE, 1, nBody, pFile) != nBody)
                    throw ChessException("write");
                PutU64(head.data() + LZ4_PACKED_HEADER_SIZE + 8 * k, nTableEnd + nPacked);
                nPacked += nBody;
                nDone += n;
                WriteProgressLog(logName, k, nDone, nSize, nPacked);
            }
            PutU64(head.data(), LZ4_PACKED_HEADER_SIZE + nPacked);
            PutU64(head.data() + 8, nSize);
            PutU64(head.data() + 16, LZ4_PACKED_BUCKET_SIZE);
            PutU16(head.data() + 24, nValue);
            std::memcpy(head.data() + 28, "LZ4e", 4);
            if (std::fseek(pFile, 0, SEEK_SET) != 0 ||
                std::fwrite(head.data(), 1, head.size(), pFile) != head.size())
                throw ChessException("write");
        });
    } catch (const std::exception&) {
        return false;
    }
}
