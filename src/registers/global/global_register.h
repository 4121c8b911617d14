// The precalculated data of one position type (a set of men besides the two kings).
//
// A register knows its type (name, code, pawn and combination-mode flags, the combination
// indexes of the runs of equal men and the digit weights), turns a position into the index
// of its element, and holds the elements in one of four forms: a plain array in memory
// (1 or 2 bytes per position, or 2-bit states during a generation), a run-length image, a
// random-access packed buffer, or the open data file read element by element. The
// register cache (global_register_cache.h) creates, loads, counts and destroys registers.
//
// Element values: 0 White does not force mate, v >= 1 White mates in v moves, 255 in
// 1-byte arrays "not decided". Lookups answer in plies: 2v - 1, 0, or 0xFFFF for no data.
#pragma once

#include "registers/global/combination_index.h"
#include "registers/global/lzw_buffer.h"
#include "platform/sync.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct TChessboard;
struct CSquareSet;

// The lookup result for "no data": the type or the position has no stored result.
inline constexpr std::uint16_t kNoPrecalcData = 0xFFFF;

// Storage kinds of a register's elements.
inline constexpr std::uint8_t kStoragePlainArray = 0;
inline constexpr std::uint8_t kStorageRunLength = 1;
inline constexpr std::uint8_t kStoragePacked = 2;

// File kinds of TGlobalRegister::GetFileName.
inline constexpr int kPrecalcFileData = 0;       // ".precalc"
inline constexpr int kPrecalcFileLZ4 = 1;        // ".precalc.lz4"
inline constexpr int kPrecalcFileLZW = 2;        // ".precalc.packed.lzw"
inline constexpr int kPrecalcFileLZ4e = 3;       // ".precalc.packed.lz4"

// Elements per block of the run-length image.
inline constexpr std::uint32_t kRunLengthBlock = 2048;

// Returned by the index routines for a position that lacks a man of the register's type:
// such a position has no element, and the value is above every position count.
inline constexpr std::uint64_t kNoPositionIndex = ~std::uint64_t{0};

class TGlobalRegister {
public:
    static constexpr std::size_t kMaxLetters = 8;

    // An empty register (no name, code 0); the generation fills it in.
    TGlobalRegister();
    // The register of a plain type, its name spelled from the code.
    explicit TGlobalRegister(std::uint64_t nTypeCode);
    // The register of a custom type: its name from the position and the fixed squares,
    // the fixed set and the renumbering of the free squares filled, the low bit of the
    // key marking it custom.
    TGlobalRegister(std::uint64_t nTypeCode, const TChessboard& position, const CSquareSet& fixedSquares);
    ~TGlobalRegister();
    // Gives a register its plain type: the name spelled from the code, the letter tables
    // and digit weights.
    void SetPlainType(std::uint64_t nTypeCode);
    // Gives a register the custom type of the position with the fixed squares; with
    // bWithoutReach the name leaves out the reach groups of the free black pawns.
    void SetCustomType(std::uint64_t nTypeCode, const TChessboard& position, const CSquareSet& fixedSquares,
                       bool bWithoutReach);
    TGlobalRegister(const TGlobalRegister&) = delete;
    TGlobalRegister& operator=(const TGlobalRegister&) = delete;

    // Names of the type and its men.
    std::string m_sTypeName;
    std::uint64_t m_nTypeCode = 0;
    std::array<std::uint8_t, kMaxLetters> m_aPawnFlags{};      // per letter before "+": 1 for P or p
    std::array<std::uint64_t, kMaxLetters> m_aDigitWeights{};  // letters, black king, white king
    std::uint8_t m_bLoaded = 0;
    std::uint8_t m_bHasPawns = 0;
    std::uint8_t m_bPawnSquares48 = 0;   // pawn digits run over ranks 2 to 7 only
    std::uint8_t m_bHasX = 0;
    std::uint8_t m_bCombinationMode = 0;  // runs of equal letters are one digit
    // At the first letter of each run of 2 .. 5 equal letters (combination mode only).
    std::vector<std::unique_ptr<CMappingCombinationIndexIntoSetBase>> m_vRunIndexes;
    std::vector<std::uint8_t> m_vRunLengths;
    std::vector<std::uint64_t> m_vRunCounts;
    std::uint8_t m_b2BitMode = 0;
    // Custom types only: squares of the fixed men and the numbering of the other squares
    // (255 for a fixed square, else its number among the free squares in a1..h8 order).
    std::set<std::uint8_t> m_setFixedSquares;
    std::array<std::uint8_t, 64> m_aSquareRenumbering{};

