// Loading a register's data: the route by the settings (memory, packed buffers, disk
// access), the LZ4 and LZW copies, and the packed copies offered after a disk-access open.
//
// Nothing read from a file is trusted: sizes are checked against the type's position
// count before anything is allocated or looked up, and a file that is short or damaged
// makes the type "no data" with a line in the application log.

#include "registers/global/global_register.h"
#include "registers/global/precalc_captions.h"

#include "platform/files.h"
#include "platform/gui_log.h"
#include "platform/keyboard.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/file_utils.h"
#include "problems/language.h"
#include "problems/settings.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/position_type.h"
#include "registers/byte_order.h"
#include "registers/lz4_coder.h"
#include "registers/lz4_packed_file.h"

#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

using namespace RandomAccessLZWBuffer;

namespace {

// The loader's texts.
constexpr TLanguageText kTextImproperSize = {L"Rozmiar pliku danych i/lub jego nagłówek wydają się niewłaściwe:\n\n",
                                             L"Data file size and/or its header seems improper:\n\n",
                                             L"Розмір файлу даних і/або його заголовок видаються неправильними:\n\n"};
constexpr TLanguageText kTextUnpackQuestion = {
    L"Za mało pamięci, by wczytać wszystkie dane rozpakowane.\n\nCzy program ma brać część danych z dysku i je rozpakowywać?",
    L"Not enough memory to load all the data unpacked.\n\nLet program use some data from disk and decompress?",
    L"Недостатньо пам'яті, щоб завантажити всі дані розпакованими.\n\nДозволити програмі брати частину даних з диска й розпаковувати?"};
constexpr TLanguageText kTextSaveUnpacked = {L"Zapisać pełny rozpakowany plik danych ",
                                             L"Save full decompressed data file ",
                                             L"Зберегти повний розпакований файл даних "};
constexpr TLanguageText kTextFileSaved = {L"Plik zapisany.", L"File saved.", L"Файл збережено."};
constexpr TLanguageText kTextErrorSaving = {L"Błąd zapisu pliku ", L"Error saving file ", L"Помилка збереження файлу "};
constexpr TLanguageText kTextQuota = {
    L"Nie można wczytać podrejestru: przekroczono limit pamięci na generowanie danych",
    L"Cannot load subregister: memory quota for data generation exceeded",
    L"Не вдалося завантажити підреєстр: перевищено ліміт пам'яті для генерування даних"};
constexpr TLanguageText kTextOfferRunLength = {
    L"Czy przygotować spakowaną wersję (simple for random access) danych pliku ",
    L"Should prepare a compressed version (simple for random access) of file ",
    L"Should prepare a compressed version (simple for random access) of file "};
constexpr TLanguageText kTextOfferLZW = {L"Czy przygotować spakowaną wersję (LZW for random access) danych pliku ",
                                         L"Should prepare a compressed version (LZW for random access) of file",
                                         L"Should prepare a compressed version (LZW for random access) of file"};
constexpr const wchar_t* kTextOfferLZ4e = L"Czy przygotować spakowaną wersję (LZ4e for random access) danych pliku ";
constexpr TLanguageText kTextDone = {L"Gotowe", L"Done", L"Done"};
constexpr TLanguageText kTextErrorOccurredDot = {L"Wystąpił błąd.", L"An error occurred.", L"An error occurred."};
constexpr TLanguageText kTextErrorOccurred = {L"Wystąpił błąd", L"An error occurred", L"An error occurred"};
constexpr TLanguageText kTextNotEnoughMemory = {L"Za mało pamięci", L"Not enough memory", L"Недостатньо пам'яті"};
constexpr TLanguageText kTextReadError = {L"Błąd odczytu danych", L"Error reading data from disk",
                                          L"Помилка читання даних з диска"};
constexpr TLanguageText kTextSaveRatio = {L"Możliwa oszczędność pamięci = %0.2f%%. Kontynuować?",
                                          L"Possible mem.save ratio = %0.2f%%. Continue?",
                                          L"Можлива економія пам'яті = %0.2f%%. Продовжити?"};

void ShowMessageOrLog(const std::wstring& text, const TLanguageText& caption, platform::UiIcon icon)
{
    if (MayAskUserAboutPrecalcData()) {
        platform::GetUiHost().ShowMessage(text, GetLanguageText(caption), icon);
    } else {
        WriteGuiLog("%s", platform::WideToUtf8(text).c_str());
    }
}

// A Yes/No question; No without asking where the user may not be asked.
bool AskYesNo(const std::wstring& text, const TLanguageText& caption = kCaptionQuestion)
{
    if (!MayAskUserAboutPrecalcData()) {
        return false;
    }
    return platform::GetUiHost().AskQuestion(text, GetLanguageText(caption), platform::UiButtons::YesNo,
                                             platform::UiAnswer::No) == platform::UiAnswer::Yes;
}

bool IsRegularFile(const std::wstring& path)
{
    return !path.empty() && FileExists(path);
}

std::uint64_t GetMemoryAllowance(bool bGenerating)
{
    const std::uint64_t nPhysical = platform::GetPhysicalMemoryBytes();
    return bGenerating ? nPhysical / 4 * 3 : nPhysical / 2;
}

bool IsGeneratingNow()
{
    const TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    return pCache != nullptr && pCache->IsGenerating();
}

// Whole-file write of a copy; a copy not written completely is removed again.
bool WriteBytesToFile(const std::wstring& path, const std::uint8_t* pData, std::uint64_t nSize)
{
    bool bOpened = false;
    if (!WriteWholeFile(path, pData, nSize, &bOpened)) {
        if (bOpened) {
            platform::RemoveFile(path);
        }
        return false;
    }
    return true;
}

// The LZW reader of a block length and element size.
std::unique_ptr<CRandomAccessPackedBufferBase> CreateLZWReader(std::uint32_t nBlockLength, bool bWide, bool bPlain)
{
    if (nBlockLength == 8192) {
        if (bWide) {
            return std::make_unique<CLZWBuffer16x8192>(bPlain);
        }
        return std::make_unique<CLZWBuffer8x8192>(bPlain);
    }
    if (nBlockLength == 16384) {
        if (bWide) {
            return std::make_unique<CLZWBuffer16x16384>(bPlain);
        }
        return std::make_unique<CLZWBuffer8x16384>(bPlain);
    }
    return nullptr;
}

}  // namespace

