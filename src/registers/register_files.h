#pragma once
// Temporary-register files: saving a register (also the autosave) and the autosave
// description files.
#include <cstdint>
#include <string>

class TChessProblem;

// Saves the problem's temporary register to the file: 0 failure, 1 written, 255 written
// uncompressed because compression was skipped. bAutosave suppresses every message box
// and takes the size limit from the setting AutoSaveMB.
uint8_t SaveRegisterFile(TChessProblem* pProblem, const std::wstring& wsPath, bool bCompress, bool bAutosave);

// Writes the autosave ini file and, when its path is not empty, the autosave problem file.
void WriteAutoSaveDescription(TChessProblem* pProblem, const std::wstring& wsIniPath,
                              const std::wstring& wsProblemPath);
