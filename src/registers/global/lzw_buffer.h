// Compressed arrays read element by element: the random-access LZW buffers.
//
// The array is cut into blocks of a fixed number of elements; each block is LZW-coded by
// itself (registers/global/lzw_coder.h) and a table of block offsets lets a reader decode
// only the block that holds an element. The image in memory is the file format:
//
//   offset 0   u64  data end (size of the image); top bit set in files whose blocks were
//                   coded with the plain initial dictionary (kept clear in memory)
//          8   u64  element count
//         16   u32  block length in elements (8,192 or 16,384)
//         20   u32  owner word (SetHeaderField / GetHeaderField)
//         24   u16  flags of the owner (given to Save / WritePackedFileFromFile)
//         26   u16  0,  28 u32 0
//         32   u64  per block, the offset of its code stream from the start of the image
//        ...        the code streams, in block order
//
// All integers are little-endian. A block runs from its offset to the next block's offset
// (the last one to the data end). Nothing read from a file is trusted: offsets, lengths
// and code streams are checked, and a corrupt block gives an exception, never an access
// outside the image.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "platform/sync.h"
#include "registers/global/lzw_coder.h"

namespace RandomAccessLZWBuffer {

// The owner's view of a packed buffer, whatever its element type and block length.
class CRandomAccessPackedBufferBase {
public:
    virtual ~CRandomAccessPackedBufferBase() = default;

    // Reads a packed file, whole into memory or (bDiskAccess, or when memory is short) only
    // its header and offset table, keeping the file open. False when the file cannot be
    // read, is not a packed file of this block length or is inconsistent.
    virtual bool Load(const std::wstring& path, bool bDiskAccess) = 0;
    // Writes the packed image (PrepareForSave first when asked); true when all was written.
    virtual bool Save(const std::wstring& path, bool bPrepareForSave, std::uint16_t nFlags) = 0;
    // The element at nIndex, widened. Throws ChessException for an index beyond the
    // elements or a failed read, CCorruptLZWBlock (a ChessException) for a damaged block.
    virtual std::uint32_t Get(std::uint64_t nIndex) = 0;
    // Packed buffers cannot be changed: always throws.
    virtual bool Update(std::uint64_t nIndex, std::uint16_t nValue) = 0;
    // All elements in new memory and its size in bytes; (null, 0) when memory is short.
    virtual std::pair<std::unique_ptr<std::uint8_t[]>, std::uint64_t> UnpackAll() = 0;
    // The largest element value other than the all-ones value, ignoring element 0, and in
    // indexes (cleared first) the first nLimit indexes that hold it.
    virtual std::uint32_t FindMaxValueIndexes(std::set<std::uint64_t>& indexes, std::uint32_t nLimit) = 0;
    // Compresses nCount elements into a new image (shrunk to its used size when asked).
    // False when memory is short or the blocks do not fit (see the implementation).
    virtual bool Pack(std::uint64_t nCount, const void* pElements, bool bShrink) = 0;
    // The data end plus 8, or 8 without an image.
    virtual std::uint64_t GetPackedSize() = 0;
    // Memory kept for the data: header and table only in disk-access mode.
    virtual std::uint64_t GetSize() = 0;
    virtual std::uint32_t PrepareForSave() = 0;
    // Forgets the decoded blocks kept in the slots; only while no other thread reads.
    virtual void DropCache() = 0;
    virtual void SetHeaderField(std::uint32_t nValue) = 0;
    virtual std::uint32_t GetHeaderField() = 0;
    virtual std::uint32_t GetBlockSize() = 0;
    virtual bool IsDiskAccessMode() = 0;
    // Compresses nCount elements read from pSource (open for binary reading at the first
    // element) into a packed file at path; true when it was written completely.
    virtual bool WritePackedFileFromFile(const std::wstring& path, FILE* pSource, std::uint64_t nCount,
                                         std::uint16_t nFlags) = 0;
    // 1 or 2 (bytes).
    virtual std::uint32_t GetElementSize() = 0;
    // Number of elements of the image (as its header gives it once loaded).
    virtual std::uint64_t GetElementCount() const = 0;
};

// Process-wide lock around the seek and read of a block of every packed buffer in
// disk-access mode.
platform::CriticalSection& GetPackedBufferDiskLock();

// TElement: unsigned char or unsigned short int. nBlockLength: 8,192 or 16,384. nSlots:
// how many blocks can be decoded at once (each slot keeps its last block decoded as far as
// it was asked). nLocking: 1 when several threads read the buffer (slot lock and operations
// lock), 0 for one thread. The two remaining parameters are 0 in every instance.
template <typename TElement, std::uint32_t nBlockLength, int nReserved1, std::uint32_t nSlots, int nLocking,
          int nReserved2>
class CRandomAccessLZWBuffer final : public CRandomAccessPackedBufferBase {
    static_assert(std::is_same_v<TElement, unsigned char> || std::is_same_v<TElement, unsigned short int>);
    static_assert(nBlockLength == 8192 || nBlockLength == 16384);
    static_assert(nReserved1 == 0 && nReserved2 == 0);
    static_assert(nSlots >= 1 && (nLocking == 1 || nSlots == 1));

public:
    static constexpr std::uint32_t kEntryLimit = GetLZWEntryLimit(nBlockLength);
    using TCodeBook = TLZWCodeBook<TElement, kEntryLimit>;

