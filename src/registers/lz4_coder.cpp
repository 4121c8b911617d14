#include "registers/lz4_coder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/system_info.h"
#include "platform/thread.h"
#include "registers/byte_order.h"

namespace {

inline uint32_t LoadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline uint64_t LoadU64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Length of the common run of a and b, at most nMax bytes; eight bytes at a time.
inline uint64_t CountCommonBytes(const uint8_t* a, const uint8_t* b, uint64_t nMax) {
    uint64_t n = 0;
    if constexpr (std::endian::native == std::endian::little) {
        while (n + 8 <= nMax) {
            uint64_t diff = LoadU64(a + n) ^ LoadU64(b + n);
            if (diff != 0)
                return n + (std::countr_zero(diff) >> 3);
            n += 8;
        }
    }
    while (n < nMax && a[n] == b[n])
        ++n;
    return n;
}

// Writes a length continuation: bytes of 255 while the rest is 255 or more, then the rest.
inline uint8_t* WriteLengthBytes(uint8_t* op, uint64_t nRest) {
    while (nRest >= 255) {
        *op++ = 255;
        nRest -= 255;
    }
    *op++ = uint8_t(nRest);
    return op;
}

template <bool bExtended>
void PruneChains(CLZ4HashChains& chains, uint64_t nCurrent) {
    constexpr uint64_t nReach = (bExtended ? LZ4E_WINDOW : LZ4_WINDOW) + 1ull;
    if (nCurrent < nReach)
        return;
    // Positions at or below this one lie nReach or more behind the current position.
    chains.m_nPruneLimit = nCurrent - nReach;
    ++chains.m_nPruneRound;
}

template <bool bExtended>
size_t WriteSequence(uint8_t* pOutput, uint64_t nLiterals, uint64_t nMatchLength,
                     const uint8_t* pLiterals, uint64_t nDistance) {
    uint8_t* op = pOutput;
    uint8_t token = uint8_t(std::min<uint64_t>(nLiterals, 15) << 4);
    if (nMatchLength != 0)
        token |= uint8_t(std::min<uint64_t>(nMatchLength - LZ4_MIN_MATCH, 15));
    *op++ = token;
    if (nLiterals >= 15)
        op = WriteLengthBytes(op, nLiterals - 15);
    if (nLiterals != 0)
        std::memcpy(op, pLiterals, nLiterals);
    op += nLiterals;
    if (nMatchLength == 0)
        return size_t(op - pOutput);
    if constexpr (bExtended) {
        const bool bFar = nDistance > LZ4_WINDOW;
        if (nMatchLength > 18) {
            const uint64_t nRest = nMatchLength - 19;
            *op++ = uint8_t(std::min<uint64_t>(nRest, 127) | (bFar ? 0x80 : 0));
            if (nRest >= 127)
                op = WriteLengthBytes(op, nRest - 127);
        }
        *op++ = uint8_t(nDistance);
        *op++ = uint8_t(nDistance >> 8);
        if (bFar)
            *op++ = uint8_t(nDistance >> 16);
    } else {
        *op++ = uint8_t(nDistance);
        *op++ = uint8_t(nDistance >> 8);
        if (nMatchLength > 18)
            op = WriteLengthBytes(op, nMatchLength - 19);
    }
    return size_t(op - pOutput);
}

// The match finder and sequence writer shared by both chunk kinds.
template <bool bExtended>
bool CompressChunk(std::span<const uint8_t> data, TByteBuffer& output) {
    constexpr uint64_t nWindow = bExtended ? LZ4E_WINDOW : LZ4_WINDOW;
    const uint64_t n = data.size();
    output.clear();
    if (n > LZ4_MAX_INPUT)
        return false;
    try {
        const uint64_t nBound = GetLZ4ChunkBound(n);
        if (output.capacity() < nBound)
            TByteBuffer().swap(output);
        output.resize(nBound);
        CLZ4HashChains chains;

        const uint8_t* in = data.data();
        uint8_t* out = output.data();
        std::memcpy(out, bExtended ? "LZ4e" : "LZ4 ", 4);
        PutU32(out + 4, uint32_t(n));
        PutU32(out + 8, 0);
        PutU32(out + 12, 0);
        uint64_t o = LZ4_CHUNK_HEADER_SIZE;

        uint64_t c = 0, nPending = 0, nNextInsert = 0, nLastPrune = 0;
        // Positions with fewer than four bytes left are never entered: no match starts there.
        const uint64_t nLastHashable = n >= LZ4_MIN_MATCH ? n - LZ4_MIN_MATCH : 0;
        while (c < n) {
            for (; nNextInsert < c; ++nNextInsert)
                if (nNextInsert <= nLastHashable && n >= LZ4_MIN_MATCH)
                    chains.AppendPosition(ComputeLZ4Hash(in + nNextInsert), uint32_t(nNextInsert),
                                          LoadU32(in + nNextInsert));
            if (c - nLastPrune > nWindow) {
                PruneChains<bExtended>(chains, c);
                nLastPrune = c;
            }
            const uint64_t nLeft = n - c;
            if (nLeft < LZ4_MIN_MATCH)
                break;  // the rest is literals
            const CLZ4HashChains::TChain& chain = chains.GetChain(ComputeLZ4Hash(in + c));
            uint64_t nBest = 0, nBestDistance = 0;
            const uint32_t v = LoadU32(in + c);
            const CLZ4HashChains::TEntry* const entries = chain.m_vEntries.data();
            for (size_t k = chain.m_vEntries.size(); k > chain.m_nStart; --k) {
                // Entries whose four bytes differ are passed over first, in a tight loop.
                while (entries[k - 1].m_nBytes != v)
                    if (--k == chain.m_nStart)
                        goto chainDone;
                const uint64_t q = entries[k - 1].m_nPosition;
                const uint64_t d = c - q;
                if (d > nWindow)
                    break;  // older entries are farther still
                if (d < LZ4_MIN_MATCH)
                    continue;
                // Below 16 the distance caps the length, so that a decoder copying 16 bytes
                // at a time never reads bytes it has not written yet.
                const uint64_t nMax = (d < 16 && d < nLeft) ? d : nLeft;
                // Only a strictly longer match counts: it must agree at the best length.
                if (nMax <= nBest || in[q + nBest] != in[c + nBest])
                    continue;
                const uint64_t nLength =
                    LZ4_MIN_MATCH + CountCommonBytes(in + q + 4, in + c + 4, nMax - 4);
                if (nLength > nBest && !(d > LZ4_WINDOW && nLength < 19)) {
                    nBest = nLength;
                    nBestDistance = d;
                    if (nBest == nLeft)
                        break;  // nothing older can be strictly longer
                }
            }
        chainDone:
            if (nBest >= LZ4_MIN_MATCH) {
                o += WriteSequence<bExtended>(out + o, c - nPending, nBest, in + nPending,
                                              nBestDistance);
                c += nBest;
                nPending = c;
            } else {
                ++c;
            }
        }
        o += WriteSequence<bExtended>(out + o, n - nPending, 0, in + nPending, 0);
        if (o > LZ4_MAX_INPUT) {
            TByteBuffer().swap(output);
            return false;
        }
        PutU32(out + 8, uint32_t(o));
        output.resize(o);
        return true;
    } catch (const std::bad_alloc&) {
        TByteBuffer().swap(output);
        return false;
    } catch (const std::length_error&) {
        TByteBuffer().swap(output);
        return false;
    }
}

// Copies a match of nLength bytes from nOffset bytes back. The copies are exact for every
// offset: overlapping matches (offset below the length) repeat their pattern byte by byte
// as the format defines, whoever wrote the block.
inline void CopyMatch(uint8_t* op, uint64_t nOffset, uint64_t nLength, const uint8_t* oCap) {
    const uint8_t* match = op - nOffset;
    if (nOffset >= 16 && op + nLength + 16 <= oCap) {
        // Sixteen bytes at a time; every source byte is written before it is read.
        uint8_t* const end = op + nLength;
        do {
            std::memcpy(op, match, 16);
            op += 16;
            match += 16;
        } while (op < end);
        return;
    }
    if (nOffset >= nLength) {
        std::memcpy(op, match, nLength);
        return;
    }
    // Overlap: the output from match on repeats with period nOffset, so copying from match
    // lets the copied stretch double each step without overlapping its source.
    while (nLength != 0) {
        const uint64_t nStep = std::min<uint64_t>(nLength, uint64_t(op - match));
        std::memcpy(op, match, nStep);
        op += nStep;
        nLength -= nStep;
    }
}

// Reads a length continuation (bytes added while they are 255); false when the input
// ends inside it.
inline bool ReadLengthBytes(const uint8_t*& ip, const uint8_t* iend, uint64_t& nLength) {
    unsigned b;
    do {
        if (ip >= iend)
            return false;
        b = *ip++;
        nLength += b;
    } while (b == 255);
    return true;
}

// Decodes sequences from [ip, iend) into [oStart, oEnd); oCap (>= oEnd) bounds the slack
// that the 16-byte copies may write past the data. True when the input is used up exactly
// when the output is complete.
template <bool bExtended>
bool DecodeSequences(const uint8_t* ip, const uint8_t* const iend, uint8_t* const oStart,
                     uint8_t* const oEnd, const uint8_t* const oCap) {
    uint8_t* op = oStart;
    while (ip < iend) {
        const unsigned token = *ip++;
        uint64_t nLiterals = token >> 4;
        if (nLiterals == 15 && !ReadLengthBytes(ip, iend, nLiterals))
            return false;
        if (nLiterals > uint64_t(iend - ip) || nLiterals > uint64_t(oEnd - op))
            return false;
        if (nLiterals <= 16 && iend - ip >= 16 && oCap - op >= 16)
            std::memcpy(op, ip, 16);
        else if (nLiterals != 0)
            std::memcpy(op, ip, nLiterals);
        ip += nLiterals;
        op += nLiterals;
        if (ip == iend)
            break;  // the last sequence has no match

        uint64_t nLength = (token & 15) + LZ4_MIN_MATCH;
        unsigned nOffsetBytes = 2;
        if constexpr (bExtended) {
            if ((token & 15) == 15) {
                if (ip >= iend)
                    return false;
                const unsigned x = *ip++;
                nLength = 19 + (x & 0x7F);
                if ((x & 0x7F) == 127 && !ReadLengthBytes(ip, iend, nLength))
                    return false;
                if (x & 0x80)
                    nOffsetBytes = 3;
            }
        }
        if (uint64_t(iend - ip) < nOffsetBytes)
            return false;
        uint64_t nOffset = uint64_t(ip[0]) | uint64_t(ip[1]) << 8;
        if (nOffsetBytes == 3)
            nOffset |= uint64_t(ip[2]) << 16;
        ip += nOffsetBytes;
        if constexpr (!bExtended) {
            if ((token & 15) == 15 && !ReadLengthBytes(ip, iend, nLength))
                return false;
        }
        if (nOffset == 0 || nOffset > uint64_t(op - oStart) || nLength > uint64_t(oEnd - op))
            return false;
        CopyMatch(op, nOffset, nLength, oCap);
        op += nLength;
    }
    return op == oEnd;
}

// The most output a sequence stream of nBytes bytes can describe: a length byte adds at
// most 255 bytes, any other byte far less.
constexpr uint64_t MaxDecodedSize(uint64_t nBytes) { return (nBytes + 1) * 255; }

constexpr uint64_t DECODE_SLACK = 32;

// Checks one chunk's header against the bytes available; returns its chunk size and
// uncompressed size.
bool ReadChunkHeader(const uint8_t* p, uint64_t nAvailable, uint64_t& nChunkSize,
                     uint64_t& nUncompressed, bool& bExtended) {
    if (nAvailable < LZ4_CHUNK_HEADER_SIZE || p[0] != 'L' || p[1] != 'Z' || p[2] != '4')
        return false;
    bExtended = p[3] == 'e';
    nUncompressed = GetU32(p + (p[3] == '2' ? 12 : 4));
    nChunkSize = GetU32(p + 8);
    if (nChunkSize < LZ4_CHUNK_HEADER_SIZE || nChunkSize > nAvailable)
        return false;
    return nUncompressed <= MaxDecodedSize(nChunkSize - LZ4_CHUNK_HEADER_SIZE);
}

bool DecodeChunkInto(const uint8_t* p, uint64_t nChunkSize, uint64_t nUncompressed,
                     bool bExtended, uint8_t* out, const uint8_t* oCap) {
    const uint8_t* ip = p + LZ4_CHUNK_HEADER_SIZE;
    const uint8_t* iend = p + nChunkSize;
    return bExtended ? DecodeSequences<true>(ip, iend, out, out + nUncompressed, oCap)
                     : DecodeSequences<false>(ip, iend, out, out + nUncompressed, oCap);
}

bool DecompressContainer(std::span<const uint8_t> bytes, TByteBuffer& output) {
    if (bytes.size() < LZ4_CONTAINER_HEADER_SIZE)
        return false;
    const uint8_t* p = bytes.data();
    const uint64_t nTotal = GetU32(p + 4);
    const uint64_t nSum = GetU32(p + 8);
    const uint64_t nCount = GetU32(p + 12);
    if (nSum != bytes.size() - LZ4_CONTAINER_HEADER_SIZE || nCount > nSum / LZ4_CHUNK_HEADER_SIZE)
        return false;
    if (nTotal > MaxDecodedSize(nSum))
        return false;
    output.resize(nTotal + DECODE_SLACK);
    uint8_t* const out = output.data();
    const uint8_t* const oCap = out + output.size();
    const uint8_t* chunk = p + LZ4_CONTAINER_HEADER_SIZE;
    const uint8_t* const end = chunk + nSum;
    uint64_t nDone = 0;
    for (uint64_t i = 0; i < nCount; ++i) {
        uint64_t nChunkSize, nUncompressed;
        bool bExtended;
        if (!ReadChunkHeader(chunk, uint64_t(end - chunk), nChunkSize, nUncompressed, bExtended))
            return false;
        if (nUncompressed > nTotal - nDone)
            return false;
        if (!DecodeChunkInto(chunk, nChunkSize, nUncompressed, bExtended, out + nDone, oCap))
            return false;
        chunk += nChunkSize;
        nDone += nUncompressed;
    }
    if (chunk != end || nDone != nTotal)
        return false;
    output.resize(nTotal);
    return true;
}

}  // namespace

