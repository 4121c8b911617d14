#include "registers/register_files.h"

// Minimal form: the register file writer is not there yet; saving reports failure, so
// the autosave keeps the previous file.
uint8_t SaveRegisterFile(TChessProblem*, const std::wstring&, bool, bool) { return 0; }

// Minimal form: writes no description files yet.
void WriteAutoSaveDescription(TChessProblem*, const std::wstring&, const std::wstring&) {}
