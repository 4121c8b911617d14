#include "registers/global/lzw_buffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/chess_exception.h"
#include "platform/files.h"
#include "registers/byte_order.h"

namespace RandomAccessLZWBuffer {

namespace {

constexpr std::uint64_t kHeaderSize = 32;
constexpr std::uint64_t kPlainDictionaryBit = 0x8000000000000000ull;
// Elements compressed at a time by WritePackedFileFromFile: a whole number of blocks.
constexpr std::uint64_t kChunkElements = std::uint64_t{1} << 29;
// Zero bytes behind the blocks of each chunk that WritePackedFileInChunks writes.
constexpr std::uint64_t kChunkPadding = 8;
// Block numbers are held in 32 bits, the all-ones value meaning "no block".
constexpr std::uint64_t kMaxBlockCount = 0xFFFFFFFEull;

// Writes all of [p, p + n) in pieces that fwrite takes on every platform.
bool WriteAll(FILE* file, const std::uint8_t* p, std::uint64_t n)
{
    while (n > 0) {
        const std::size_t nPiece = static_cast<std::size_t>(std::min<std::uint64_t>(n, 1u << 30));
        if (std::fwrite(p, 1, nPiece, file) != nPiece) {
            return false;
        }
        p += nPiece;
        n -= nPiece;
    }
    return true;
}

bool ReadAll(FILE* file, std::uint8_t* p, std::uint64_t n)
{
    while (n > 0) {
        const std::size_t nPiece = static_cast<std::size_t>(std::min<std::uint64_t>(n, 1u << 30));
        if (std::fread(p, 1, nPiece, file) != nPiece) {
            return false;
        }
        p += nPiece;
        n -= nPiece;
    }
    return true;
}

std::uint64_t CountBlocks(std::uint64_t nElements, std::uint32_t nBlockLength)
{
    return nElements / nBlockLength + (nElements % nBlockLength != 0 ? 1 : 0);
}

}  // namespace

platform::CriticalSection& GetPackedBufferDiskLock()
{
    static platform::CriticalSection lock(4000);
    return lock;
}

#define LZW_BUFFER_TEMPLATE                                                                              \
    template <typename TElement, std::uint32_t nBlockLength, int nReserved1, std::uint32_t nSlots, int nLocking, \
              int nReserved2>
#define LZW_BUFFER CRandomAccessLZWBuffer<TElement, nBlockLength, nReserved1, nSlots, nLocking, nReserved2>

LZW_BUFFER_TEMPLATE
void LZW_BUFFER::CFree::operator()(std::uint8_t* p) const
{
    std::free(p);
}

LZW_BUFFER_TEMPLATE
LZW_BUFFER::CRandomAccessLZWBuffer(bool bPlainDictionary)
    requires(nSlots > 1)
    : m_book(TCodeBook::Get(bPlainDictionary)), m_bPlainDictionary(bPlainDictionary)
{
    if constexpr (nLocking != 0) {
        m_pSlotLock = std::make_unique<platform::CriticalSection>(4000);
        m_pOperationsLock = std::make_unique<platform::CriticalSection>(6000);
    }
}

LZW_BUFFER_TEMPLATE
LZW_BUFFER::CRandomAccessLZWBuffer()
    requires(nSlots == 1)
    : m_book(TCodeBook::Get(true)), m_bPlainDictionary(true)
{
    if constexpr (nLocking != 0) {
        m_pSlotLock = std::make_unique<platform::CriticalSection>(4000);
        m_pOperationsLock = std::make_unique<platform::CriticalSection>(6000);
    }
}

LZW_BUFFER_TEMPLATE
LZW_BUFFER::~CRandomAccessLZWBuffer()
{
    Clear();
}

LZW_BUFFER_TEMPLATE
void LZW_BUFFER::Clear()
{
    DropCache();
    m_pImage.reset();
    if (m_pDataFile != nullptr) {
        std::fclose(m_pDataFile);
        m_pDataFile = nullptr;
    }
    for (std::uint32_t s = 0; s < nSlots; ++s) {
        m_pSlots[s].m_pReadBuffer.reset();
    }
    m_nElementCount = 0;
    m_nPackedSize = 0;
    m_nBlockCount = 0;
}

LZW_BUFFER_TEMPLATE
void LZW_BUFFER::DropCache()
{
    for (std::uint32_t s = 0; s < nSlots; ++s) {
        m_pSlots[s].m_nCachedBlock = kFree;
    }
}

LZW_BUFFER_TEMPLATE
std::uint64_t LZW_BUFFER::GetBlockOffset(std::uint64_t nBlock) const
{
    return GetU64(m_pImage.get() + kHeaderSize + 8 * nBlock);
}

LZW_BUFFER_TEMPLATE
std::uint32_t LZW_BUFFER::GetBlockElementCount(std::uint64_t nBlock) const
{
    if (nBlock + 1 < m_nBlockCount) {
        return nBlockLength;
    }
    const std::uint64_t nRest = m_nElementCount - nBlock * nBlockLength;
    return static_cast<std::uint32_t>(nRest);
}

// The offsets must start behind the table, never decrease and stay within the data end,
// so that every block lies inside the image (or the file).
LZW_BUFFER_TEMPLATE
bool LZW_BUFFER::CheckOffsetTable() const
{
    std::uint64_t nPrevious = kHeaderSize + 8 * m_nBlockCount;
    for (std::uint64_t b = 0; b < m_nBlockCount; ++b) {
        const std::uint64_t nOffset = GetBlockOffset(b);
        if (nOffset < nPrevious || nOffset > m_nPackedSize) {
            return false;
        }
        nPrevious = nOffset;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Reading elements

LZW_BUFFER_TEMPLATE
typename LZW_BUFFER::TSlot& LZW_BUFFER::AcquireSlot(std::uint32_t nBlock, bool& bFresh)
{
    // The free slot that holds this block, else the free slot used longest ago.
    auto scan = [&]() -> TSlot* {
        TSlot* pBest = nullptr;
        for (std::uint32_t s = 0; s < nSlots; ++s) {
            TSlot& slot = m_pSlots[s];
            if (slot.m_nOwner.load(std::memory_order_acquire) != kFree) {
                continue;
            }
            if (slot.m_nCachedBlock == nBlock) {
                return &slot;
            }
            if (pBest == nullptr || slot.m_nLastUse < pBest->m_nLastUse) {
                pBest = &slot;
            }
        }
        return pBest;
    };
    auto take = [&](TSlot& slot) -> TSlot& {
        slot.m_nOwner.store(nBlock, std::memory_order_relaxed);
        bFresh = slot.m_nCachedBlock != nBlock;
        slot.m_nCachedBlock = nBlock;
        slot.m_nLastUse = ++m_nUseClock;
        return slot;
    };
    if constexpr (nLocking != 0) {
        platform::CCriticalSectionScope lock(*m_pSlotLock);
        for (;;) {
            if (TSlot* pSlot = scan()) {
                return take(*pSlot);
            }
            // All slots are decoding: wait, still holding the lock, until one is given back.
            std::this_thread::yield();
        }
    } else {
        TSlot* pSlot = scan();
        if (pSlot == nullptr) {
            throw ChessException("CRandomAccessLZWBuffer without locks used by several threads.");
        }
        return take(*pSlot);
    }
}

LZW_BUFFER_TEMPLATE
void LZW_BUFFER::DecodeInSlot(TSlot& slot, bool bFresh, std::uint32_t nBlock, std::uint32_t nWanted)
{
    const std::uint64_t nOffset = GetBlockOffset(nBlock);
    const std::uint64_t nEnd = nBlock + 1 < m_nBlockCount ? GetBlockOffset(nBlock + 1) : m_nPackedSize;
    const std::uint64_t nLength = nEnd - nOffset;  // the table was checked: nEnd >= nOffset
    const std::uint32_t nBlockElements = GetBlockElementCount(nBlock);
    const std::uint8_t* pSource = nullptr;
    std::uint64_t nSourceBytes = 0;
    if (m_pDataFile != nullptr) {
        if (bFresh) {
            // The whole code stream; bytes beyond the longest possible stream cannot be part of it.
            slot.m_nReadLength = std::min<std::uint64_t>(nLength, kMaxBlockBytes);
            platform::CCriticalSectionScope lock(GetPackedBufferDiskLock());
            if (!platform::SeekFile(m_pDataFile, nOffset) ||
                std::fread(slot.m_pReadBuffer.get(), 1, static_cast<std::size_t>(slot.m_nReadLength),
                           m_pDataFile) != slot.m_nReadLength) {
                throw ChessException("Cannot read a block of the packed data file.");
            }
        }
        pSource = slot.m_pReadBuffer.get();
        nSourceBytes = slot.m_nReadLength;
    } else {
        pSource = m_pImage.get() + nOffset;
        nSourceBytes = nLength;
    }
    if (bFresh) {
        StartLZWBlockDecoding(m_book, slot.m_state);
    }
    if (slot.m_state.m_nProduced < nWanted) {
        ContinueLZWBlockDecoding(m_book, slot.m_work, slot.m_state, pSource, nSourceBytes, slot.m_pBlock.get(),
                                 nBlockElements, nWanted);
    }
}

LZW_BUFFER_TEMPLATE
std::uint32_t LZW_BUFFER::Get(std::uint64_t nIndex)
{
    if (nIndex >= m_nElementCount) {
        throw ChessException("Index beyond the elements of CRandomAccessLZWBuffer.");
    }
    const auto nBlock = static_cast<std::uint32_t>(nIndex / nBlockLength);
    const auto nPosition = static_cast<std::uint32_t>(nIndex % nBlockLength);
    bool bFresh = false;
    TSlot& slot = AcquireSlot(nBlock, bFresh);
    std::uint32_t nValue = 0;
    try {
        DecodeInSlot(slot, bFresh, nBlock, nPosition + 1);
        nValue = slot.m_pBlock[nPosition];
    } catch (...) {
        slot.m_nCachedBlock = kFree;
        ReleaseSlot(slot);
        throw;
    }
    ReleaseSlot(slot);
    return nValue;
}

LZW_BUFFER_TEMPLATE
bool LZW_BUFFER::Update(std::uint64_t, std::uint16_t)
{
    throw ChessException("Call to Update for non-update'able instance of CRandomAccessLZWBuffer.");
}

LZW_BUFFER_TEMPLATE
std::pair<std::unique_ptr<std::uint8_t[]>, std::uint64_t> LZW_BUFFER::UnpackAll()
{
    std::unique_ptr<platform::CCriticalSectionScope> lock;
    if constexpr (nLocking != 0) {
        lock = std::make_unique<platform::CCriticalSectionScope>(*m_pOperationsLock);
    }
    if (!m_pImage || m_nElementCount > std::numeric_limits<std::size_t>::max() / sizeof(TElement)) {
        return {nullptr, 0};
    }
    const std::uint64_t nBytes = m_nElementCount * sizeof(TElement);
    std::unique_ptr<std::uint8_t[]> pResult(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(nBytes)]);
    if (!pResult) {
        return {nullptr, 0};
    }
    for (std::uint64_t b = 0; b < m_nBlockCount; ++b) {
        const auto nBlock = static_cast<std::uint32_t>(b);
        const std::uint32_t nCount = GetBlockElementCount(b);
        bool bFresh = false;
        TSlot& slot = AcquireSlot(nBlock, bFresh);
        try {
            DecodeInSlot(slot, bFresh, nBlock, nCount);
        } catch (...) {
            slot.m_nCachedBlock = kFree;
            ReleaseSlot(slot);
            throw;
        }
        std::memcpy(pResult.get() + b * nBlockLength * sizeof(TElement), slot.m_pBlock.get(),
                    nCount * sizeof(TElement));
        ReleaseSlot(slot);
    }
    return {std::move(pResult), nBytes};
}

LZW_BUFFER_TEMPLATE
std::uint32_t LZW_BUFFER::FindMaxValueIndexes(std::set<std::uint64_t>& indexes, std::uint32_t nLimit)
{
    std::unique_ptr<platform::CCriticalSectionScope> lock;
    if constexpr (nLocking != 0) {
        lock = std::make_unique<platform::CCriticalSectionScope>(*m_pOperationsLock);
    }
    constexpr std::uint32_t kAllOnes = static_cast<TElement>(~TElement{0});
    indexes.clear();
    std::uint32_t nMax = 0;
    for (std::uint64_t b = 0; b < m_nBlockCount; ++b) {
        const auto nBlock = static_cast<std::uint32_t>(b);
        const std::uint32_t nCount = GetBlockElementCount(b);
        bool bFresh = false;
        TSlot& slot = AcquireSlot(nBlock, bFresh);
        try {
            DecodeInSlot(slot, bFresh, nBlock, nCount);
            const TElement* pBlock = slot.m_pBlock.get();
            for (std::uint32_t i = (b == 0 ? 1 : 0); i < nCount; ++i) {
                const std::uint32_t v = pBlock[i];
                if (v == kAllOnes || v < nMax) {
                    continue;
                }
                if (v > nMax) {
                    indexes.clear();
                    nMax = v;
                }
                if (indexes.size() < nLimit) {
                    indexes.insert(b * nBlockLength + i);
                }
            }
        } catch (...) {
            slot.m_nCachedBlock = kFree;
            ReleaseSlot(slot);
            throw;
        }
        ReleaseSlot(slot);
    }
    return nMax;
}

// ---------------------------------------------------------------------------------------
// Packing

LZW_BUFFER_TEMPLATE
bool LZW_BUFFER::Pack(std::uint64_t nCount, const void* pElements, bool bShrink)
{
    Clear();
    const std::uint64_t nBlocks = CountBlocks(nCount, nBlockLength);
    if (nBlocks > kMaxBlockCount) {
        return false;
    }
    // Room for the blocks: B + 8 bytes per block on average. Behind the room, zero bytes
    // that no block may take: the padding a chunk of WritePackedFileInChunks ends with lies
    // inside the image even when the blocks fill their room.
    const std::uint64_t nRoom = kHeaderSize + nBlocks * (nBlockLength + 8) + (nBlocks + 4) * 8;
    const std::uint64_t nAllocation = nRoom + kChunkPadding;
    if (nAllocation > std::numeric_limits<std::size_t>::max()) {
        return false;
    }
    std::unique_ptr<std::uint8_t, CFree> pImage(
        static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(nAllocation), 1)));
    if (!pImage) {
        return false;
    }
    std::unique_ptr<TLZWCompressorWork> pWork(new (std::nothrow) TLZWCompressorWork);
    if (!pWork) {
        return false;
    }
    std::uint8_t* pImageBytes = pImage.get();
    const auto* pSource = static_cast<const TElement*>(pElements);
    std::uint64_t nDataEnd = kHeaderSize + 8 * nBlocks;
    for (std::uint64_t b = 0; b < nBlocks; ++b) {
        const std::uint64_t nFirst = b * nBlockLength;
        const auto nLength = static_cast<std::uint32_t>(std::min<std::uint64_t>(nBlockLength, nCount - nFirst));
        PutU64(pImageBytes + kHeaderSize + 8 * b, nDataEnd);
        const std::uint64_t nBytes = CompressLZWBlock(m_book, *pWork, pImageBytes + nDataEnd, nRoom - nDataEnd,
                                                      pSource + nFirst, nLength);
        if (nBytes == 0) {
            return false;
        }
        nDataEnd += nBytes;
    }
    PutU64(pImageBytes, nDataEnd);
    PutU64(pImageBytes + 8, nCount);
    PutU32(pImageBytes + 16, nBlockLength);
    if (bShrink && nDataEnd < nAllocation) {
        if (auto* pSmaller = static_cast<std::uint8_t*>(std::realloc(pImage.get(), static_cast<std::size_t>(nDataEnd)))) {
            pImage.release();
            pImage.reset(pSmaller);
        }
    }
    m_pImage = std::move(pImage);
    m_nElementCount = nCount;
    m_nPackedSize = nDataEnd;
    m_nBlockCount = nBlocks;
    return true;
}