CLZ4HashChains::TChain& CLZ4HashChains::GetChain(uint32_t nHash) {
    TChain& chain = m_vChains[nHash];
    if (chain.m_nPruneRound == m_nPruneRound)
        return chain;
    chain.m_nPruneRound = m_nPruneRound;
    auto first = chain.m_vEntries.begin() + chain.m_nStart;
    auto last = chain.m_vEntries.end();
    if (first == last || first->m_nPosition > m_nPruneLimit)
        return chain;
    auto keep = std::upper_bound(first, last, m_nPruneLimit,
                                 [](uint64_t v, const TEntry& e) { return v < e.m_nPosition; });
    chain.m_nStart = uint32_t(keep - chain.m_vEntries.begin());
    if (chain.m_nStart == chain.m_vEntries.size()) {
        chain.m_vEntries.clear();
        chain.m_nStart = 0;
    }
    return chain;
}

void CLZ4HashChains::AppendPosition(uint32_t nHash, uint32_t nPosition, uint32_t nBytes) {
    TChain& chain = GetChain(nHash);
    const size_t nSize = chain.m_vEntries.size() - chain.m_nStart;
    if (nSize >= LZ4_BUCKET_LIMIT) {
        chain.m_nStart += uint32_t(nSize - LZ4_BUCKET_KEEP);
        // Drop the cut entries for good once they outnumber the kept ones.
        if (chain.m_nStart >= LZ4_BUCKET_LIMIT) {
            chain.m_vEntries.erase(chain.m_vEntries.begin(),
                                   chain.m_vEntries.begin() + chain.m_nStart);
            chain.m_nStart = 0;
        }
    }
    chain.m_vEntries.push_back({nPosition, nBytes});
}