    // Number of men on the board: name length + 2.
    std::uint8_t GetMenCount() const;
    // Number of pawn letters before the first "+", one flag per letter into aFlags.
    std::uint32_t GetPawnMask(std::uint8_t* aFlags) const;
    // Place values of the index digits: one per letter, then the black king's and the
    // white king's; nothing for custom names.
    void ComputeDigitWeights(std::uint64_t* aWeights) const;
    // Builds the combination indexes of the runs of 2 .. 5 equal letters of names with at
    // least four letters; true when at least one was built. Stops (false) when memory runs out.
    bool BuildCombinationIndexes();

    // Index of a position in this register: for types with and without pawns, and for
    // custom types (the first two hand custom types to the third).
    std::uint64_t GetPawnTypeIndex(const TChessboard& position) const;
    std::uint64_t GetPieceTypeIndex(const TChessboard& position) const;
    std::uint64_t GetCustomTypeIndex(const TChessboard& position) const;
    // The index of a position of this type by the routine of its kind (with or without
    // pawns), and the placement of an index on a board (no white-piece cache); false for an
    // invalid placement.
    std::uint64_t GetIndexOfPosition(const TChessboard& position) const
    {
        return m_bHasPawns ? GetPawnTypeIndex(position) : GetPieceTypeIndex(position);
    }
    bool SetPositionFromIndex(std::uint64_t nIndex, TChessboard& board) const
    {
        return m_bHasPawns ? SetUpPositionFromIndex<1, 0>(nIndex, board) : SetUpPositionFromIndex<0, 0>(nIndex, board);
    }

    // The index of a board of this type (P = 1 with pawns), and the placement of an index
    // (C = 1 also fills the board's white-piece cache); false for an invalid placement.
    template <int P>
    std::uint64_t GetPositionIndex(const TChessboard& board) const;
    template <int P, int C>
    bool SetUpPositionFromIndex(std::uint64_t nIndex, TChessboard& board) const;

    // The same on bare squares (a1 = 0): the 64 piece codes and the two king squares.
    template <int P>
    std::uint64_t ComputeIndexOfSquares(const std::uint8_t* pSquares, std::uint8_t nWhiteKing,
                                        std::uint8_t nBlackKing) const;
    // Writes the 64 squares and the king squares of an index; false for an invalid
    // placement. aPlacedCodes/aPlacedSquares receive the men in placement order (optional).
    template <int P>
    bool PlaceIndexOnSquares(std::uint64_t nIndex, std::uint8_t* pSquares, std::uint8_t& nWhiteKing,
                             std::uint8_t& nBlackKing, std::uint8_t* aPlacedSquares) const;

    // The fixed men of a custom name on a board (pBoard[s] = piece code) and their squares;
    // false for a plain name, a group that cannot be read or a square named twice.
    bool ParseCustomTypeFixedPieces(std::uint8_t* pBoard, CSquareSet& squares) const;
    // Custom names: whether a reach group "(xy)" follows the letter at name position p, and
    // its square (-1 when the group is malformed).
    bool HasReachGroupAt(std::size_t p) const { return p + 4 < m_sTypeName.size() && m_sTypeName[p + 1] == '('; }
    int GetReachSquareAt(std::size_t p) const;
    // The squares a free black pawn with reach square t can stand on: t and the free squares
    // below it on its file, down to the first fixed one.
    std::uint32_t GetReachRunLength(int t) const;
    // Square of the man of the letter at name position n of a custom name in the position;
    // 255 when absent.
    std::uint8_t GetCustomPieceSquare(const TChessboard& position, std::uint32_t n) const;

    // ---- Data and files -------------------------------------------------------------

    // Number of elements of the type (in the present combination mode).
    std::uint64_t GetPositionCount() const;
    // The figure the memory budget counts for this register (0 in disk access).
    std::uint64_t GetMemorySize() const;
    bool IsLoaded() const { return m_bLoaded != 0; }
    bool HasOpenFile() const { return m_pDiskFile != nullptr; }
    RandomAccessLZWBuffer::CRandomAccessPackedBufferBase* GetPackedBuffer() const { return m_pPackedBuffer.get(); }
    // True when the elements are held in another form than the plain array (storage kind
    // not kStoragePlainArray).
    bool HasPackedStorage() const { return m_nStorageKind != kStoragePlainArray; }
    // Path of a data file: kind kPrecalcFile*, the values file (".details") or not,
    // folder variant 0 (the program's "Precalc" folder) or 1 (the PrecalcPath setting).
    std::wstring GetFileName(int nKind, bool bValuesFile, int nFolderVariant) const;

