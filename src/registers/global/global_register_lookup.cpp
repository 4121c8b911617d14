#include "registers/global/global_register_lookup.h"

// Minimal form: no register cache exists yet; every lookup finds no register.
TGlobalRegister* GetGlobalRegisterForBoard(const void*, const TChessboard&) { return nullptr; }

// Minimal form: no register cache exists yet; every lookup finds no register.
TGlobalRegister* GetGlobalRegisterForPosition(const void*, const TChessboard&) { return nullptr; }

// Minimal form: no register is ever handed out, so there is nothing to release.
void MarkGlobalRegisterUsed(const void*, TGlobalRegister*, bool) {}

// Minimal form: no register is ever handed out.
bool IsGlobalRegisterReadFromDisk(const TGlobalRegister*) { return false; }

// Minimal form: the type map is empty.
bool IsTypeLoadedInMemory(uint64_t) { return false; }
