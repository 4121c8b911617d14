#pragma once
// Lookups of precalculated endgame data that the make-moves make to mark positions the
// data covers. The register cache serves them; the first argument is not read.
#include <cstdint>

struct TChessboard;
class TGlobalRegister;

// The register of the position's material type with one user counted for the caller,
// loaded when needed, or null; release it with MarkGlobalRegisterUsed.
TGlobalRegister* GetGlobalRegisterForBoard(const void* pIgnored, const TChessboard& position);
// The same lookup, used inside quicker-mate sub-searches.
TGlobalRegister* GetGlobalRegisterForPosition(const void* pIgnored, const TChessboard& position);
// Ends one use of a register.
void MarkGlobalRegisterUsed(const void* pIgnored, TGlobalRegister* pRegister, bool bForce);
// The register reads its data from disk (an open data file, or a packed buffer in disk
// access mode).
bool IsGlobalRegisterReadFromDisk(const TGlobalRegister* pRegister);
// The cache's type map holds, for the type code, a register loaded whole in memory (no
// open data file, no packed data); looked up under the type-map lock.
bool IsTypeLoadedInMemory(uint64_t nTypeCode);
