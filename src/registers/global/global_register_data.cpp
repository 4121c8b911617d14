// The data of a register: element count, memory figure, file names, lookups by index in
// every storage form, writes, the values file of 2-bit mode and unloading.

#include "registers/global/global_register.h"

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "platform/files.h"
#include "platform/gui_log.h"
#include "platform/text.h"
#include "problems/file_utils.h"
#include "problems/settings.h"
#include "registers/byte_order.h"
#include "registers/global/position_type.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

namespace {

thread_local bool t_bMayAskUser = false;

std::wstring WidenAscii(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

bool EndsWith(const std::wstring& s, const std::wstring& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const wchar_t* GetKindExtension(int nKind)
{
    switch (nKind) {
    case kPrecalcFileLZ4: return L".lz4";
    case kPrecalcFileLZW: return L".packed.lzw";
    case kPrecalcFileLZ4e: return L".packed.lz4";
    default: return L"";
    }
}

// Plies of a stored move count.
inline std::uint16_t MovesToPlies(std::uint32_t v)
{
    return v == 0 ? 0 : static_cast<std::uint16_t>(2 * v - 1);
}

}  // namespace

platform::CriticalSection& GetGlobalRegisterDiskLock()
{
    static platform::CriticalSection s_lock;
    return s_lock;
}

platform::CriticalSection& GetGlobalRegisterBitLock()
{
    static platform::CriticalSection s_lock;
    return s_lock;
}

TemporaryFileGuard::~TemporaryFileGuard()
{
    if (!m_sPath.empty()) {
        platform::RemoveFile(platform::Utf8ToWide(m_sPath));
    }
}

CGlobalRegisterDialogScope::CGlobalRegisterDialogScope() : m_bSaved(t_bMayAskUser)
{
    t_bMayAskUser = true;
}

CGlobalRegisterDialogScope::~CGlobalRegisterDialogScope()
{
    t_bMayAskUser = m_bSaved;
}

bool MayAskUserAboutPrecalcData()
{
    return t_bMayAskUser;
}

std::uint64_t TGlobalRegister::GetPositionCount() const
{
    const std::size_t nPlus = m_sTypeName.find('+');
    if (nPlus != std::string::npos) {
        // Custom type: a free man runs over the free squares; a black pawn with its reach
        // square "(e7)" over that square and the free squares right below it.
        const std::uint64_t nFree = 64 - m_setFixedSquares.size();
        std::uint64_t nCount = 1;
        for (std::size_t p = 0; p < nPlus; ++p) {
            if (p + 4 < nPlus && HasReachGroupAt(p)) {
                const int t = GetReachSquareAt(p);
                nCount *= t < 0 ? 1 : GetReachRunLength(t);
                p += 4;
            } else {
                nCount *= nFree;
            }
        }
        return nCount;
    }
    const std::size_t nLetters = m_sTypeName.size();
    const std::uint64_t nKingRadix = (m_bHasPawns || m_bHasX) ? 32 : 10;
    std::uint64_t nCount = nKingRadix * 64;
    for (std::size_t i = 0; i < nLetters; ++i) {
        nCount *= 64;
    }
    if (m_bHasPawns && m_bPawnSquares48) {
        for (std::size_t i = 0; i < nLetters && i < kMaxLetters; ++i) {
            if (m_aPawnFlags[i]) {
                nCount = nCount * 3 >> 2;
            }
        }
    }
    if (m_bHasX) {
        nCount >>= 3;
    }
    if (m_bCombinationMode) {
        for (std::size_t i = 0; i < nLetters; ++i) {
            if (!HasRunAt(i)) {
                continue;
            }
            std::uint64_t nDivisor = 1;
            for (std::size_t k = 0; k < m_vRunLengths[i]; ++k) {
                nDivisor *= GetLetterRadix(i);
            }
            nCount = nCount / nDivisor * m_vRunCounts[i];
        }
    }
    return nCount;
}

std::uint64_t TGlobalRegister::GetMemorySize() const
{
    if (m_pDiskFile != nullptr) {
        return 0;
    }
    const std::uint64_t nArray = m_nPositionCount * m_nElementSize;
    if (m_sTypeName.find('+') != std::string::npos || m_sTypeName.size() < 3) {
        return nArray;
    }
    switch (m_nStorageKind) {
    case kStorageRunLength: return m_nDataSize;  // the image
    case kStoragePacked: return m_pPackedBuffer ? m_pPackedBuffer->GetSize() : 0;
    default: return m_b2BitMode ? m_nPositionCount / 4 : nArray;
    }
}

std::wstring TGlobalRegister::GetFileName(int nKind, bool bValuesFile, int nFolderVariant) const
{
    const std::wstring& start = platform::GetStartDirectory();
    if (!m_wsExplicitFileName.empty()) {
        std::wstring path = platform::JoinPath(start, m_wsExplicitFileName);
        if (nKind >= kPrecalcFileLZ4 && nKind <= kPrecalcFileLZ4e && !EndsWith(m_wsExplicitFileName, GetKindExtension(nKind))) {
            path += L"_SKIPTHIS";
        }
        return path;
    }
    const bool bCustom = m_sTypeName.find('+') != std::string::npos;
    std::wstring folder;
    if (bCustom) {
        folder = platform::JoinPath(start, L"CustomPrecalc");
    } else if (nFolderVariant == 0) {
        folder = platform::JoinPath(start, L"Precalc");
    } else {
        if (g_Settings.PrecalcPath.empty()) {
            return std::wstring();
        }
        // A relative setting names a folder below the start directory.
        const std::wstring& setting = g_Settings.PrecalcPath;
        const bool bAbsolute = std::filesystem::path(setting).is_absolute() ||
                               (setting.size() >= 2 && setting[1] == L':') || setting[0] == L'\\' ||
                               setting[0] == L'/';
        folder = bAbsolute ? platform::JoinPath(setting, L"") : platform::JoinPath(start, setting);
    }
    if (!bCustom) {
        const std::wstring sub = std::to_wstring(GetMenCount()) + L"pieces" + (m_bHasPawns ? L"+pawns" : L"-pawns");
        const std::wstring subFolder = platform::JoinPath(folder, sub);
        if (DirectoryExistsCached(subFolder)) {
            folder = subFolder;
        }
    }
    std::wstring file = WidenAscii(GetPrecalcFileBaseName(m_sTypeName)) + L".precalc";
    if (bValuesFile) {
        file += L".details";
    }
    file += GetKindExtension(nKind);
    return platform::JoinPath(folder, file);
}

std::uint16_t TGlobalRegister::IsMateByIndex(const TChessboard& position)
{
    return GetResultByIndex(GetIndexOfPosition(position));
}

void TGlobalRegister::LogReadFailure(const char* szWhat)
{
    // One line per register: a damaged file would otherwise fill the log from every probe.
    if (m_bReadFailureLogged.exchange(1) == 0) {
        WriteGuiLog("%s", (std::string("Precalculated data of type ") + m_sTypeName + ": " + szWhat +
                           "; its positions are answered as unknown")
                              .c_str());
    }
}

std::uint16_t TGlobalRegister::ReadFromDisk(std::uint64_t nIndex)
{
    std::uint8_t aBytes[2] = {0, 0};
    bool bRead = false;
    {
        platform::CCriticalSectionScope lock(GetGlobalRegisterDiskLock());
        bRead = platform::SeekFile(m_pDiskFile, nIndex * m_nElementSize) &&
                std::fread(aBytes, 1, m_nElementSize, m_pDiskFile) == m_nElementSize;
    }
    if (!bRead) {
        LogReadFailure("a read from the data file failed");
        return kNoPrecalcData;
    }
    const std::uint16_t v = static_cast<std::uint16_t>(aBytes[0] | (aBytes[1] << 8));
    if (m_nElementSize == 1 && v == 255) {
        return kNoPrecalcData;
    }
    return MovesToPlies(v);
}

std::uint16_t TGlobalRegister::GetResultByIndex(std::uint64_t nIndex)
{
    if (nIndex >= m_nPositionCount) {
        return kNoPrecalcData;
    }
    if (m_pDiskFile != nullptr) {
        return ReadFromDisk(nIndex);
    }
    if (m_b2BitMode) {
        const std::uint64_t nByte = nIndex / 4;
        if (nByte >= m_nDataSize) {
            return kNoPrecalcData;
        }
        return static_cast<std::uint16_t>((m_pData[nByte] >> (2 * (nIndex % 4))) & 3);
    }
    switch (m_nStorageKind) {
    case kStoragePlainArray: {
        const std::uint64_t nOffset = nIndex * m_nElementSize;
        if (nOffset + m_nElementSize > m_nDataSize) {
            return kNoPrecalcData;
        }
        // Byte loads that a repair during a verification may overwrite at the same time.
        const auto load = [this](std::uint64_t n) {
            return std::atomic_ref<std::uint8_t>(m_pData[n]).load(std::memory_order_relaxed);
        };
        if (m_nElementSize == 2) {
            return MovesToPlies(static_cast<std::uint16_t>(load(nOffset) | (load(nOffset + 1) << 8)));
        }
        const std::uint8_t v = load(nOffset);
        return v == 255 ? kNoPrecalcData : MovesToPlies(v);
    }
    case kStorageRunLength:
        return ReadRunLengthElement(nIndex);
    case kStoragePacked: {
        if (!m_pPackedBuffer) {
            return kNoPrecalcData;
        }
        std::uint32_t v = 0;
        try {
            v = m_pPackedBuffer->Get(nIndex);
        } catch (const std::exception&) {
            LogReadFailure("a block of the packed file is damaged or cannot be read");
            return kNoPrecalcData;
        }
        if (v == 255 && m_pPackedBuffer->GetElementSize() == 1) {
            return kNoPrecalcData;
        }
        if (static_cast<std::int16_t>(v) <= 0) {
            return static_cast<std::uint16_t>(v);
        }
        return MovesToPlies(v);
    }
    default:
        throw ChessException("Unknown random access buffer in TGlobalRegister::IsMateByIndex()");
    }
}

bool TGlobalRegister::SetRunLengthImage(std::vector<std::uint8_t> image)
{
    // Header: total size, block count, one offset per block; the offsets must lie in the
    // stream and grow, so that a lookup never leaves the image.
    if (image.size() < 8) {
        return false;
    }
    const std::uint32_t nSize = GetU32(image.data()), nBlocks = GetU32(image.data() + 4);
    const std::uint64_t nExpectedBlocks = (m_nPositionCount + kRunLengthBlock - 1) / kRunLengthBlock;
    if (nSize != image.size() || nBlocks != nExpectedBlocks || 8 + 4ull * nBlocks > nSize) {
        return false;
    }
    const std::uint64_t nStream = nSize - 8 - 4ull * nBlocks;
    std::uint32_t nPrevious = 0;
    for (std::uint32_t b = 0; b < nBlocks; ++b) {
        const std::uint32_t nOffset = GetU32(image.data() + 8 + 4ull * b);
        if (nOffset >= nStream || nOffset < nPrevious || (b == 0 && nOffset != 0)) {
            return false;
        }
        nPrevious = nOffset;
    }
    Unload();
    if (!AllocateData(image.size())) {
        return false;
    }
    std::memcpy(m_pData.get(), image.data(), image.size());
    m_nStorageKind = kStorageRunLength;
    m_nElementSize = 1;
    m_b2BitMode = 0;
    return true;
}

std::uint16_t TGlobalRegister::ReadRunLengthElement(std::uint64_t nIndex) const
{
    const std::uint32_t nBlocks = GetU32(m_pData.get() + 4);
    const std::uint64_t nBlock = nIndex / kRunLengthBlock;
    if (nBlock >= nBlocks) {
        return kNoPrecalcData;
    }
    const std::uint8_t* pStream = m_pData.get() + 8 + 4ull * nBlocks;
    const std::uint64_t nStream = m_nDataSize - 8 - 4ull * nBlocks;
    const std::uint32_t nOffset = GetU32(m_pData.get() + 8 + 4 * nBlock);
    const std::uint32_t nEnd =
        nBlock + 1 < nBlocks ? GetU32(m_pData.get() + 8 + 4 * (nBlock + 1)) : static_cast<std::uint32_t>(nStream);
    std::uint64_t nWanted = nIndex % kRunLengthBlock;
    std::uint8_t nLiteral = 0;
    bool bHaveLiteral = false;
    for (std::uint64_t p = nOffset; p < nEnd; ++p) {
        const std::uint8_t c = pStream[p];
        std::uint64_t nElements = 1;
        if (c >= 0x80 && c <= 0xFE) {
            if (!bHaveLiteral) {
                return kNoPrecalcData;  // a run marker must follow a literal
            }
            nElements = c - 0x7Fu;
        } else {
            nLiteral = c;
            bHaveLiteral = true;
        }
        if (nWanted < nElements) {
            return nLiteral == 255 ? kNoPrecalcData : MovesToPlies(nLiteral);
        }
        nWanted -= nElements;
    }
    return kNoPrecalcData;
}

void TGlobalRegister::SetMateByIndex(std::uint64_t nIndex, std::uint16_t nValue)
{
    if (m_b2BitMode) {
        platform::CCriticalSectionScope lock(GetGlobalRegisterBitLock());
        if (nIndex / 4 < m_nDataSize) {
            m_pData[nIndex / 4] |= static_cast<std::uint8_t>(nValue << (2 * (nIndex % 4)));
        }
        return;
    }
    if (m_pPackedBuffer) {
        if (!m_pPackedBuffer->Update(nIndex, nValue)) {
            throw ChessException("Error (no mem.) in call to CRandomAccessPackedBufferBase::Update in "
                                 "TGlobalRegister::SetMateByIndex()");
        }
        return;
    }
    const std::uint64_t nOffset = nIndex * m_nElementSize;
    if (nIndex >= m_nPositionCount || nOffset + m_nElementSize > m_nDataSize) {
        return;
    }
    std::atomic_ref<std::uint8_t>(m_pData[nOffset]).store(static_cast<std::uint8_t>(nValue), std::memory_order_relaxed);
    if (m_nElementSize == 2) {
        std::atomic_ref<std::uint8_t>(m_pData[nOffset + 1])
            .store(static_cast<std::uint8_t>(nValue >> 8), std::memory_order_relaxed);
    }
}

FILE* TGlobalRegister::OpenDetailsFile(const std::wstring& path, std::uint64_t nSize)
{
    if (!ReserveValuesQueues()) {
        return nullptr;
    }
    FILE* pFile = platform::OpenFile(path, "r+b");
    if (pFile == nullptr) {
        pFile = platform::OpenFile(path, "w+b");
        if (pFile == nullptr) {
            return nullptr;
        }
        constexpr std::uint64_t kBlock = 1 << 20;
        std::unique_ptr<std::uint8_t[]> pZeros(new (std::nothrow) std::uint8_t[kBlock]());
        if (!pZeros) {
            std::fclose(pFile);
            return nullptr;
        }
        for (std::uint64_t nLeft = nSize; nLeft > 0;) {
            const std::size_t nChunk = static_cast<std::size_t>(std::min(nLeft, kBlock));
            if (std::fwrite(pZeros.get(), 1, nChunk, pFile) != nChunk) {
                std::fclose(pFile);
                platform::RemoveFile(path);
                return nullptr;
            }
            nLeft -= nChunk;
        }
    }
    if (m_pValuesFile != nullptr) {
        std::fclose(m_pValuesFile);
    }
    m_pValuesFile = pFile;
    m_nValuesFilePosition = 0;
    platform::SeekFile(pFile, 0);
    return pFile;
}

bool TGlobalRegister::FlushDetails(bool bQueue)
{
    const std::vector<std::uint64_t>& indexes = bQueue ? m_vQueueIndexes : m_vFlushIndexes;
    const std::vector<std::uint16_t>& values = bQueue ? m_vQueueValues : m_vFlushValues;
    if (m_pValuesFile == nullptr) {
        return indexes.empty();
    }
    for (std::size_t i = 0; i < indexes.size(); ++i) {
        const std::uint64_t nOffset = indexes[i] * m_nElementSize;
        const std::uint8_t aBytes[2] = {static_cast<std::uint8_t>(values[i]), static_cast<std::uint8_t>(values[i] >> 8)};
        if (nOffset != m_nValuesFilePosition && !platform::SeekFile(m_pValuesFile, nOffset)) {
            return false;
        }
        const std::size_t nWritten = std::fwrite(aBytes, 1, m_nElementSize, m_pValuesFile);
        if (nWritten != m_nElementSize) {
            return false;  // half a two-byte value is a failed write too
        }
        m_nValuesFilePosition = nOffset + nWritten;
    }
    return true;
}

void TGlobalRegister::CloseDetailsFile()
{
    if (m_pValuesFile != nullptr) {
        std::fclose(m_pValuesFile);
        m_pValuesFile = nullptr;
    }
    m_nValuesFilePosition = 0;
}

bool TGlobalRegister::SetBitData(std::uint64_t nIndex, std::uint16_t nValue)
{
    for (;;) {
        m_queueLock.Enter();
        if (m_vQueueIndexes.size() < kValuesQueueLength) {
            m_vQueueIndexes.push_back(nIndex);
            m_vQueueValues.push_back(nValue);
            m_queueLock.Leave();
            return true;
        }
        m_flushLock.Enter();
        m_vFlushIndexes.assign(m_vQueueIndexes.begin(), m_vQueueIndexes.end());
        m_vFlushValues.assign(m_vQueueValues.begin(), m_vQueueValues.end());
        m_vQueueIndexes.clear();
        m_vQueueValues.clear();
        m_queueLock.Leave();
        const bool bFlushed = FlushDetails(false);
        m_flushLock.Leave();
        if (!bFlushed) {
            return false;
        }
    }
}

bool TGlobalRegister::ReserveValuesQueues()
{
    try {
        m_vQueueIndexes.reserve(kValuesQueueLength);
        m_vQueueValues.reserve(kValuesQueueLength);
        m_vFlushIndexes.reserve(kValuesQueueLength);
        m_vFlushValues.reserve(kValuesQueueLength);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool TGlobalRegister::AllocateData(std::uint64_t nSize)
{
    m_pData.reset();
    m_nDataSize = 0;
    if (nSize == 0 || nSize > static_cast<std::uint64_t>(SIZE_MAX)) {
        return false;
    }
    m_pData.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(nSize)]);
    if (!m_pData) {
        return false;
    }
    m_nDataSize = nSize;
    return true;
}

void TGlobalRegister::Unload()
{
    if (m_pDiskFile != nullptr) {
        std::fclose(m_pDiskFile);
        m_pDiskFile = nullptr;
    }
    m_pData.reset();
    m_nDataSize = 0;
    m_pPackedBuffer.reset();
    if (m_pValuesFile != nullptr) {
        std::fclose(m_pValuesFile);
        m_pValuesFile = nullptr;
    }
    m_vQueueIndexes.clear();
    m_vQueueValues.clear();
    m_vFlushIndexes.clear();
    m_vFlushValues.clear();
    m_nStorageKind = kStoragePlainArray;
}
