#pragma once
// LZ4 coders of the program: "LZ4 " chunks (standard LZ4 block sequences, 64 KiB window),
// "LZ4e" chunks (extended sequences with three-byte offsets, 16 MiB window), the "lz4 "
// container of chunks compressed in parallel, and the decoder of all of them.
//
// Chunk: {"LZ4" + version byte (' ', 'e'; '2' read only), u32 uncompressed size, u32 chunk
// size including this 16-byte header, u32 0 (the uncompressed size for version '2')}, then
// the sequences. Container: {"lz4 " ("lz4e" read only), u32 total uncompressed size, u32 sum
// of the chunk sizes, u32 chunk count, 16 zero bytes}, then the chunks in input order.
// All integers little-endian.
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

using TByteBuffer = std::vector<uint8_t>;

constexpr uint32_t LZ4_CHUNK_HEADER_SIZE = 16;
constexpr uint32_t LZ4_CONTAINER_HEADER_SIZE = 32;
constexpr uint64_t LZ4_MAX_INPUT = 0xFFFFFFFFull;   // inputs and chunks stay below 4 GiB
constexpr uint32_t LZ4_WINDOW = 0xFFFF;             // farthest standard match
constexpr uint32_t LZ4E_WINDOW = 0xFFFFFF;          // farthest extended match
constexpr uint32_t LZ4_MIN_MATCH = 4;
constexpr uint32_t LZ4_HASH_BUCKETS = 65536;
// Before a position is appended to a bucket holding this many entries or more, the bucket
// is cut to its newest LZ4_BUCKET_KEEP entries.
constexpr uint32_t LZ4_BUCKET_LIMIT = 4096;
constexpr uint32_t LZ4_BUCKET_KEEP = 4064;
// Inputs above this size go to the parallel container on machines with several cores.
constexpr uint64_t LZ4_PARALLEL_THRESHOLD = 2097151;

// Hash chains of the match finder: for each 16-bit hash of four input bytes the input
// positions that had it, oldest first. Positions below m_nStart of a chain are dropped.
struct CLZ4HashChains {
    // A position with its four bytes, so that the scan rejects most entries without
    // touching the input.
    struct TEntry {
        uint32_t m_nPosition;
        uint32_t m_nBytes;
    };
    struct TChain {
        std::pmr::vector<TEntry> m_vEntries;
        uint32_t m_nStart = 0;
        uint32_t m_nPruneRound = 0;  // the last pruning round applied to this chain

        using allocator_type = std::pmr::polymorphic_allocator<TEntry>;
        explicit TChain(const allocator_type& allocator) : m_vEntries(allocator) {}
        TChain(const TChain& other, const allocator_type& allocator)
            : m_vEntries(other.m_vEntries, allocator), m_nStart(other.m_nStart), m_nPruneRound(other.m_nPruneRound) {}
    };
    // The chains take their memory from one growing arena, released at once at the end.
    std::pmr::monotonic_buffer_resource m_Arena;
    std::pmr::vector<TChain> m_vChains{LZ4_HASH_BUCKETS, &m_Arena};
    // Pruning is applied to a chain when it is next used: between two uses of a chain
    // nothing is appended to it, so the pruning rounds it missed come down to the last one.
    uint32_t m_nPruneRound = 0;
    uint64_t m_nPruneLimit = 0;  // positions at or below it are gone (from round 1 on)

    // The chain of a hash with every pruning round applied.
    TChain& GetChain(uint32_t nHash);
    // Appends a position, cutting a full chain to its newest entries first.
    void AppendPosition(uint32_t nHash, uint32_t nPosition, uint32_t nBytes = 0);
};

// The bucket of the four bytes at p: (v ^ (v >> 15)) & 0xFFFF of their little-endian value.
uint32_t ComputeLZ4Hash(const uint8_t* p);

// Drop every position lying 65,536 (extended: 16,777,216) bytes or more behind nCurrent.
void PruneLZ4HashChains(CLZ4HashChains& chains, uint64_t nCurrent);
void PruneLZ4eHashChains(CLZ4HashChains& chains, uint64_t nCurrent);

// Write one sequence (nMatchLength 0 = literals only) at pOutput; return the bytes written.
size_t WriteLZ4Sequence(uint8_t* pOutput, uint64_t nLiterals, uint64_t nMatchLength,
                        const uint8_t* pLiterals, uint64_t nDistance);
size_t WriteLZ4eSequence(uint8_t* pOutput, uint64_t nLiterals, uint64_t nMatchLength,
                         const uint8_t* pLiterals, uint64_t nDistance);

// Output bytes that a chunk of nLength input bytes can need at worst (header included).
uint64_t GetLZ4ChunkBound(uint64_t nLength);

// One "LZ4 " / "LZ4e" chunk of the whole input into output (replaced; its size is the
// chunk size). False for inputs of 4 GiB or more, a chunk that would reach 4 GiB, or
// when memory runs out; output is then empty.
bool CompressLZ4(std::span<const uint8_t> data, TByteBuffer& output);
bool CompressLZ4e(std::span<const uint8_t> data, TByteBuffer& output);
// The compressor of each 16 MiB bucket of a ".packed.lz4" file: an "LZ4e" chunk.
bool CompressLZ4eForRandomAccessFile(std::span<const uint8_t> data, TByteBuffer& output);
// Thread body of the container: one chunk of one piece.
bool CompressLZ4Piece(std::span<const uint8_t> data, TByteBuffer& output, bool bExtended);

// Cuts the input into nPieces pieces (a multiple of 16 bytes each, the last shorter or
// empty), compresses them on parallel threads into "LZ4 " chunks and joins them behind an
// "lz4 " container header. A worker thread that cannot be started leaves its piece to the
// calling thread. nPieces 0 = one piece per physical core.
bool CompressLZ4Container(std::span<const uint8_t> data, TByteBuffer& output,
                          uint32_t nPieces = 0);
// Inputs above 2 MiB on a machine with several physical cores: the container; otherwise
// one "LZ4 " chunk.
bool CompressLZ4WithThreads(std::span<const uint8_t> data, TByteBuffer& output);

// Decodes a chunk or a container into output (replaced; its size becomes the uncompressed
// size). The chunk or container must fill the bytes exactly. Every size, length and offset
// is checked against the input and the declared size before anything is written; anything
// malformed, truncated or followed by stray bytes gives false and an empty output.
bool DecompressLZ4Chunk(std::span<const uint8_t> bytes, TByteBuffer& output);

// Decodes bare sequences (standard or extended) into exactly output.size() bytes; false
// when the sequences are malformed or do not produce exactly that many bytes. Used for the
// buckets of ".packed.lz4" files, which carry no chunk header.
bool DecodeLZ4Sequences(std::span<const uint8_t> sequences, std::span<uint8_t> output,
                        bool bExtended);

// True when the four bytes start a compressed register file: "LZ4 ", "LZ4e", "lz4 " or "lz4e".
bool IsLZ4Magic(const uint8_t* p);
