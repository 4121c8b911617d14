// LZW block coder of the compressed random-access buffers.
//
// Every block of a packed buffer is one LZW code stream that starts again from the
// buffer's initial dictionary, so that any block can be decoded alone. Codes are packed
// least significant bit first into little-endian bytes; the code width is the width of
// the dictionary at the moment the code is written (growth rule: after an entry is added
// and the count equals the threshold, the width grows by one and the threshold becomes
// 1 << width). Entries are added as classic LZW adds them, while the dictionary has room
// (entry limit 2,048 or 4,096; pool of 32,767 or 65,535 units counted with a header per
// entry; byte strings of at most 255 elements). These rules define the stored streams and
// must not change.
//
// The dictionary in its sorted form (TLZWDictionary, FindLZWDictionaryEntry) defines the
// codes of the initial entries: they are numbered in the order of their strings. The coders
// themselves work on a derived code book: the compressor follows the prefix tree of the
// dictionary through a hash of (prefix code, next element), which finds the same longest
// match as a search of the sorted table; the decoder keeps each added entry as a stretch of
// the block it has already produced.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/chess_exception.h"

namespace RandomAccessLZWBuffer {

// Entry limit of the dictionary of a block length: 2,048 for 8,192, 4,096 for 16,384.
constexpr std::uint32_t GetLZWEntryLimit(std::uint32_t nBlockLength)
{
    return nBlockLength <= 8192 ? 2048u : 4096u;
}

// Thrown by the decoder when a block's code stream cannot have come from the compressor.
// A ChessException of its own type, so that a reader can tell a damaged block from
// other failures.
class CCorruptLZWBlock : public ChessException {
public:
    CCorruptLZWBlock() : ChessException("Corrupt compressed block in packed buffer.") {}
};

// Element order of dictionary strings. Bytes compare as unsigned values. 16-bit values
// compare as signed 16-bit numbers: 65,535 comes below 0 .. 1,023, which numbers the
// entries of the extended 16-bit dictionary, and unlike the sign of a wrapped difference
// this is a strict total order for every mix of values, so the sorted search never misses.
template <typename TElement>
constexpr int CompareLZWElements(TElement a, TElement b)
{
    if constexpr (sizeof(TElement) == 1) {
        return static_cast<int>(a) - static_cast<int>(b);
    } else {
        return static_cast<int>(static_cast<std::int16_t>(a)) - static_cast<int>(static_cast<std::int16_t>(b));
    }
}

// The dictionary in its sorted form. The pool holds the entries one after the other,
// each a header and its string: bytes {length byte, 16-bit code, string}, 16-bit values
// {length, code, string}. The table holds the pool offsets in the order of the strings.
template <typename TElement, std::uint32_t nEntryLimit>
struct TLZWDictionary {
    static_assert(std::is_same_v<TElement, std::uint8_t> || std::is_same_v<TElement, std::uint16_t>);
    static_assert(nEntryLimit == 2048 || nEntryLimit == 4096);

    static constexpr std::uint32_t kHeaderUnits = sizeof(TElement) == 1 ? 3 : 2;
    // An entry is added only while pool size + length + header stays below this.
    static constexpr std::uint32_t kPoolCapacity = nEntryLimit * 16;
    static constexpr std::uint32_t kMaxEntryLength = sizeof(TElement) == 1 ? 255 : 0xFFFFFFFFu;

    std::uint32_t m_nCount = 0;
    std::uint32_t m_nPoolSize = 0;
    std::uint32_t m_nWidth = 0;       // code width in bits
    std::uint32_t m_nThreshold = 1;   // count at which the width grows next
    std::vector<std::uint32_t> m_auTable = std::vector<std::uint32_t>(nEntryLimit);
    std::vector<TElement> m_aPool = std::vector<TElement>(kPoolCapacity);

    std::uint32_t GetLength(std::uint32_t nOffset) const;
    std::uint32_t GetCode(std::uint32_t nOffset) const;
    const TElement* GetString(std::uint32_t nOffset) const { return m_aPool.data() + nOffset + kHeaderUnits; }

    // True when an entry of this length may still be added (count, pool and length limits).
    bool CanAddEntry(std::uint32_t nLength) const
    {
        return m_nCount < nEntryLimit && m_nPoolSize + nLength + kHeaderUnits < kPoolCapacity &&
               nLength <= kMaxEntryLength;
    }
    // Inserts a string at a sorted position with the next code (count); applies the growth rule.
    void InsertEntry(std::uint32_t nPosition, const TElement* pString, std::uint32_t nLength);
};

// Binary search of the sorted table. True with the position of the equal entry, or false
// with the position at which the string belongs.
template <typename TElement, std::uint32_t nEntryLimit>
bool FindLZWDictionaryEntry(const TLZWDictionary<TElement, nEntryLimit>& dictionary, const TElement* pString,
                            std::uint32_t nLength, std::uint32_t& nPosition);

// The initial dictionary of a buffer in the form the coders use. Built once per kind and
// shared: it is never changed afterwards.
template <typename TElement, std::uint32_t nEntryLimit>
struct TLZWCodeBook {
    using TDictionary = TLZWDictionary<TElement, nEntryLimit>;
    static constexpr std::uint32_t kHeaderUnits = TDictionary::kHeaderUnits;
    static constexpr std::uint32_t kPoolCapacity = TDictionary::kPoolCapacity;
    static constexpr std::uint32_t kMaxEntryLength = TDictionary::kMaxEntryLength;
    static constexpr std::uint32_t kValueCount = sizeof(TElement) == 1 ? 256u : 65536u;

