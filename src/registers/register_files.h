#pragma once
// Temporary-register files (".tmpReg"): saving a register (also the autosave), loading it
// back, the load statistics and the autosave description files.
//
// The register stream, little-endian, is a sequence of units:
//   table header, 12 bytes: i32 -1 (FF FF FF FF), i64 heuristic key (0 = the own table);
//   item record, 68 bytes: u16 MovesMate, u16 MovesNoMate, the 64-byte key.
// Items belong to the table of the last header. A file is the stream itself, or one
// "LZ4 " chunk or "lz4 " container holding it.
#include <cstdint>
#include <cstdio>
#include <string>

class TChessProblem;

inline constexpr uint32_t REGISTER_FILE_HEADER_BYTES = 12;
inline constexpr uint32_t REGISTER_FILE_ITEM_BYTES = 68;

// Filled by the loaders when the caller passes one. The caller sets the counters to 0, the
// smallest class to 65,535 and the largest to 0 (the default values).
struct TRegisterLoadStatistics {
    uint64_t m_nRecords = 0;
    uint64_t m_nSubregisterNoMate = 0;   // sub-register records with MovesNoMate set
    uint64_t m_nSubregisterMate = 0;     // sub-register records with MovesMate set
    uint64_t m_nOwnMate = 0;             // own-table records with MovesMate set
    uint64_t m_nOwnNoMate = 0;           // own-table records with MovesNoMate set
    uint16_t m_nSmallestClass = 65535;   // depth class = max(MovesMate, MovesNoMate)
    uint16_t m_nLargestClass = 0;
};

// Saves the problem's temporary register to the file: 0 failure, 1 written, 255 written
// uncompressed because compression was skipped. bAutosave suppresses every message box
// and takes the size limit from the setting AutoSaveMB; otherwise nLimitMB is the size
// entered in the save-register dialog. The file replaces an older one only when complete.
uint8_t SaveRegisterFile(TChessProblem* pProblem, const std::wstring& wsPath, bool bCompress, bool bAutosave,
                         uint32_t nLimitMB = 0);

// The text shown after "File has been read: " (English only, as the figures' labels).
std::wstring FormatLoadStatistics(const TRegisterLoadStatistics& stats);

// Writes the autosave ini file and, when its path is not empty, the autosave problem file.
void WriteAutoSaveDescription(TChessProblem* pProblem, const std::wstring& wsIniPath,
                              const std::wstring& wsProblemPath);