LZW_BUFFER_TEMPLATE
bool LZW_BUFFER::WritePackedFileFromFile(const std::wstring& path, FILE* pSource, std::uint64_t nCount,
                                         std::uint16_t nFlags)
{
    return WritePackedFileInChunks(path, pSource, nCount, nFlags, kChunkElements);
}

// Each chunk is packed by itself; its blocks, followed by 8 padding bytes, are appended to
// the file, and the offset table is rewritten at the end with the blocks' file offsets.
LZW_BUFFER_TEMPLATE
bool LZW_BUFFER::WritePackedFileInChunks(const std::wstring& path, FILE* pSource, std::uint64_t nCount,
                                         std::uint16_t nFlags, std::uint64_t nChunkElements)
{
    // Flag bit 2 names 2-byte elements; this writer codes one element size only.
    const std::uint32_t nElementSize = (nFlags & 4) != 0 ? 2 : 1;
    if (nElementSize != sizeof(TElement) || pSource == nullptr || nChunkElements == 0 ||
        nChunkElements % nBlockLength != 0) {
        return false;
    }
    const std::uint64_t nBlocks = CountBlocks(nCount, nBlockLength);
    if (nBlocks > kMaxBlockCount) {
        return false;
    }
    const std::uint64_t nStagingElements = std::min(nCount, nChunkElements);
    std::unique_ptr<TElement[]> pStaging(new (std::nothrow) TElement[static_cast<std::size_t>(std::max<std::uint64_t>(nStagingElements, 1))]);
    if (!pStaging) {
        return false;
    }
    std::vector<std::uint64_t> offsets;
    try {
        offsets.resize(static_cast<std::size_t>(nBlocks));
    } catch (const std::bad_alloc&) {
        return false;
    }
    FILE* pOut = platform::OpenFile(path, "wb");
    if (pOut == nullptr) {
        return false;
    }
    const std::uint64_t nTableEnd = kHeaderSize + 8 * nBlocks;
    bool bOk = true;
    {
        // Placeholder header and table, rewritten at the end.
        const std::vector<std::uint8_t> zeros(64 * 1024, 0);
        for (std::uint64_t nLeft = nTableEnd; bOk && nLeft > 0;) {
            const std::uint64_t nPiece = std::min<std::uint64_t>(nLeft, zeros.size());
            bOk = WriteAll(pOut, zeros.data(), nPiece);
            nLeft -= nPiece;
        }
    }
    std::uint64_t nAppended = 0;
    std::uint64_t nDone = 0;
    while (bOk && nDone < nCount) {
        const std::uint64_t m = std::min(nCount - nDone, nChunkElements);
        bOk = ReadAll(pSource, reinterpret_cast<std::uint8_t*>(pStaging.get()), m * sizeof(TElement)) &&
              Pack(m, pStaging.get(), false);
        if (!bOk) {
            break;
        }
        // The chunk's blocks followed by the padding (the image is zero behind its data end).
        const std::uint64_t nChunkTableEnd = kHeaderSize + 8 * m_nBlockCount;
        const std::uint64_t nChunkBytes = m_nPackedSize + kChunkPadding - nChunkTableEnd;
        const std::uint64_t nFirstBlock = nDone / nBlockLength;
        for (std::uint64_t b = 0; b < m_nBlockCount; ++b) {
            offsets[static_cast<std::size_t>(nFirstBlock + b)] = GetBlockOffset(b) - nChunkTableEnd + nTableEnd + nAppended;
        }
        bOk = WriteAll(pOut, m_pImage.get() + nChunkTableEnd, nChunkBytes);
        nAppended += nChunkBytes;
        nDone += m;
    }
    bOk = (std::fclose(pOut) == 0) && bOk;
    if (!bOk) {
        return false;
    }
    pOut = platform::OpenFile(path, "r+b");
    if (pOut == nullptr) {
        return false;
    }
    std::uint8_t header[kHeaderSize] = {};
    PutU64(header, (nTableEnd + nAppended) | (m_bPlainDictionary ? kPlainDictionaryBit : 0));
    PutU64(header + 8, nCount);
    PutU32(header + 16, nBlockLength);
    PutU32(header + 20, 0);
    PutU16(header + 24, nFlags);
    bOk = WriteAll(pOut, header, kHeaderSize);
    std::vector<std::uint8_t> table(64 * 1024);
    for (std::uint64_t b = 0; bOk && b < nBlocks;) {
        std::size_t nBytes = 0;
        for (; b < nBlocks && nBytes < table.size(); ++b, nBytes += 8) {
            PutU64(table.data() + nBytes, offsets[static_cast<std::size_t>(b)]);
        }
        bOk = WriteAll(pOut, table.data(), nBytes);
    }
    bOk = (std::fclose(pOut) == 0) && bOk;
    return bOk;
}