    // The stored result of the position (White to move) in plies: 2v - 1 for a mate in v
    // moves, 0 for no mate, kNoPrecalcData when nothing is known; the raw 2-bit state in
    // 2-bit mode. Safe from any number of threads at once.
    std::uint16_t IsMateByIndex(const TChessboard& position);
    // The same for an element index; an index at or beyond the position count (also
    // kNoPositionIndex) has no data.
    std::uint16_t GetResultByIndex(std::uint64_t nIndex);
    // Stores a value (moves, not plies) for an index.
    void SetMateByIndex(std::uint64_t nIndex, std::uint16_t nValue);

    // Values file of 2-bit mode: opened (created with size zero bytes when absent).
    FILE* OpenDetailsFile(const std::wstring& path, std::uint64_t nSize);
    // Queues a value for the values file, flushing a full queue; false when a write failed.
    bool SetBitData(std::uint64_t nIndex, std::uint16_t nValue);
    // Writes the flush buffers (bQueue false) or the queue itself (bQueue true).
    bool FlushDetails(bool bQueue);
    // Closes the values file (queued values not yet written stay queued).
    void CloseDetailsFile();

    // Finds the type's data files and loads them in the form the settings choose.
    bool Load(bool bGenerating, bool bPreferMemory);
    bool LoadLZ4File(const std::wstring& path);
    bool LoadPackedLZWFile(const std::wstring& path, bool bMemoryRefused, bool bGenerating);
    // Offers to build packed copies of a data file (level 3 after a disk-access open).
    void OfferPackedCopies(const std::wstring& dataPath, int nLevel);
    // Writes the run-length image of the data, packed as one LZ4e chunk, beside the data file.
    bool WriteRunLengthPackedFile(const std::wstring& dataPath);
    // Takes a run-length image (storage kind 1); false when its table is inconsistent.
    bool SetRunLengthImage(std::vector<std::uint8_t> image);
    // Frees the data and closes the files.
    void Unload();

    // ---- Generation and the longest stored mate -------------------------------------

    // The plain one-byte array of the elements (null in any other storage form) and its size.
    std::uint8_t* GetPlainData() { return m_nStorageKind == kStoragePlainArray && !m_b2BitMode && !m_pDiskFile ? m_pData.get() : nullptr; }
    std::uint64_t GetPlainDataSize() const { return m_nDataSize; }
    // The two-bit states of a register under generation in bit mode (null otherwise).
    std::uint8_t* GetTwoBitData() { return m_b2BitMode && !m_pDiskFile ? m_pData.get() : nullptr; }
    // Replaces the data by zeroed two-bit states, four indexes per byte.
    bool AllocateGenerationBits();
    // Replaces the data by a plain array of one byte per index, every byte nFill; false when
    // the memory cannot be had.
    bool AllocateGenerationArray(std::uint8_t nFill);
    // The longest stored mate in moves (0 for none); the set receives at most nLimit
    // indexes holding it, one per placement; with bUseCache the ".idx" cache answers when it
    // was built from the present data file, and slow forms write it.
    std::uint16_t FindMaxMateIndexes(std::set<std::uint64_t>& indexes, std::uint64_t nLimit, bool bUseCache);
    bool SaveMaxMateIndexes(std::uint16_t nValue, const std::set<std::uint64_t>& indexes) const;
    // 0xFFFF when the cache file is missing, short, or built from other data.
    std::uint16_t LoadMaxMateIndexes(std::set<std::uint64_t>& indexes) const;
    bool HasRepeatedLetter() const;

    std::wstring m_wsExplicitFileName;  // replaces the derived file name when set
    std::uint8_t m_bUnderGeneration = 0;
    std::uint8_t m_nElementSize = 1;     // bytes per element
    std::uint8_t m_nStorageKind = kStoragePlainArray;
    std::uint8_t m_bFullAnalysis = 1;

private:
    void DeriveLetterTables();
    bool HasRunAt(std::size_t i) const
    {
        return m_bCombinationMode && i < m_vRunLengths.size() && m_vRunLengths[i] >= 2 && m_vRunIndexes[i];
    }
    std::uint32_t GetLetterRadix(std::size_t i) const { return m_aPawnFlags[i] && m_bPawnSquares48 ? 48 : 64; }
    std::uint32_t GetLetterOffset(std::size_t i) const { return m_aPawnFlags[i] && m_bPawnSquares48 ? 8 : 0; }

