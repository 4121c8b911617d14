#pragma once
// The special heuristics: one bit of a position's Heur word each, their names and the
// display text of their parameters.
#include <cstdint>
#include <string>

struct TChessboard;

inline constexpr uint32_t SH_AREKINGSNEAR = 0x1;
inline constexpr uint32_t SH_SWEEPINGWHITEROOK = 0x2;
inline constexpr uint32_t SH_KEEPKINGONTHEEDGE = 0x4;
inline constexpr uint32_t SH_ONECOLORPLAYPOSSIBLE = 0x8;
inline constexpr uint32_t SH_ZUGZWANGTRIANGLES = 0x10;
inline constexpr uint32_t SH_DONTLEAVEMAINDIAGONAL = 0x20;
inline constexpr uint32_t SH_KEEPKINGWITHINEXTEDGE = 0x40;
inline constexpr uint32_t SH_DONTLETFIGUREUNBLOCK = 0x80;
inline constexpr uint32_t SH_FINDFORCEDMATE = 0x200;
inline constexpr uint32_t SH_DONTRECEDEBLACKKING = 0x400;
inline constexpr uint32_t SH_DONTLETPROMOTEDQUEENMOVE = 0x800;
inline constexpr uint32_t SH_KEYLINE = 0x1000;
inline constexpr uint32_t SH_KEYDIAGONAL = 0x2000;
inline constexpr uint32_t SH_SAVEQUEENROOK = 0x4000;  // named "SH_SAVEQUEEN/ROOK"
inline constexpr uint32_t SH_DONTLOSEANYFIGURES = 0x8000;
inline constexpr uint32_t SH_DONTLETBLACKQUEENCHECKTWICE = 0x10000;
inline constexpr uint32_t SH_USEBLOCKBLACKPAWNSLEVEL = 0x20000;
inline constexpr uint32_t SH_KEYSQUARE = 0x40000;
inline constexpr uint32_t SH_ASSERTBLACKKINGSURROUNDED = 0x80000;
inline constexpr uint32_t SH_SINGLEQUEENMATE = 0x100000;
inline constexpr uint32_t SH_3MOVESTOMATE = 0x200000;
inline constexpr uint32_t SH_KEYWHITEFIGURE = 0x400000;
inline constexpr uint32_t SH_CAPTUREKNIGHT = 0x800000;
inline constexpr uint32_t SH_SKIPWORSTWHITEMOVES = 0x1000000;
inline constexpr uint32_t SH_DONTLETPROMOTEDFIGUREMOVE = 0x2000000;
inline constexpr uint32_t SH_KEEPKINGNEARCORNER = 0x4000000;
inline constexpr uint32_t SH_SEASNAKE = 0x8000000;
inline constexpr uint32_t SH_REDUCTIONTOGLOBREGPOS = 0x40000000;
inline constexpr uint32_t SH_ZUGZWANG = 0x80000000;

// The name of one heuristic bit ("SH_SEASNAKE"); "..." for anything that is not exactly
// one named bit. The texts are static.
const char* GetSpecialHeuristicName(uint32_t nBit);

// The display text of one heuristic's parameters in a position; empty when it has none.
std::string GetSpecialHeuristicText(uint32_t nBit, const TChessboard* pPosition);

// The Heur word of the main line: positions inside a quicker-mate search show that of the
// nearest ancestor (two plies at a time) whose context runs none.
uint32_t GetMainLineHeur(const TChessboard& position);