// ---------------------------------------------------------------------------------------
// Files

LZW_BUFFER_TEMPLATE
bool LZW_BUFFER::Load(const std::wstring& path, bool bDiskAccess)
{
    DropCache();
    FILE* pFile = platform::OpenFile(path, "rb");
    if (pFile == nullptr) {
        return false;
    }
    Clear();
    auto fail = [&]() {
        std::fclose(pFile);
        Clear();
        return false;
    };
    std::uint8_t header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, pFile) != kHeaderSize) {
        return fail();
    }
    const std::optional<std::uint64_t> nFileSize = platform::GetOpenFileSize(pFile);
    const std::uint64_t nDataEnd = GetU64(header) & ~kPlainDictionaryBit;
    const std::uint64_t nCount = GetU64(header + 8);
    if (GetU32(header + 16) != nBlockLength || !nFileSize) {
        return fail();
    }
    const std::uint64_t nBlocks = CountBlocks(nCount, nBlockLength);
    if (nBlocks > kMaxBlockCount) {
        return fail();
    }
    const std::uint64_t nTableEnd = kHeaderSize + 8 * nBlocks;
    if (nDataEnd < nTableEnd || nDataEnd > *nFileSize || nDataEnd > std::numeric_limits<std::size_t>::max()) {
        return fail();
    }
    std::uint8_t* pImage = nullptr;
    if (!bDiskAccess) {
        pImage = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(nDataEnd)));
    }
    if (pImage == nullptr) {
        bDiskAccess = true;
        pImage = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(nTableEnd)));
        if (pImage == nullptr) {
            return fail();
        }
    }
    m_pImage.reset(pImage);
    std::memcpy(pImage, header, kHeaderSize);
    PutU64(pImage, nDataEnd);
    if (!ReadAll(pFile, pImage + kHeaderSize, (bDiskAccess ? nTableEnd : nDataEnd) - kHeaderSize)) {
        return fail();
    }
    m_nElementCount = nCount;
    m_nPackedSize = nDataEnd;
    m_nBlockCount = nBlocks;
    if (!CheckOffsetTable()) {
        return fail();
    }
    if (bDiskAccess) {
        for (std::uint32_t s = 0; s < nSlots; ++s) {
            m_pSlots[s].m_pReadBuffer.reset(new (std::nothrow) std::uint8_t[kMaxBlockBytes]);
            if (!m_pSlots[s].m_pReadBuffer) {
                return fail();
            }
        }
        m_pDataFile = pFile;
    } else {
        std::fclose(pFile);
    }
    return true;
}