void ShowPrecalcQuotaWarning()
{
    ShowMessageOrLog(GetLanguageText(kTextQuota), kCaptionWarning, platform::UiIcon::Warning);
}

bool GetPackedFileName(const std::wstring& dataPath, std::wstring& packedPath, bool bLZW)
{
    const std::size_t nLZ4 = dataPath.rfind(L".LZ4");
    packedPath = dataPath;
    if (nLZ4 != std::wstring::npos) {
        const std::size_t nDot = packedPath.rfind(L'.');
        packedPath.erase(nDot);
    }
    packedPath += bLZW ? L".packed.lzw" : L".packed.lz4";
    return true;
}

int ReadFirstFileByte(const std::wstring& path)
{
    FILE* pFile = platform::OpenFile(path, "rb");
    if (pFile == nullptr) {
        return -1;
    }
    const int c = std::fgetc(pFile);
    std::fclose(pFile);
    return c == EOF ? -1 : c;
}

bool WriteWholeFile(const std::wstring& path, const std::uint8_t* pData, std::uint64_t nSize, bool* pOpened)
{
    FILE* pFile = platform::OpenFile(path, "wb");
    if (pOpened != nullptr) {
        *pOpened = pFile != nullptr;
    }
    if (pFile == nullptr) {
        return false;
    }
    const bool bWritten = std::fwrite(pData, 1, static_cast<std::size_t>(nSize), pFile) == nSize;
    return std::fclose(pFile) == 0 && bWritten;
}