    // Derived from the name: the letters of a plain name, their piece codes, for each
    // board piece code the first letter that takes it (255 none) and the number of equal
    // letters from there.
    std::uint8_t m_nLetters = 0;
    std::array<std::uint8_t, kMaxLetters> m_aLetterPieceCodes{};
    std::array<std::uint8_t, kMaxLetters> m_aEqualLetters{};
    std::array<std::uint8_t, 256> m_aFirstLetterOfCode{};

    // Data. The array (or run-length image) and its size in bytes; every read is checked
    // against the size, so a short or damaged file can never be read beyond its end.
    std::unique_ptr<std::uint8_t[]> m_pData;
    std::uint64_t m_nDataSize = 0;
    std::uint64_t m_nPositionCount = 0;  // fixed when the data are loaded
    FILE* m_pDiskFile = nullptr;          // disk access: the open data file
    std::unique_ptr<RandomAccessLZWBuffer::CRandomAccessPackedBufferBase> m_pPackedBuffer;
    std::atomic<std::uint8_t> m_bReadFailureLogged{0};

    // Values file of 2-bit mode and its write queue: a full queue of kValuesQueueLength
    // values is handed to the flush vectors and written.
    static constexpr std::size_t kValuesQueueLength = 16384;
    FILE* m_pValuesFile = nullptr;
    platform::CriticalSection m_queueLock{2000};
    platform::CriticalSection m_flushLock;
    std::vector<std::uint64_t> m_vQueueIndexes;
    std::vector<std::uint16_t> m_vQueueValues;
    std::vector<std::uint64_t> m_vFlushIndexes;
    std::vector<std::uint16_t> m_vFlushValues;
    std::uint64_t m_nValuesFilePosition = 0;

    std::uint16_t ReadRunLengthElement(std::uint64_t nIndex) const;
    std::uint16_t ReadFromDisk(std::uint64_t nIndex);
    void LogReadFailure(const char* szWhat);
    bool OpenDataFile(const std::wstring& dataPath, bool bMemoryRefused, bool bGenerating);
    bool UnpackLZWCopy(const std::wstring& lzwPathCustom, const std::wstring& lzwPathProgram,
                       bool bMemoryRefused, bool bGenerating);
    bool AllocateData(std::uint64_t nSize);
    // Room for a full queue and its flush copy; false when memory is short.
    bool ReserveValuesQueues();
};

// A scratch file of the generation, removed when the guard goes.
class TemporaryFileGuard {
public:
    explicit TemporaryFileGuard(std::string sPath) : m_sPath(std::move(sPath)) {}
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;
    const std::string& GetPath() const { return m_sPath; }

private:
    std::string m_sPath;
};

// Lock around the seek and read of an element of every register in disk access.
platform::CriticalSection& GetGlobalRegisterDiskLock();
// Lock around the 2-bit writes of the generation.
platform::CriticalSection& GetGlobalRegisterBitLock();

// Name of a packed copy of a data file: a path containing ".LZ4" (searched from the end)
// has the part from its last "." replaced, otherwise the extension is appended:
// ".packed.lzw" (bLZW) or ".packed.lz4".
bool GetPackedFileName(const std::wstring& dataPath, std::wstring& packedPath, bool bLZW);
// The first byte of a file; -1 when it cannot be opened or is empty.
int ReadFirstFileByte(const std::wstring& path);
// Writes the bytes as the whole content of a file; false when the file cannot be opened
// (*pOpened false) or a byte is not written. A failed write leaves what it wrote.
bool WriteWholeFile(const std::wstring& path, const std::uint8_t* pData, std::uint64_t nSize,
                    bool* pOpened = nullptr);

// Questions and warnings of the loader go to the user only on a thread that holds this
// scope (the thread that prepares a run, the window thread). Elsewhere a question takes
// its default answer and a message goes to the application log: a search thread never
// waits for a dialog.
class CGlobalRegisterDialogScope {
public:
    CGlobalRegisterDialogScope();
    ~CGlobalRegisterDialogScope();
    CGlobalRegisterDialogScope(const CGlobalRegisterDialogScope&) = delete;
    CGlobalRegisterDialogScope& operator=(const CGlobalRegisterDialogScope&) = delete;

private:
    bool m_bSaved;
};
bool MayAskUserAboutPrecalcData();
// The warning "Cannot load subregister: memory quota for data generation exceeded": a
// message box where the user may be asked, otherwise a line in the application log.
void ShowPrecalcQuotaWarning();
// The run-length image of nCount 1-byte elements (blocks of kRunLengthBlock); bEncodable
// false (and no image) when an element lies in 0x80..0xFE, which the stream cannot carry.
std::vector<std::uint8_t> EncodeRunLengthImage(const std::uint8_t* pData, std::uint64_t nCount, bool& bEncodable);