uint32_t ComputeLZ4Hash(const uint8_t* p) {
    const uint32_t v = GetU32(p);
    return (v ^ (v >> 15)) & 0xFFFF;
}

void PruneLZ4HashChains(CLZ4HashChains& chains, uint64_t nCurrent) {
    PruneChains<false>(chains, nCurrent);
}

void PruneLZ4eHashChains(CLZ4HashChains& chains, uint64_t nCurrent) {
    PruneChains<true>(chains, nCurrent);
}

size_t WriteLZ4Sequence(uint8_t* pOutput, uint64_t nLiterals, uint64_t nMatchLength,
                        const uint8_t* pLiterals, uint64_t nDistance) {
    return WriteSequence<false>(pOutput, nLiterals, nMatchLength, pLiterals, nDistance);
}

size_t WriteLZ4eSequence(uint8_t* pOutput, uint64_t nLiterals, uint64_t nMatchLength,
                         const uint8_t* pLiterals, uint64_t nDistance) {
    return WriteSequence<true>(pOutput, nLiterals, nMatchLength, pLiterals, nDistance);
}

uint64_t GetLZ4ChunkBound(uint64_t nLength) {
    // Every match sequence is shorter than the bytes it covers, so the worst case is one run
    // of literals: header, token, its length bytes and the literals.
    return LZ4_CHUNK_HEADER_SIZE + 1 + nLength + nLength / 255 + 1;
}