bool TGlobalRegister::Load(bool bGenerating, bool bPreferMemory)
{
    if (m_sTypeName.empty()) {
        return false;
    }
    const std::wstring aData[2] = {GetFileName(kPrecalcFileData, false, 0), GetFileName(kPrecalcFileData, false, 1)};
    const std::wstring aLZ4[2] = {GetFileName(kPrecalcFileLZ4, false, 0), GetFileName(kPrecalcFileLZ4, false, 1)};
    const std::wstring aLZW[2] = {GetFileName(kPrecalcFileLZW, false, 0), GetFileName(kPrecalcFileLZW, false, 1)};
    const std::wstring aLZ4e[2] = {GetFileName(kPrecalcFileLZ4e, false, 0), GetFileName(kPrecalcFileLZ4e, false, 1)};
    m_nPositionCount = GetPositionCount();
    const std::uint64_t nCount = m_nPositionCount;
    const std::uint64_t nBudget = g_Settings.PrecalcLimitBytes;
    const std::uint8_t nPacked = g_Settings.UseDataPackedForRandomAccess;
    bool bMemoryRefused = false;
    // The data file under PrecalcPath wins over the one in the program's folder.
    const auto findDataPath = [&]() -> std::wstring {
        if (IsRegularFile(aData[1])) {
            return aData[1];
        }
        if (IsRegularFile(aData[0])) {
            return aData[0];
        }
        return std::wstring();
    };

    if (!g_Settings.GlobalRegisterForceDiskAccess || bPreferMemory) {
        if (!bGenerating) {
            if (nCount >= nBudget || !IsPrecalcMemoryAvailable(nCount, m_nTypeCode)) {
                bMemoryRefused = true;
                if (IsGeneratingNow()) {
                    ShowPrecalcQuotaWarning();
                }
            }
        }
        if (!bMemoryRefused) {
            for (const std::wstring& path : aLZ4) {
                if (IsRegularFile(path)) {
                    if (LoadLZ4File(path)) {
                        return true;
                    }
                    bMemoryRefused = true;
                }
            }
            const std::wstring dataPath = findDataPath();
            if (!dataPath.empty()) {
                return OpenDataFile(dataPath, bMemoryRefused, bGenerating);
            }
        }
    } else {
        bMemoryRefused = true;
    }

    // The packed route.
    if (nPacked > 1) {
        if (IsRegularFile(aLZW[1])) {
            return LoadPackedLZWFile(aLZW[1], bMemoryRefused, false);
        }
        if (IsRegularFile(aLZW[0])) {
            return LoadPackedLZWFile(aLZW[0], bMemoryRefused, false);
        }
    }
    if (nPacked > 2 && (IsRegularFile(aLZ4e[1]) || IsRegularFile(aLZ4e[0]))) {
        // Random-access LZ4e copies are written for other tools but not read here.
        return false;
    }
    if (bMemoryRefused) {
        for (const std::wstring& path : aLZ4) {
            if (IsRegularFile(path) && LoadLZ4File(path)) {
                return true;
            }
        }
        const std::wstring dataPath = findDataPath();
        if (!dataPath.empty()) {
            return OpenDataFile(dataPath, bMemoryRefused, bGenerating);
        }
        if (!(bGenerating && !m_b2BitMode)) {
            return false;
        }
    }
    if (nPacked > 1) {
        return false;
    }
    return UnpackLZWCopy(aLZW[1], aLZW[0], bMemoryRefused, bGenerating);
}

