#pragma once
// The random-access ".packed.lz4" file: the input cut into 16 MiB buckets, each compressed
// on its own into extended sequences, with a table of the buckets' file offsets.
//
//   u64 32 + sum of the packed sizes of all buckets
//   u64 uncompressed size S
//   u64 bucket size (16,777,216)
//   u16 value given by the caller, u16 0
//   "LZ4e"
//   u64 file offset of each bucket's packed data, B = ceil(S / 16 MiB) of them
//   the packed buckets in order (extended sequences without chunk header)
#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint64_t LZ4_PACKED_BUCKET_SIZE = 16777216;
constexpr uint32_t LZ4_PACKED_HEADER_SIZE = 32;

// Writes the file from the next nSize bytes of pSource. Beside it, the file name + ".log"
// holds one progress line, rewritten after each bucket. The file replaces an older one only
// when it is complete; false on any read, compression or write failure (the older file then
// stays as it was, and the log shows the last bucket reached).
bool WriteLZ4eRandomAccessFile(const std::wstring& fileName, FILE* pSource, uint64_t nSize,
                               uint16_t nValue);
