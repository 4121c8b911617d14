#include "registers/global/lzw_coder.h"

#include <algorithm>
#include <cstring>

#include "core/chess_exception.h"

namespace RandomAccessLZWBuffer {

namespace {

template <typename TElement>
int CompareLZWStrings(const TElement* a, std::uint32_t nLengthA, const TElement* b, std::uint32_t nLengthB)
{
    const std::uint32_t nCommon = std::min(nLengthA, nLengthB);
    for (std::uint32_t i = 0; i < nCommon; ++i) {
        const int d = CompareLZWElements<TElement>(a[i], b[i]);
        if (d != 0) {
            return d;
        }
    }
    return nLengthA < nLengthB ? -1 : (nLengthA > nLengthB ? 1 : 0);
}

// Growth rule of the code width, applied after every added entry.
inline void GrowLZWWidth(std::uint32_t nCount, std::uint32_t& nWidth, std::uint32_t& nThreshold)
{
    if (nCount == nThreshold) {
        ++nWidth;
        nThreshold = 1u << nWidth;
    }
}

inline std::uint32_t HashLZWKey(std::uint32_t nKey)
{
    return (nKey * 2654435761u) >> (32 - 14);
}
static_assert(TLZWCompressorWork::kSlots == 1u << 14);

inline std::uint32_t MakeLZWKey(std::uint32_t nPrefix, std::uint32_t nElement)
{
    return (nPrefix << 16) | nElement;
}

void InsertLZWChild(TLZWCompressorWork& work, std::uint32_t nKey, std::uint32_t nCode)
{
    std::uint32_t h = HashLZWKey(nKey);
    while (work.m_aSlots[h].m_nStamp == work.m_nStamp) {
        h = (h + 1) & (TLZWCompressorWork::kSlots - 1);
    }
    work.m_aSlots[h] = {work.m_nStamp, nKey, nCode};
}

// Code of the entry (prefix, element), or -1.
inline std::int32_t FindLZWChild(const TLZWCompressorWork& work, std::uint32_t nKey)
{
    std::uint32_t h = HashLZWKey(nKey);
    for (;;) {
        const TLZWCompressorWork::TSlot& slot = work.m_aSlots[h];
        if (slot.m_nStamp != work.m_nStamp) {
            return -1;
        }
        if (slot.m_nKey == nKey) {
            return static_cast<std::int32_t>(slot.m_nCode);
        }
        h = (h + 1) & (TLZWCompressorWork::kSlots - 1);
    }
}

// Appends the low nWidth bits of nCode to the stream, least significant bit first.
struct CLZWBitWriter {
    std::uint8_t* m_pDest;
    std::uint64_t m_nBytes = 0;
    std::uint64_t m_accumulator = 0;
    std::uint32_t m_nBits = 0;