bool TGlobalRegister::UnpackLZWCopy(const std::wstring& lzwPathCustom, const std::wstring& lzwPathProgram,
                                    bool bMemoryRefused, bool bGenerating)
{
    static std::atomic<std::uint8_t> s_nUnpackAnswer{255};
    if (!(IsRegularFile(lzwPathCustom) && LoadPackedLZWFile(lzwPathCustom, bMemoryRefused, false)) &&
        !(IsRegularFile(lzwPathProgram) && LoadPackedLZWFile(lzwPathProgram, bMemoryRefused, bGenerating))) {
        return false;
    }
    std::pair<std::unique_ptr<std::uint8_t[]>, std::uint64_t> unpacked{nullptr, 0};
    try {
        unpacked = m_pPackedBuffer->UnpackAll();
    } catch (const std::exception&) {
        unpacked = {nullptr, 0};
    }
    if (!unpacked.first || unpacked.second < m_nPositionCount * m_nElementSize) {
        if (!bGenerating) {
            m_pPackedBuffer.reset();
            m_nStorageKind = kStoragePlainArray;
            return false;
        }
        // A generation may go on working from the packed buffer.
        std::uint8_t nAnswer = s_nUnpackAnswer.load();
        if (nAnswer == 255) {
            nAnswer = AskYesNo(GetLanguageText(kTextUnpackQuestion), kCaptionInformation) ? 1 : 0;
            s_nUnpackAnswer.store(nAnswer);
        }
        if (nAnswer == 1) {
            return true;
        }
        m_pPackedBuffer.reset();
        m_nStorageKind = kStoragePlainArray;
        return false;
    }
    m_pData = std::move(unpacked.first);
    m_nDataSize = unpacked.second;
    if (g_Settings.AskIfSaveAfterDecompressAllToMem) {
        const std::wstring path = GetFileName(kPrecalcFileData, false, 0);
        if (AskYesNo(GetLanguageText(kTextSaveUnpacked) + path + L"?")) {
            if (WriteBytesToFile(path, m_pData.get(), m_nDataSize)) {
                ShowMessageOrLog(GetLanguageText(kTextFileSaved), kCaptionInfo, platform::UiIcon::Information);
            } else {
                ShowMessageOrLog(GetLanguageText(kTextErrorSaving) + path, kCaptionInformation,
                                 platform::UiIcon::Information);
            }
        }
    }
    m_pPackedBuffer.reset();
    m_nStorageKind = kStoragePlainArray;
    return true;
}