LZW_BUFFER_TEMPLATE
bool LZW_BUFFER::Save(const std::wstring& path, bool bPrepareForSave, std::uint16_t nFlags)
{
    // In disk-access mode the image holds only the header and the table.
    if (!m_pImage || m_pDataFile != nullptr) {
        return false;
    }
    if (bPrepareForSave) {
        PrepareForSave();
    }
    std::uint8_t* pImage = m_pImage.get();
    PutU16(pImage + 24, nFlags);
    PutU16(pImage + 26, 0);
    PutU32(pImage + 28, 0);
    FILE* pFile = platform::OpenFile(path, "wb");
    if (pFile == nullptr) {
        return false;
    }
    std::uint8_t first[8];
    PutU64(first, m_nPackedSize | (m_bPlainDictionary ? kPlainDictionaryBit : 0));
    bool bOk = WriteAll(pFile, first, 8) && WriteAll(pFile, pImage + 8, m_nPackedSize - 8);
    bOk = (std::fclose(pFile) == 0) && bOk;
    return bOk;
}

LZW_BUFFER_TEMPLATE
std::uint64_t LZW_BUFFER::GetPackedSize()
{
    return m_pImage ? m_nPackedSize + 8 : 8;
}

LZW_BUFFER_TEMPLATE
std::uint64_t LZW_BUFFER::GetSize()
{
    if (m_pDataFile != nullptr) {
        return 40 + 8 * m_nBlockCount;
    }
    return GetPackedSize();
}

LZW_BUFFER_TEMPLATE
void LZW_BUFFER::SetHeaderField(std::uint32_t nValue)
{
    if (!m_pImage) {
        throw ChessException("No packed image in CRandomAccessLZWBuffer.");
    }
    PutU32(m_pImage.get() + 20, nValue);
}

LZW_BUFFER_TEMPLATE
std::uint32_t LZW_BUFFER::GetHeaderField()
{
    if (!m_pImage) {
        throw ChessException("No packed image in CRandomAccessLZWBuffer.");
    }
    return GetU32(m_pImage.get() + 20);
}

#undef LZW_BUFFER
#undef LZW_BUFFER_TEMPLATE

template class CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned short int, 8192, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 8, 1, 0>;
template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>;
template class CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 1, 0, 0>;

}  // namespace RandomAccessLZWBuffer