    void Write(std::uint32_t nCode, std::uint32_t nWidth)
    {
        m_accumulator |= static_cast<std::uint64_t>(nCode) << m_nBits;
        m_nBits += nWidth;
        while (m_nBits >= 8) {
            m_pDest[m_nBytes++] = static_cast<std::uint8_t>(m_accumulator);
            m_accumulator >>= 8;
            m_nBits -= 8;
        }
    }
    std::uint64_t Finish()
    {
        if (m_nBits > 0) {
            m_pDest[m_nBytes++] = static_cast<std::uint8_t>(m_accumulator);
            m_accumulator = 0;
            m_nBits = 0;
        }
        return m_nBytes;
    }
};

// Copies a string of nLength elements in 16-byte pieces, writing up to one piece beyond
// it. Used only where the block has that room; the source must be readable as far. A
// string already produced lies wholly before the destination, so no piece reads an element
// of the string that an earlier piece wrote.
template <typename TElement>
inline void CopyLZWString(TElement* pDest, const TElement* pFrom, std::uint32_t nLength)
{
    constexpr std::uint32_t kPiece = 16 / sizeof(TElement);
    for (std::uint32_t i = 0; i < nLength; i += kPiece) {
        // Through a local: a piece may overlap the one it is copied to.
        unsigned char piece[16];
        std::memcpy(piece, pFrom + i, 16);
        std::memcpy(pDest + i, piece, 16);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Sorted dictionary

template <typename TElement, std::uint32_t nEntryLimit>
std::uint32_t TLZWDictionary<TElement, nEntryLimit>::GetLength(std::uint32_t nOffset) const
{
    return m_aPool[nOffset];
}

template <typename TElement, std::uint32_t nEntryLimit>
std::uint32_t TLZWDictionary<TElement, nEntryLimit>::GetCode(std::uint32_t nOffset) const
{
    if constexpr (sizeof(TElement) == 1) {
        return m_aPool[nOffset + 1] | (static_cast<std::uint32_t>(m_aPool[nOffset + 2]) << 8);
    } else {
        return m_aPool[nOffset + 1];
    }
}

template <typename TElement, std::uint32_t nEntryLimit>
void TLZWDictionary<TElement, nEntryLimit>::InsertEntry(std::uint32_t nPosition, const TElement* pString,
                                                        std::uint32_t nLength)
{
    if (!CanAddEntry(nLength) || nPosition > m_nCount) {
        throw ChessException("LZW dictionary entry does not fit");
    }
    const std::uint32_t nOffset = m_nPoolSize;
    const std::uint32_t nCode = m_nCount;
    if constexpr (sizeof(TElement) == 1) {
        m_aPool[nOffset] = static_cast<TElement>(nLength);
        m_aPool[nOffset + 1] = static_cast<TElement>(nCode & 0xFF);
        m_aPool[nOffset + 2] = static_cast<TElement>(nCode >> 8);
    } else {
        m_aPool[nOffset] = static_cast<TElement>(nLength);
        m_aPool[nOffset + 1] = static_cast<TElement>(nCode);
    }
    std::copy(pString, pString + nLength, m_aPool.begin() + nOffset + kHeaderUnits);
    m_nPoolSize += kHeaderUnits + nLength;
    std::copy_backward(m_auTable.begin() + nPosition, m_auTable.begin() + m_nCount,
                       m_auTable.begin() + m_nCount + 1);
    m_auTable[nPosition] = nOffset;
    ++m_nCount;
    GrowLZWWidth(m_nCount, m_nWidth, m_nThreshold);
}

template <typename TElement, std::uint32_t nEntryLimit>
bool FindLZWDictionaryEntry(const TLZWDictionary<TElement, nEntryLimit>& dictionary, const TElement* pString,
                            std::uint32_t nLength, std::uint32_t& nPosition)
{
    auto compareWith = [&](std::uint32_t i) {
        const std::uint32_t nOffset = dictionary.m_auTable[i];
        return CompareLZWStrings<TElement>(pString, nLength, dictionary.GetString(nOffset),
                                           dictionary.GetLength(nOffset));
    };
    if (dictionary.m_nCount == 0) {
        nPosition = 0;
        return false;
    }
    std::uint32_t lo = 0;
    std::uint32_t hi = dictionary.m_nCount - 1;
    while (hi - lo >= 2) {
        const std::uint32_t mid = (lo + hi) / 2;
        const int d = compareWith(mid);
        if (d == 0) {
            nPosition = mid;
            return true;
        }
        if (d < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    int d = compareWith(lo);
    if (d == 0) {
        nPosition = lo;
        return true;
    }
    if (d < 0) {
        nPosition = lo;
        return false;
    }
    if (hi == lo) {
        nPosition = lo + 1;
        return false;
    }
    d = compareWith(hi);
    if (d == 0) {
        nPosition = hi;
        return true;
    }
    nPosition = d < 0 ? hi : hi + 1;
    return false;
}

// ---------------------------------------------------------------------------------------
// Initial dictionaries

template <typename TElement, std::uint32_t nEntryLimit>
typename TLZWCodeBook<TElement, nEntryLimit>::TDictionary
TLZWCodeBook<TElement, nEntryLimit>::BuildInitialDictionary(bool bPlain)
{
    TDictionary dictionary;
    auto add = [&dictionary](std::initializer_list<TElement> string) {
        std::uint32_t nPosition = 0;
        if (FindLZWDictionaryEntry(dictionary, string.begin(), static_cast<std::uint32_t>(string.size()),
                                   nPosition)) {
            throw ChessException("duplicate initial LZW entry");
        }
        dictionary.InsertEntry(nPosition, string.begin(), static_cast<std::uint32_t>(string.size()));
    };
    auto addRun = [&dictionary](TElement value, std::uint32_t nLength) {
        const std::vector<TElement> run(nLength, value);
        std::uint32_t nPosition = 0;
        if (FindLZWDictionaryEntry(dictionary, run.data(), nLength, nPosition)) {
            throw ChessException("duplicate initial LZW entry");
        }
        dictionary.InsertEntry(nPosition, run.data(), nLength);
    };
    constexpr TElement kAllOnes = static_cast<TElement>(~TElement{0});

    if constexpr (sizeof(TElement) == 1) {
        for (std::uint32_t v = 0; v < 256; ++v) {
            add({static_cast<TElement>(v)});
            if (!bPlain && v >= 1 && v <= 20) {
                add({static_cast<TElement>(v), kAllOnes});
            }
        }
        if (!bPlain) {
            for (std::uint32_t n = 2; n <= 128; ++n) {
                addRun(kAllOnes, n);
            }
        }
    } else {
        for (std::uint32_t v = 0; v < 1024; ++v) {
            add({static_cast<TElement>(v)});
        }
        if (!bPlain) {
            for (std::uint32_t v = 1; v <= 20; ++v) {
                add({static_cast<TElement>(v), kAllOnes});
            }
            for (std::uint32_t n = 1; n <= 128; ++n) {
                addRun(kAllOnes, n);
            }
        }
    }
    // The initial entries are numbered by their sorted place.
    for (std::uint32_t i = 0; i < dictionary.m_nCount; ++i) {
        const std::uint32_t nOffset = dictionary.m_auTable[i];
        if constexpr (sizeof(TElement) == 1) {
            dictionary.m_aPool[nOffset + 1] = static_cast<TElement>(i & 0xFF);
            dictionary.m_aPool[nOffset + 2] = static_cast<TElement>(i >> 8);
        } else {
            dictionary.m_aPool[nOffset + 1] = static_cast<TElement>(i);
        }
    }
    return dictionary;
}

template <typename TElement, std::uint32_t nEntryLimit>
const TLZWCodeBook<TElement, nEntryLimit>& TLZWCodeBook<TElement, nEntryLimit>::Get(bool bPlain)
{
    static const auto build = [](bool bPlainDictionary) {
        const TDictionary dictionary = BuildInitialDictionary(bPlainDictionary);
        TLZWCodeBook book;
        book.m_nCount = dictionary.m_nCount;
        book.m_nPoolSize = dictionary.m_nPoolSize;
        book.m_nWidth = dictionary.m_nWidth;
        book.m_nThreshold = dictionary.m_nThreshold;
        book.m_auOffset.resize(book.m_nCount);
        book.m_auLength.resize(book.m_nCount);
        book.m_anSingleCode.assign(kValueCount, -1);
        for (std::uint32_t nCode = 0; nCode < book.m_nCount; ++nCode) {
            const std::uint32_t nOffset = dictionary.m_auTable[nCode];
            const std::uint32_t nLength = dictionary.GetLength(nOffset);
            const TElement* pString = dictionary.GetString(nOffset);
            book.m_auOffset[nCode] = static_cast<std::uint32_t>(book.m_aStrings.size());
            book.m_auLength[nCode] = nLength;
            book.m_aStrings.insert(book.m_aStrings.end(), pString, pString + nLength);
            if (nLength == 1) {
                book.m_anSingleCode[pString[0]] = static_cast<std::int32_t>(nCode);
            } else {
                std::uint32_t nPrefix = 0;
                if (!FindLZWDictionaryEntry(dictionary, pString, nLength - 1, nPrefix)) {
                    throw ChessException("initial LZW dictionary lacks a prefix");
                }
                book.m_aLongEntries.push_back({nPrefix, pString[nLength - 1], nCode});
            }
        }
        // Room for the 16-byte pieces of the decoder's string copies.
        book.m_aStrings.resize(book.m_aStrings.size() + 16);
        return book;
    };
    static const TLZWCodeBook plain = build(true);
    static const TLZWCodeBook extended = build(false);
    return bPlain ? plain : extended;
}

// ---------------------------------------------------------------------------------------
// Compressor

template <typename TElement, std::uint32_t nEntryLimit>
std::uint64_t CompressLZWBlock(const TLZWCodeBook<TElement, nEntryLimit>& book, TLZWCompressorWork& work,
                               std::uint8_t* pDest, std::uint64_t nRoom, const TElement* pSource,
                               std::uint32_t nCount)
{
    using TBook = TLZWCodeBook<TElement, nEntryLimit>;
    if (nCount == 0) {
        return 0;
    }
    if (++work.m_nStamp == 0) {
        for (auto& slot : work.m_aSlots) {
            slot.m_nStamp = 0;
        }
        work.m_nStamp = 1;
    }
    for (const auto& entry : book.m_aLongEntries) {
        InsertLZWChild(work, MakeLZWKey(entry.m_nPrefix, entry.m_last), entry.m_nCode);
    }
    std::uint32_t nDictionaryCount = book.m_nCount;
    std::uint32_t nPoolSize = book.m_nPoolSize;
    std::uint32_t nWidth = book.m_nWidth;
    std::uint32_t nThreshold = book.m_nThreshold;
    const std::uint64_t nCapacityBits = std::min<std::uint64_t>(nRoom * 8, 4294967294ull);

    CLZWBitWriter writer{pDest};
    std::uint64_t nBitPosition = 0;
    std::int32_t nCurrent = book.m_anSingleCode[pSource[0]];
    if (nCurrent < 0) {
        return 0;
    }
    std::uint32_t nLength = 1;
    for (std::uint32_t i = 1; i < nCount; ++i) {
        const TElement x = pSource[i];
        const std::uint32_t nKey = MakeLZWKey(static_cast<std::uint32_t>(nCurrent), x);
        const std::int32_t nChild = FindLZWChild(work, nKey);
        if (nChild >= 0) {
            nCurrent = nChild;
            ++nLength;
            continue;
        }
        if (nBitPosition + nWidth > nCapacityBits) {
            return 0;
        }
        writer.Write(static_cast<std::uint32_t>(nCurrent), nWidth);
        nBitPosition += nWidth;
        const std::uint32_t nNewLength = nLength + 1;
        if (nDictionaryCount < nEntryLimit && nPoolSize + nNewLength + TBook::kHeaderUnits < TBook::kPoolCapacity &&
            nNewLength <= TBook::kMaxEntryLength) {
            InsertLZWChild(work, nKey, nDictionaryCount);
            nPoolSize += nNewLength + TBook::kHeaderUnits;
            ++nDictionaryCount;
            GrowLZWWidth(nDictionaryCount, nWidth, nThreshold);
        }
        nCurrent = book.m_anSingleCode[x];
        if (nCurrent < 0) {
            return 0;
        }
        nLength = 1;
    }
    if (nBitPosition + nWidth > nCapacityBits) {
        return 0;
    }
    writer.Write(static_cast<std::uint32_t>(nCurrent), nWidth);
    return writer.Finish();
}

// ---------------------------------------------------------------------------------------
// Decoder

template <typename TElement, std::uint32_t nEntryLimit>
void StartLZWBlockDecoding(const TLZWCodeBook<TElement, nEntryLimit>& book, TLZWDecoderState& state)
{
    state = TLZWDecoderState{};
    state.m_nCount = book.m_nCount;
    state.m_nPoolSize = book.m_nPoolSize;
    state.m_nWidth = book.m_nWidth;
    state.m_nThreshold = book.m_nThreshold;
}

template <typename TElement, std::uint32_t nEntryLimit>
std::uint32_t ContinueLZWBlockDecoding(const TLZWCodeBook<TElement, nEntryLimit>& book,
                                       TLZWDecoderWork<nEntryLimit>& work, TLZWDecoderState& state,
                                       const std::uint8_t* pSource, std::uint64_t nSourceBytes, TElement* pOut,
                                       std::uint32_t nBlockElements, std::uint32_t nWanted)
{
    using TBook = TLZWCodeBook<TElement, nEntryLimit>;
    constexpr std::uint32_t kPiece = 16 / sizeof(TElement);
    nWanted = std::min(nWanted, nBlockElements);
    const std::uint64_t nSourceBits = nSourceBytes * 8;
    // Local copies keep the loop in registers.
    std::uint64_t nBitPosition = state.m_nBitPosition;
    std::uint32_t nProduced = state.m_nProduced;
    std::uint32_t nDictionaryCount = state.m_nCount;
    std::uint32_t nPoolSize = state.m_nPoolSize;
    std::uint32_t nWidth = state.m_nWidth;
    std::uint32_t nThreshold = state.m_nThreshold;
    std::uint32_t nPreviousPosition = state.m_nPreviousPosition;
    std::uint32_t nPreviousLength = state.m_nPreviousLength;
    const std::uint32_t nInitialCount = book.m_nCount;

    auto saveState = [&] {
        state.m_nBitPosition = nBitPosition;
        state.m_nProduced = nProduced;
        state.m_nCount = nDictionaryCount;
        state.m_nPoolSize = nPoolSize;
        state.m_nWidth = nWidth;
        state.m_nThreshold = nThreshold;
        state.m_nPreviousPosition = nPreviousPosition;
        state.m_nPreviousLength = nPreviousLength;
    };

    while (nProduced < nWanted) {
        // The entry this code adds (previous string + one element) is added exactly when
        // the compressor added it; the compressor wrote this code after adding it.
        bool bAdds = false;
        if (nPreviousLength > 0) {
            const std::uint32_t nNewLength = nPreviousLength + 1;
            bAdds = nDictionaryCount < nEntryLimit &&
                    nPoolSize + nNewLength + TBook::kHeaderUnits < TBook::kPoolCapacity &&
                    nNewLength <= TBook::kMaxEntryLength;
        }
        const std::uint32_t nCodeWidth = nWidth + ((bAdds && nDictionaryCount + 1 == nThreshold) ? 1 : 0);
        if (nBitPosition + nCodeWidth > nSourceBits) {
            saveState();
            throw CCorruptLZWBlock();
        }
        const std::uint64_t nByte = nBitPosition >> 3;
        std::uint32_t nWord = 0;
        if (nByte + 4 <= nSourceBytes) {
            const std::uint8_t* p = pSource + nByte;
            nWord = p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
                    (static_cast<std::uint32_t>(p[3]) << 24);
        } else {
            for (std::uint64_t k = 0; nByte + k < nSourceBytes; ++k) {
                nWord |= static_cast<std::uint32_t>(pSource[nByte + k]) << (8 * k);
            }
        }
        const std::uint32_t nCode = (nWord >> (nBitPosition & 7)) & ((1u << nCodeWidth) - 1);

        const std::uint32_t nOldCount = nDictionaryCount;
        if (bAdds) {
            if (nCode > nOldCount) {
                saveState();
                throw CCorruptLZWBlock();
            }
            const std::uint32_t nNewLength = nPreviousLength + 1;
            work.m_anPosition[nDictionaryCount] = nPreviousPosition;
            work.m_anLength[nDictionaryCount] = nNewLength;
            nPoolSize += nNewLength + TBook::kHeaderUnits;
            ++nDictionaryCount;
            GrowLZWWidth(nDictionaryCount, nWidth, nThreshold);
        } else if (nCode >= nOldCount) {
            saveState();
            throw CCorruptLZWBlock();
        }

        TElement* pDest = pOut + nProduced;
        const bool bInitial = nCode < nInitialCount;
        const std::uint32_t nLength = bInitial ? book.m_auLength[nCode] : work.m_anLength[nCode];
        if (nLength > nBlockElements - nProduced) {
            saveState();
            throw CCorruptLZWBlock();
        }
        const TElement* pFrom =
            bInitial ? book.m_aStrings.data() + book.m_auOffset[nCode] : pOut + work.m_anPosition[nCode];
        // The entry just added is the previous string followed by its own first element,
        // which is being written right now.
        const std::uint32_t nKnown = (nCode == nOldCount && !bInitial) ? nLength - 1 : nLength;
        if (nBlockElements - nProduced - nLength >= kPiece) {
            CopyLZWString(pDest, pFrom, nKnown);
        } else {
            std::memcpy(pDest, pFrom, nKnown * sizeof(TElement));
        }
        if (nKnown != nLength) {
            pDest[nKnown] = pFrom[0];
        }
        nPreviousPosition = nProduced;
        nPreviousLength = nLength;
        nProduced += nLength;
        nBitPosition += nCodeWidth;
    }
    saveState();
    return nProduced;
}

template <typename TElement, std::uint32_t nEntryLimit>
std::uint32_t DecompressLZWBlock(const TLZWCodeBook<TElement, nEntryLimit>& book,
                                 TLZWDecoderWork<nEntryLimit>& work, std::uint32_t nWanted,
                                 const std::uint8_t* pSource, std::uint64_t nSourceBytes, TElement* pOut,
                                 std::uint32_t nBlockElements)
{
    TLZWDecoderState state;
    StartLZWBlockDecoding(book, state);
    return ContinueLZWBlockDecoding(book, work, state, pSource, nSourceBytes, pOut, nBlockElements, nWanted);
}

// ---------------------------------------------------------------------------------------
// The four coder kinds: 8- or 16-bit elements, 2,048 or 4,096 entries.

#define QUARNEL_LZW_INSTANCE(T, N)                                                                              \
    template struct TLZWDictionary<T, N>;                                                                      \
    template struct TLZWCodeBook<T, N>;                                                                        \
    template bool FindLZWDictionaryEntry<T, N>(const TLZWDictionary<T, N>&, const T*, std::uint32_t,          \
                                               std::uint32_t&);                                                \
    template std::uint64_t CompressLZWBlock<T, N>(const TLZWCodeBook<T, N>&, TLZWCompressorWork&, std::uint8_t*, \
                                                  std::uint64_t, const T*, std::uint32_t);                     \
    template void StartLZWBlockDecoding<T, N>(const TLZWCodeBook<T, N>&, TLZWDecoderState&);                   \
    template std::uint32_t ContinueLZWBlockDecoding<T, N>(const TLZWCodeBook<T, N>&, TLZWDecoderWork<N>&,      \
                                                          TLZWDecoderState&, const std::uint8_t*, std::uint64_t, \
                                                          T*, std::uint32_t, std::uint32_t);                   \
    template std::uint32_t DecompressLZWBlock<T, N>(const TLZWCodeBook<T, N>&, TLZWDecoderWork<N>&,            \
                                                    std::uint32_t, const std::uint8_t*, std::uint64_t, T*,     \
                                                    std::uint32_t);

QUARNEL_LZW_INSTANCE(std::uint8_t, 2048)
QUARNEL_LZW_INSTANCE(std::uint8_t, 4096)
QUARNEL_LZW_INSTANCE(std::uint16_t, 2048)
QUARNEL_LZW_INSTANCE(std::uint16_t, 4096)

#undef QUARNEL_LZW_INSTANCE

}  // namespace RandomAccessLZWBuffer