bool TGlobalRegister::OpenDataFile(const std::wstring& dataPath, bool bMemoryRefused, bool bGenerating)
{
    const bool bCustom = m_sTypeName.find('+') != std::string::npos;
    const std::string sPath = platform::WideToUtf8(dataPath);
    const int nHeader = ReadFirstFileByte(dataPath);
    const int nHeaderBits = nHeader < 0 ? 0 : nHeader;
    if (!bCustom && GetMenCount() >= 6) {
        if (nHeader < 0) {
            m_bCombinationMode = 0;
            ComputeDigitWeights(m_aDigitWeights.data());
        } else if ((nHeader & 2) != 0) {
            if (!BuildCombinationIndexes()) {
                return false;
            }
            ComputeDigitWeights(m_aDigitWeights.data());
        } else {
            m_bCombinationMode = 0;
            ComputeDigitWeights(m_aDigitWeights.data());
        }
    }
    m_nElementSize = (!bCustom && (nHeaderBits & 4) != 0 && m_sTypeName.size() >= 4) ? 2 : 1;
    m_nPositionCount = GetPositionCount();
    const std::uint64_t nCount = m_nPositionCount;
    const std::int64_t nFileSize = GetFileSizeByName(dataPath);
    const std::uint64_t nBudget = g_Settings.PrecalcLimitBytes;

    if (nFileSize >= 0 && static_cast<std::uint64_t>(nFileSize) == nCount / 4 && nCount / 4 > 0) {
        // A 2-bit array with its values file.
        if (m_pValuesFile != nullptr) {
            std::fclose(m_pValuesFile);
            m_pValuesFile = nullptr;
        }
        m_pValuesFile = platform::OpenFile(GetFileName(kPrecalcFileData, true, 0), "r+b");
        if (m_pValuesFile == nullptr) {
            WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": 2-bit array " + sPath +
                               " has no values file")
                                  .c_str());
            return false;
        }
        m_nValuesFilePosition = 0;
        m_b2BitMode = 1;
        const int nValuesHeader = std::fgetc(m_pValuesFile);
        if (nValuesHeader == EOF || !ReserveValuesQueues()) {
            std::fclose(m_pValuesFile);
            m_pValuesFile = nullptr;
            return false;
        }
        m_nValuesFilePosition = 1;
        m_nElementSize = (!bCustom && (nValuesHeader & 4) != 0 && m_sTypeName.size() >= 4) ? 2 : 1;
    } else {
        m_b2BitMode = 0;
        const std::uint64_t nExpected = nCount * m_nElementSize;
        if (nFileSize < 0 || static_cast<std::uint64_t>(nFileSize) < nExpected) {
            // A short file would leave positions without elements: no data at all.
            WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": data file " + sPath + " is " +
                               std::to_string(nFileSize) + " bytes, expected " + std::to_string(nExpected) +
                               " (truncated or unreadable)")
                                  .c_str());
            return false;
        }
        if (static_cast<std::uint64_t>(nFileSize) != nExpected) {
            char szSizes[96];
            std::snprintf(szSizes, sizeof szSizes, "\n\nFile size=%" PRIu64 "\nExpected file size=%" PRIu64,
                          static_cast<std::uint64_t>(nFileSize), nExpected);
            ShowMessageOrLog(GetLanguageText(kTextImproperSize) + dataPath + platform::Utf8ToWide(szSizes),
                             kCaptionWarning, platform::UiIcon::Warning);
        }
    }
    const std::uint64_t nSize = static_cast<std::uint64_t>(nFileSize);

    if (nSize < nBudget / 4 || nSize == 0 || m_b2BitMode || bGenerating) {
        FILE* pFile = platform::OpenFile(dataPath, "rb");
        const int nFirst = pFile == nullptr ? EOF : std::fgetc(pFile);
        if (nFirst == EOF) {
            if (pFile != nullptr) {
                std::fclose(pFile);
            }
            return false;
        }
        if (m_bHasPawns && ((nFirst & 1) != 0 || m_b2BitMode)) {
            m_bPawnSquares48 = 1;
        }
        m_pData.reset();
        m_nDataSize = 0;
        const bool bAllowed = (nSize <= GetMemoryAllowance(bGenerating) && !bMemoryRefused) || m_b2BitMode;
        if (bAllowed && (m_b2BitMode || EnsureGlobalRegisterMemory(nullptr, nSize, m_nTypeCode))) {
            if (AllocateData(nSize)) {
                m_pData[0] = static_cast<std::uint8_t>(nFirst);
                const std::size_t nRest = static_cast<std::size_t>(nSize - 1);
                const bool bWhole = std::fread(m_pData.get() + 1, 1, nRest, pFile) == nRest;
                std::fclose(pFile);
                if (!bWhole) {
                    m_pData.reset();
                    m_nDataSize = 0;
                    WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": reading " + sPath +
                                       " failed")
                                          .c_str());
                    return false;
                }
                if (!m_b2BitMode && m_bHasPawns) {
                    m_bPawnSquares48 = (nFirst & 1) != 0 ? 1 : 0;
                }
                if (!m_b2BitMode && !bGenerating &&
                    std::memchr(m_pData.get() + 1, 255, static_cast<std::size_t>(nSize - 1)) != nullptr) {
                    ShowMessageOrLog(L"Dane dla pozycji typu " + platform::Utf8ToWide(m_sTypeName) +
                                         L" wyglądają na nie do końca wygenerowane.",
                                     kCaptionWarning, platform::UiIcon::Warning);
                }
                m_nPositionCount = GetPositionCount();
                if (!m_b2BitMode && m_nDataSize < m_nPositionCount * m_nElementSize) {
                    m_pData.reset();
                    m_nDataSize = 0;
                    return false;
                }
                return true;
            }
            std::fclose(pFile);
            if (m_b2BitMode) {
                return false;
            }
        } else {
            std::fclose(pFile);
            if (m_b2BitMode) {
                return false;
            }
        }
    }

    // Disk access.
    m_pDiskFile = platform::OpenFile(dataPath, "rb");
    if (m_pDiskFile == nullptr) {
        return false;
    }
    OfferPackedCopies(dataPath, 3);
    return true;
}