    std::uint32_t m_nCount = 0;
    std::uint32_t m_nPoolSize = 0;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nThreshold = 1;
    // Strings of the initial entries by code: m_aStrings[m_auOffset[c] ..] of m_auLength[c].
    std::vector<TElement> m_aStrings;
    std::vector<std::uint32_t> m_auOffset;
    std::vector<std::uint32_t> m_auLength;
    // Code of each single element value, -1 when the dictionary lacks it.
    std::vector<std::int32_t> m_anSingleCode;
    // Initial entries longer than one element as (prefix code, last element, code).
    struct TLongEntry {
        std::uint32_t m_nPrefix;
        TElement m_last;
        std::uint32_t m_nCode;
    };
    std::vector<TLongEntry> m_aLongEntries;

    // The initial dictionary: the plain one (single values 0 .. 255 or 0 .. 1,023) or the
    // extended one (also pairs (v, all-ones) for v = 1 .. 20 and runs of the all-ones value).
    static const TLZWCodeBook& Get(bool bPlain);
    // The sorted form of the initial dictionary (builds a new one on every call).
    static TDictionary BuildInitialDictionary(bool bPlain);
};

// Working area of the compressor: a hash of (prefix code, element) -> code over the
// entries of the block being coded. Reused between blocks through a stamp.
struct TLZWCompressorWork {
    static constexpr std::uint32_t kSlots = 16384;
    struct TSlot {
        std::uint32_t m_nStamp;
        std::uint32_t m_nKey;
        std::uint32_t m_nCode;
    };
    std::vector<TSlot> m_aSlots = std::vector<TSlot>(kSlots, TSlot{0, 0, 0});
    std::uint32_t m_nStamp = 0;
};

// Compresses nCount (1 .. block length) elements into pDest, which has room for nRoom
// bytes. Returns the bytes written (the last partly used byte included), or 0 when the
// codes do not fit into the room or an element value is missing from the dictionary.
template <typename TElement, std::uint32_t nEntryLimit>
std::uint64_t CompressLZWBlock(const TLZWCodeBook<TElement, nEntryLimit>& book, TLZWCompressorWork& work,
                               std::uint8_t* pDest, std::uint64_t nRoom, const TElement* pSource,
                               std::uint32_t nCount);

// State of the decoding of one block, kept so that a later call can continue where an
// earlier one stopped (entries added while decoding refer to the elements produced).
struct TLZWDecoderState {
    std::uint64_t m_nBitPosition = 0;
    std::uint32_t m_nProduced = 0;
    std::uint32_t m_nCount = 0;
    std::uint32_t m_nPoolSize = 0;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nThreshold = 0;
    std::uint32_t m_nPreviousPosition = 0;
    std::uint32_t m_nPreviousLength = 0;  // 0: no previous entry (before the first code)
};

// Working area of the decoder: position and length in the block of every added entry.
template <std::uint32_t nEntryLimit>
struct TLZWDecoderWork {
    std::unique_ptr<std::uint32_t[]> m_anPosition = std::make_unique<std::uint32_t[]>(nEntryLimit);
    std::unique_ptr<std::uint32_t[]> m_anLength = std::make_unique<std::uint32_t[]>(nEntryLimit);
};

// Sets the state to the start of a block.
template <typename TElement, std::uint32_t nEntryLimit>
void StartLZWBlockDecoding(const TLZWCodeBook<TElement, nEntryLimit>& book, TLZWDecoderState& state);

// Decodes from the block's code stream (pSource, nSourceBytes) into pOut (room for
// nBlockElements) until at least nWanted elements are there, continuing the state. Returns
// the elements produced: at least nWanted (capped at nBlockElements). Throws
// CCorruptLZWBlock when the stream ends early, holds an impossible code or would produce
// more than nBlockElements; it never reads or writes outside the given ranges.
template <typename TElement, std::uint32_t nEntryLimit>
std::uint32_t ContinueLZWBlockDecoding(const TLZWCodeBook<TElement, nEntryLimit>& book,
                                       TLZWDecoderWork<nEntryLimit>& work, TLZWDecoderState& state,
                                       const std::uint8_t* pSource, std::uint64_t nSourceBytes, TElement* pOut,
                                       std::uint32_t nBlockElements, std::uint32_t nWanted);

// Decodes a block from its start: StartLZWBlockDecoding and ContinueLZWBlockDecoding.
template <typename TElement, std::uint32_t nEntryLimit>
std::uint32_t DecompressLZWBlock(const TLZWCodeBook<TElement, nEntryLimit>& book,
                                 TLZWDecoderWork<nEntryLimit>& work, std::uint32_t nWanted,
                                 const std::uint8_t* pSource, std::uint64_t nSourceBytes, TElement* pOut,
                                 std::uint32_t nBlockElements);

}  // namespace RandomAccessLZWBuffer