bool CompressLZ4(std::span<const uint8_t> data, TByteBuffer& output) {
    return CompressChunk<false>(data, output);
}

bool CompressLZ4e(std::span<const uint8_t> data, TByteBuffer& output) {
    return CompressChunk<true>(data, output);
}

bool CompressLZ4eForRandomAccessFile(std::span<const uint8_t> data, TByteBuffer& output) {
    return CompressChunk<true>(data, output);
}

bool CompressLZ4Piece(std::span<const uint8_t> data, TByteBuffer& output, bool bExtended) {
    return bExtended ? CompressLZ4e(data, output) : CompressLZ4(data, output);
}

bool CompressLZ4Container(std::span<const uint8_t> data, TByteBuffer& output, uint32_t nPieces) {
    const uint64_t n = data.size();
    if (n > LZ4_MAX_INPUT)
        return false;
    const uint64_t k = nPieces != 0 ? nPieces : std::max<uint32_t>(1, platform::GetPhysicalCoreCount());
    const uint64_t nPieceSize = ((n + k - 1) / k + 15) / 16 * 16;

    struct TPiece {
        std::span<const uint8_t> m_data;
        TByteBuffer m_chunk;
        bool m_bDone = false;
    };
    std::vector<TPiece> vPieces(k);
    for (uint64_t i = 0; i < k; ++i) {
        const uint64_t nBegin = std::min(n, i * nPieceSize);
        const uint64_t nEnd = std::min(n, (i + 1) * nPieceSize);
        vPieces[i].m_data = data.subspan(nBegin, nEnd - nBegin);
    }
    auto compressPiece = [](TPiece& piece) {
        piece.m_bDone = CompressLZ4Piece(piece.m_data, piece.m_chunk, false);
    };

    // One thread per piece; a piece whose thread cannot be started is compressed here
    // after the others have been started.
    std::vector<platform::CThreadHandle> vThreads(k);
    std::vector<size_t> vLeftHere;
    for (uint64_t i = 0; i < k; ++i) {
        TPiece* pPiece = &vPieces[i];
        vThreads[i] = platform::StartThread([pPiece, compressPiece] { compressPiece(*pPiece); }, 0);
        if (vThreads[i].IsEmpty())
            vLeftHere.push_back(i);
    }
    for (size_t i : vLeftHere)
        compressPiece(vPieces[i]);
    for (platform::CThreadHandle& thread : vThreads)
        if (!thread.IsEmpty())
            thread.Join();

    uint64_t nSum = 0;
    for (const TPiece& piece : vPieces) {
        if (!piece.m_bDone || piece.m_chunk.empty())
            return false;
        nSum += piece.m_chunk.size();
    }
    if (nSum > LZ4_MAX_INPUT)
        return false;
    try {
        output.resize(LZ4_CONTAINER_HEADER_SIZE + nSum);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* out = output.data();
    std::memcpy(out, "lz4 ", 4);
    PutU32(out + 4, uint32_t(n));
    PutU32(out + 8, uint32_t(nSum));
    PutU32(out + 12, uint32_t(k));
    std::memset(out + 16, 0, 16);
    uint64_t o = LZ4_CONTAINER_HEADER_SIZE;
    for (TPiece& piece : vPieces) {
        std::memcpy(out + o, piece.m_chunk.data(), piece.m_chunk.size());
        o += piece.m_chunk.size();
        TByteBuffer().swap(piece.m_chunk);
    }
    return true;
}

bool CompressLZ4WithThreads(std::span<const uint8_t> data, TByteBuffer& output) {
    if (data.size() > LZ4_PARALLEL_THRESHOLD && platform::GetPhysicalCoreCount() > 1)
        return CompressLZ4Container(data, output);
    return CompressLZ4(data, output);
}

bool DecompressLZ4Chunk(std::span<const uint8_t> bytes, TByteBuffer& output) {
    bool bOk = false;
    try {
        if (bytes.size() >= 4 && bytes[0] == 'l' && bytes[1] == 'z' && bytes[2] == '4' &&
            (bytes[3] == ' ' || bytes[3] == 'e')) {
            bOk = DecompressContainer(bytes, output);
        } else {
            uint64_t nChunkSize, nUncompressed;
            bool bExtended;
            if (ReadChunkHeader(bytes.data(), bytes.size(), nChunkSize, nUncompressed, bExtended) &&
                nChunkSize == bytes.size()) {
                output.resize(nUncompressed + DECODE_SLACK);
                bOk = DecodeChunkInto(bytes.data(), nChunkSize, nUncompressed, bExtended,
                                      output.data(), output.data() + output.size());
                if (bOk)
                    output.resize(nUncompressed);
            }
        }
    } catch (const std::bad_alloc&) {
        bOk = false;
    }
    if (!bOk)
        TByteBuffer().swap(output);
    return bOk;
}

bool DecodeLZ4Sequences(std::span<const uint8_t> sequences, std::span<uint8_t> output,
                        bool bExtended) {
    const uint8_t* ip = sequences.data();
    const uint8_t* iend = ip + sequences.size();
    uint8_t* out = output.data();
    uint8_t* oEnd = out + output.size();
    // No slack: the copies stay inside the given output.
    return bExtended ? DecodeSequences<true>(ip, iend, out, oEnd, oEnd)
                     : DecodeSequences<false>(ip, iend, out, oEnd, oEnd);
}

bool IsLZ4Magic(const uint8_t* p) {
    return (p[0] == 'L' && p[1] == 'Z' && p[2] == '4' && (p[3] == ' ' || p[3] == 'e')) ||
           (p[0] == 'l' && p[1] == 'z' && p[2] == '4' && (p[3] == ' ' || p[3] == 'e'));
}