bool TGlobalRegister::LoadLZ4File(const std::wstring& path)
{
    const std::uint64_t nCount = GetPositionCount();
    if (nCount > GetMemoryAllowance(IsGeneratingNow()) || !EnsureGlobalRegisterMemory(nullptr, nCount, m_nTypeCode)) {
        return false;
    }
    m_pData.reset();
    m_nDataSize = 0;
    const std::string sPath = platform::WideToUtf8(path);
    // A file that cannot hold the type's elements, or that is larger than any coding of
    // them, is not read at all.
    const std::int64_t nFileSize = GetFileSizeByName(path);
    if (nFileSize < 16 || static_cast<std::uint64_t>(nFileSize) > 2 * GetLZ4ChunkBound(nCount) + (1 << 20)) {
        WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": " + sPath + " has an impossible size")
                              .c_str());
        return false;
    }
    std::vector<char> file;
    if (!ReadWholeFile(path, file) || file.size() < 16) {
        return false;
    }
    const std::uint8_t* pBytes = reinterpret_cast<const std::uint8_t*>(file.data());
    // The declared size (container total, or chunk size; version '2' keeps it at 12).
    const std::uint32_t nDeclared = GetU32(pBytes + (pBytes[0] == 'L' && pBytes[3] == '2' ? 12 : 4));
    TByteBuffer decoded;
    if (!IsLZ4Magic(pBytes) || nDeclared < nCount || nDeclared > nCount + (1 << 16) ||
        !DecompressLZ4Chunk(std::span<const std::uint8_t>(pBytes, file.size()), decoded)) {
        WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": " + sPath +
                           " is not a valid LZ4 chunk or container")
                              .c_str());
        return false;
    }
    file = std::vector<char>();
    // The copy carries no header bits: 1-byte elements, pawns on 48 squares, no
    // combination numbering and no 2-bit states.
    m_nElementSize = 1;
    m_bPawnSquares48 = 1;
    m_bCombinationMode = 0;
    m_b2BitMode = 0;
    ComputeDigitWeights(m_aDigitWeights.data());
    m_nPositionCount = GetPositionCount();
    if (decoded.size() < m_nPositionCount) {
        WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": " + sPath + " holds " +
                           std::to_string(decoded.size()) + " elements, expected " +
                           std::to_string(m_nPositionCount))
                              .c_str());
        return false;
    }
    if (!AllocateData(decoded.size())) {
        return false;
    }
    std::memcpy(m_pData.get(), decoded.data(), decoded.size());
    m_nStorageKind = kStoragePlainArray;
    // A tool of the customised version: Ctrl and Shift held while a copy loads keep it
    // unpacked beside the copy.
    if (g_Settings.CustomizedVersion && platform::AreControlAndShiftDown()) {
        WriteBytesToFile(path + L".unpacked", m_pData.get(), m_nPositionCount);
    }
    return true;
}

bool TGlobalRegister::LoadPackedLZWFile(const std::wstring& path, bool bMemoryRefused, bool bGenerating)
{
    const std::string sPath = platform::WideToUtf8(path);
    std::uint8_t aHeader[32];
    {
        FILE* pFile = platform::OpenFile(path, "rb");
        if (pFile == nullptr) {
            return false;
        }
        const std::size_t nRead = std::fread(aHeader, 1, sizeof aHeader, pFile);
        std::fclose(pFile);
        if (nRead != sizeof aHeader) {
            WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": " + sPath + " is truncated").c_str());
            return false;
        }
    }
    const std::uint64_t nFirstWord = GetU64(aHeader);
    const std::uint32_t nBlockLength = GetU32(aHeader + 16);
    const std::uint16_t nFlags = GetU16(aHeader + 24);
    const bool bPlainDictionary = (nFirstWord >> 63) != 0;
    const std::uint64_t nPackedSize = nFirstWord & ~(std::uint64_t{1} << 63);
    if ((nFlags & 2) != 0) {
        if (!BuildCombinationIndexes()) {
            return false;
        }
        ComputeDigitWeights(m_aDigitWeights.data());
    } else {
        m_bCombinationMode = 0;
        ComputeDigitWeights(m_aDigitWeights.data());
    }
    const bool bWide = (nFlags & 4) != 0 && m_sTypeName.size() >= 4;
    m_nElementSize = bWide ? 2 : 1;
    std::unique_ptr<CRandomAccessPackedBufferBase> pBuffer = CreateLZWReader(nBlockLength, bWide, bPlainDictionary);
    if (!pBuffer) {
        WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": " + sPath +
                           " has an unknown block length")
                              .c_str());
        return false;
    }
    const bool bDiskAccess = bMemoryRefused || nPackedSize > g_Settings.PrecalcLimitBytes / 4;
    bool bOpened = false;
    try {
        bOpened = pBuffer->Load(path, bDiskAccess);
    } catch (const std::exception&) {
        bOpened = false;
    }
    m_nPositionCount = GetPositionCount();
    if (!bOpened || pBuffer->GetElementCount() < m_nPositionCount) {
        WriteGuiLog("%s", ("Precalculated data of type " + m_sTypeName + ": " + sPath +
                           " is damaged or does not hold the type's positions")
                              .c_str());
        return false;
    }
    if (!bGenerating && !EnsureGlobalRegisterMemory(nullptr, pBuffer->GetSize(), m_nTypeCode)) {
        return false;
    }
    m_pPackedBuffer = std::move(pBuffer);
    m_b2BitMode = 0;
    m_nStorageKind = kStoragePacked;
    return true;
}