    // Eight-slot readers: the dictionary the file's blocks were coded with.
    explicit CRandomAccessLZWBuffer(bool bPlainDictionary)
        requires(nSlots > 1);
    // Single-slot writers always use the plain dictionary.
    CRandomAccessLZWBuffer()
        requires(nSlots == 1);
    ~CRandomAccessLZWBuffer() override;
    CRandomAccessLZWBuffer(const CRandomAccessLZWBuffer&) = delete;
    CRandomAccessLZWBuffer& operator=(const CRandomAccessLZWBuffer&) = delete;

    bool Load(const std::wstring& path, bool bDiskAccess) override;
    bool Save(const std::wstring& path, bool bPrepareForSave, std::uint16_t nFlags) override;
    std::uint32_t Get(std::uint64_t nIndex) override;
    bool Update(std::uint64_t nIndex, std::uint16_t nValue) override;
    std::pair<std::unique_ptr<std::uint8_t[]>, std::uint64_t> UnpackAll() override;
    std::uint32_t FindMaxValueIndexes(std::set<std::uint64_t>& indexes, std::uint32_t nLimit) override;
    bool Pack(std::uint64_t nCount, const void* pElements, bool bShrink) override;
    std::uint64_t GetPackedSize() override;
    std::uint64_t GetSize() override;
    std::uint32_t PrepareForSave() override { return 0; }
    void DropCache() override;
    void SetHeaderField(std::uint32_t nValue) override;
    std::uint32_t GetHeaderField() override;
    std::uint32_t GetBlockSize() override { return nBlockLength; }
    bool IsDiskAccessMode() override { return m_pDataFile != nullptr; }
    bool WritePackedFileFromFile(const std::wstring& path, FILE* pSource, std::uint64_t nCount,
                                 std::uint16_t nFlags) override;
    std::uint32_t GetElementSize() override { return sizeof(TElement); }

    // WritePackedFileFromFile with chunks of nChunkElements (a multiple of the block length).
    bool WritePackedFileInChunks(const std::wstring& path, FILE* pSource, std::uint64_t nCount,
                                 std::uint16_t nFlags, std::uint64_t nChunkElements);

    std::uint64_t GetElementCount() const override { return m_nElementCount; }
    std::uint64_t GetBlockCount() const { return m_nBlockCount; }
    // Offset of a block's code stream in the image (block < GetBlockCount()).
    std::uint64_t GetBlockOffset(std::uint64_t nBlock) const;

    // Most bytes a block's code stream can need: every element its own code of the widest
    // width, plus the 8 padding bytes a chunk of WritePackedFileFromFile ends with.
    static constexpr std::uint32_t kMaxBlockBytes = (nBlockLength * (kEntryLimit == 2048 ? 12u : 13u) + 7) / 8 + 8;

private:
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;

    struct TSlot {
        std::atomic<std::uint32_t> m_nOwner{kFree};  // block being read in the slot, kFree when free
        std::uint32_t m_nCachedBlock = kFree;         // block whose decoding the slot holds
        std::uint64_t m_nLastUse = 0;
        TLZWDecoderState m_state;
        std::unique_ptr<TElement[]> m_pBlock = std::make_unique<TElement[]>(nBlockLength);
        TLZWDecoderWork<kEntryLimit> m_work;
        std::unique_ptr<std::uint8_t[]> m_pReadBuffer;  // disk-access mode
        std::uint64_t m_nReadLength = 0;
    };

    struct CFree {
        void operator()(std::uint8_t* p) const;
    };

    void Clear();
    TSlot& AcquireSlot(std::uint32_t nBlock, bool& bFresh);
    void ReleaseSlot(TSlot& slot) { slot.m_nOwner.store(kFree, std::memory_order_release); }
    // Decodes block nBlock in the slot until at least nWanted elements are there.
    void DecodeInSlot(TSlot& slot, bool bFresh, std::uint32_t nBlock, std::uint32_t nWanted);
    std::uint32_t GetBlockElementCount(std::uint64_t nBlock) const;
    bool CheckOffsetTable() const;

    const TCodeBook& m_book;
    const bool m_bPlainDictionary;
    std::unique_ptr<std::uint8_t, CFree> m_pImage;
    std::uint64_t m_nElementCount = 0;
    std::uint64_t m_nPackedSize = 0;
    std::uint64_t m_nBlockCount = 0;
    FILE* m_pDataFile = nullptr;
    std::unique_ptr<TSlot[]> m_pSlots = std::make_unique<TSlot[]>(nSlots);
    std::uint64_t m_nUseClock = 0;  // under the slot lock
    std::unique_ptr<platform::CriticalSection> m_pSlotLock;
    std::unique_ptr<platform::CriticalSection> m_pOperationsLock;
};

// The eight-slot readers the register opens packed files with.
using CLZWBuffer8x8192 = CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>;
using CLZWBuffer8x16384 = CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>;
using CLZWBuffer16x8192 = CRandomAccessLZWBuffer<unsigned short int, 8192, 0, 8, 1, 0>;
using CLZWBuffer16x16384 = CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 8, 1, 0>;
// The single-slot writers of packed files.
using CLZWWriter8 = CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>;
using CLZWWriter16 = CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 1, 0, 0>;

extern template class CRandomAccessLZWBuffer<unsigned char, 8192, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned short int, 8192, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 8, 1, 0>;
extern template class CRandomAccessLZWBuffer<unsigned char, 16384, 0, 1, 0, 0>;
extern template class CRandomAccessLZWBuffer<unsigned short int, 16384, 0, 1, 0, 0>;

}  // namespace RandomAccessLZWBuffer