void TGlobalRegister::OfferPackedCopies(const std::wstring& dataPath, int nLevel)
{
    const std::uint8_t nAsk = g_Settings.AskForGlobalRegisterRecompression;
    const std::uint8_t nPacked = g_Settings.UseDataPackedForRandomAccess;
    if (nAsk == 0 || !MayAskUserAboutPrecalcData()) {
        return;
    }
    const std::size_t nLetters = m_sTypeName.size();
    const std::uint16_t nFlags = static_cast<std::uint16_t>((m_bCombinationMode ? 2 : 0) + (m_nElementSize == 2 ? 4 : 0));
    if (nLevel >= 1 && nLetters == 3 && AskYesNo(GetLanguageText(kTextOfferRunLength) + dataPath)) {
        if (WriteRunLengthPackedFile(dataPath)) {
            ShowMessageOrLog(GetLanguageText(kTextDone), kCaptionInformation, platform::UiIcon::Information);
        }
    }
    if (m_nStorageKind == kStoragePlainArray && nPacked >= 2 && nLevel >= 2 && nLetters >= 3 &&
        AskYesNo(GetLanguageText(kTextOfferLZW) + dataPath)) {
        std::wstring packedPath;
        GetPackedFileName(dataPath, packedPath, true);
        std::unique_ptr<CRandomAccessPackedBufferBase> pWriter;
        if (m_nElementSize == 2) {
            pWriter = std::make_unique<CLZWWriter16>();
        } else {
            pWriter = std::make_unique<CLZWWriter8>();
        }
        bool bDone = false;
        try {
            if (m_pDiskFile != nullptr) {
                bDone = platform::SeekFile(m_pDiskFile, 0) &&
                        pWriter->WritePackedFileFromFile(packedPath, m_pDiskFile, m_nPositionCount, nFlags);
            } else if (m_pData) {
                bDone = pWriter->Pack(m_nPositionCount, m_pData.get(), true) && pWriter->Save(packedPath, true, nFlags);
            }
        } catch (const std::exception&) {
            bDone = false;
        }
        if (!bDone) {
            ShowMessageOrLog(GetLanguageText(kTextErrorOccurredDot), kCaptionInformation, platform::UiIcon::Information);
        }
    }
    if (m_nStorageKind == kStoragePlainArray && nPacked >= 3 && nLevel >= 3 && nLetters >= 3 &&
        AskYesNo(kTextOfferLZ4e + dataPath) && m_pDiskFile != nullptr) {
        std::wstring packedPath;
        GetPackedFileName(dataPath, packedPath, false);
        const bool bDone = platform::SeekFile(m_pDiskFile, 0) &&
                           WriteLZ4eRandomAccessFile(packedPath, m_pDiskFile, m_nPositionCount * m_nElementSize, nFlags);
        if (!bDone) {
            ShowMessageOrLog(GetLanguageText(kTextErrorOccurredDot), kCaptionInformation, platform::UiIcon::Information);
        }
    }
}

std::vector<std::uint8_t> EncodeRunLengthImage(const std::uint8_t* pData, std::uint64_t nCount, bool& bEncodable)
{
    bEncodable = true;
    const std::uint64_t nBlocks = (nCount + kRunLengthBlock - 1) / kRunLengthBlock;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint8_t> stream;
    offsets.reserve(nBlocks);
    for (std::uint64_t nBlock = 0; nBlock < nBlocks; ++nBlock) {
        offsets.push_back(static_cast<std::uint32_t>(stream.size()));
        const std::uint64_t nEnd = std::min<std::uint64_t>(nCount, (nBlock + 1) * kRunLengthBlock);
        for (std::uint64_t i = nBlock * kRunLengthBlock; i < nEnd;) {
            const std::uint8_t v = pData[i];
            if (v >= 0x80 && v <= 0xFE) {
                bEncodable = false;
                return {};
            }
            std::uint64_t nRun = 1;
            while (i + nRun < nEnd && nRun < 128 && pData[i + nRun] == v) {
                ++nRun;
            }
            stream.push_back(v);
            if (nRun >= 2) {
                stream.push_back(static_cast<std::uint8_t>(0x7F + (nRun - 1)));
            }
            i += nRun;
        }
    }
    const std::uint64_t nSize = 8 + 4 * nBlocks + stream.size();
    std::vector<std::uint8_t> image(static_cast<std::size_t>(nSize));
    PutU32(image.data(), static_cast<std::uint32_t>(nSize));
    PutU32(image.data() + 4, static_cast<std::uint32_t>(nBlocks));
    for (std::uint64_t b = 0; b < nBlocks; ++b) {
        PutU32(image.data() + 8 + 4 * b, offsets[b]);
    }
    if (!stream.empty()) {
        std::memcpy(image.data() + 8 + 4 * nBlocks, stream.data(), stream.size());
    }
    return image;
}

bool TGlobalRegister::WriteRunLengthPackedFile(const std::wstring& dataPath)
{
    const std::uint64_t nCount = m_nPositionCount;
    if (m_pDiskFile != nullptr && !m_pData) {
        if (!AllocateData(nCount)) {
            ShowMessageOrLog(GetLanguageText(kTextNotEnoughMemory), kCaptionError, platform::UiIcon::Error);
            return false;
        }
        const bool bRead = platform::SeekFile(m_pDiskFile, 0) &&
                           std::fread(m_pData.get(), 1, static_cast<std::size_t>(nCount), m_pDiskFile) == nCount;
        if (!bRead) {
            m_pData.reset();
            m_nDataSize = 0;
            ShowMessageOrLog(GetLanguageText(kTextReadError), kCaptionError, platform::UiIcon::Error);
            return false;
        }
        std::fclose(m_pDiskFile);
        m_pDiskFile = nullptr;
    }
    if (!m_pData || m_nDataSize < nCount || nCount == 0) {
        return false;
    }
    bool bEncodable = true;
    std::vector<std::uint8_t> image = EncodeRunLengthImage(m_pData.get(), nCount, bEncodable);
    if (!bEncodable || image.size() > 0xFFFFFFFFull) {
        return false;
    }
    wchar_t szRatio[160];
    std::swprintf(szRatio, sizeof szRatio / sizeof szRatio[0], GetLanguageText(kTextSaveRatio),
                  static_cast<double>(image.size()) * 100.0 / static_cast<double>(nCount));
    if (!AskYesNo(szRatio)) {
        return false;
    }
    TByteBuffer packed;
    std::wstring packedPath;
    GetPackedFileName(dataPath, packedPath, false);
    if (!CompressLZ4e(image, packed) || !WriteBytesToFile(packedPath, packed.data(), packed.size())) {
        ShowMessageOrLog(GetLanguageText(kTextErrorOccurred), kCaptionInformation, platform::UiIcon::Information);
        return false;
    }
    return true;
}
