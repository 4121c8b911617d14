// Generation of the precalculated tables and the mate test by precalculated data.
//
// A plain type is generated level by level: odd level L asks, for every undecided index
// with White to move, whether White mates in (L + 1) / 2 moves; even level L asks, with
// Black to move, whether every black move leads to a White mate within L - 1 plies. During
// the generation each element is one byte: the low seven bits hold White's result (0x7F
// undecided, 0 no mate or no position, n mate in n moves) and bit 7 marks "Black to move is
// lost". The final level 255 turns undecided elements into 0 and strips bit 7. Index 0
// (never a position: both kings on a1) holds the header byte.
//
// Files beside the data file D: D + ".iter" (the last completed level, u32 little-endian),
// D + ".SAVE_PENDING" (exists only while D is rewritten), D + ".lz4" (the final copy).
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct TChessboard;
class TChessProblem;
class TGlobalRegister;

// Progress of a level: (mate in moves, percent, 1 for a Black-to-move level, at-least value).
using TGenerationProgress = void (*)(std::uint16_t nMate, double dPercent, int nBlackToMove, std::uint16_t nAtLeast);

// The record of one generation worker for one level.
struct TGeneratorThreadParam {
    TGlobalRegister* m_pGenerator = nullptr;
    TGlobalRegister* m_pRegister = nullptr;  // the register whose data the level reads and writes
    TChessProblem* m_pProblem = nullptr;
    TChessboard* m_pBoard = nullptr;
    std::uint16_t m_nLevel = 0;
    std::int16_t m_nLevelBound = 0;
    TGenerationProgress m_pfnProgress = nullptr;
    std::atomic<std::uint64_t>* m_pLastProgress = nullptr;
    std::atomic<std::uint8_t>* m_pAllDecided = nullptr;
    std::atomic<std::uint64_t>* m_pNewResults = nullptr;
    std::uint64_t m_nThreadCount = 1;
    std::uint64_t m_nThreadIndex = 0;
    std::int8_t m_nResult = -2;
    std::atomic<std::uint8_t>* m_pErrorFlag = nullptr;
};

// Prepares a worker's board for the type: piece counters from the letters, the white piece
// cache flag (cleared for a second white queen or a third white rook, bishop or knight).
// Throws "Error in InitForGenerator" for any other letter.
void InitForGenerator(TChessboard& board, const std::string& sTypeName);
// Records the number of indexes for the progress percentage.
void InitGeneratorProgress(const std::uint8_t* aPawnFlags, std::uint64_t nCount);
// The progress callback of the command: the status text of the program.
void ShowGenerationProgress(std::uint16_t nMate, double dPercent, int nBlackToMove, std::uint16_t nAtLeast);
// The text ShowGenerationProgress shows.
std::wstring FormatGenerationProgress(std::uint16_t nMate, double dPercent, int nBlackToMove, std::uint16_t nAtLeast);

// One level of one worker over indexes first, first + stride, ...: 1 done, 0 stopped by the
// error flag or failed, 255 stopped because the solve state became "stop".
template <int C, int P, int W, int S>
std::uint8_t GenerateLevelOfWorker(TGlobalRegister* pGenerator, TChessProblem* pProblem, TChessboard* pBoard,
                                   TGlobalRegister* pRegister, std::uint16_t nLevel, std::uint16_t nBound,
                                   TGenerationProgress pfnProgress, std::atomic<std::uint64_t>* pLastProgress,
                                   std::atomic<std::uint8_t>* pAllDecided, std::atomic<std::uint64_t>* pNewResults,
                                   std::uint64_t nStride, std::uint64_t nFirst, std::atomic<std::uint8_t>* pStop);
// The worker's thread routine and the instance selection.
void GeneratorThreadProc(TGeneratorThreadParam* pParam);
template <int C>
std::int8_t RunGenerateMainLoop(TGeneratorThreadParam* pParam);

// White to move with n plies: White mates within n plies (the evaluation of odd levels).
template <int P, int S>
bool FindMateForGenerator(TChessboard& board, TGlobalRegister& reg, std::int16_t nPlies, std::uint64_t nIndex);
// Black to move with n plies: every black move leads to a White mate within n - 1 plies.
template <int P, int S>
bool FindBlackLossForGenerator(TChessboard& board, TGlobalRegister& reg, std::int16_t nPlies, std::uint64_t nIndex);
template <int P>
bool FindBlackLossByGlobalRegister(TChessboard& board, TGlobalRegister& reg, std::int16_t nPlies, std::uint64_t nIndex);

// White to move mates in n moves, every line inside types whose data exist; moves from a
// fixed square, and onto a fixed square outside the second list, are not tried.
bool FindMateByGlobalRegister(TChessboard& position, std::uint16_t nMoves, const std::set<std::uint8_t>& fixedSquares,
                              const std::set<std::uint8_t>& secondList, bool bFullAnalysis);
// Black to move with 2a - 2 plies: every admitted black move loses within 2a - 3 plies.
bool DoAllBlackRepliesLoseByGlobalRegister(TChessboard& board, std::uint16_t nMoves,
                                           const std::set<std::uint8_t>& excluded,
                                           const std::set<std::uint8_t>& admitted, bool bUnused);
bool IsAttackedByFixedBlackPiece(TChessboard& position, std::uint8_t nSquare, const std::set<std::uint8_t>& fixedSquares);
// Compresses the buffer into one LZ4e chunk written to the file; false on any failure (a
// partial file is deleted).
bool CompressDataToLZ4eFile(const std::uint8_t* pData, std::uint64_t nSize, const std::wstring& path);

// The driver: generates the type of the problem's root position into reg (constructed for
// that type by the caller). 1 done, 0 failure, -1 cancelled or stopped.
std::int8_t GeneratePrecalculatedData(TGlobalRegister& reg, TChessProblem& problem, TGenerationProgress pfnProgress,
                                      std::uint32_t nThreads);
// Widens the one-byte values file of a bit-mode generation to two bytes per index (the
// bytes kept in V + ".BAK"), reopens it for reg with two-byte elements and writes the new
// header (two-byte values, combination mode and pawn flags of nHeader). False on failure.
bool WidenValuesFile(TGlobalRegister& reg, const std::wstring& valuesPath, std::uint64_t nCount, std::uint8_t nHeader);
// The error texts the workers of the last generation collected.
std::vector<std::wstring> GetGenerationErrors();
void AddGenerationError(const std::wstring& text);

// Longest mate of the plain type spelled by the name (0 when it has no data), and over the
// types one capture or one promotion leads to.
std::uint16_t MaxMateOfTypeName(const std::string& sTypeName, const TChessboard& root);
std::uint16_t MaxMateOfSubTypes(const TGlobalRegister& reg, const TChessboard& root);
// Longest mate, in moves, of the custom types one gets from the type of reg (sample
// position root) by removing free black pawns of the name or capturable pawns of the second
// list, any number of them; 0 when none has data. Throws "Not implemented yet!!!" when a
// free black pawn of the name has no reach square.
std::uint16_t MaxMateOfCustomSubTypes(const TGlobalRegister& reg, const TChessboard& root,
                                      const std::set<std::uint8_t>& secondList);
[[noreturn]] void ThrowNotImplemented();
// Generates the data of a custom type (reg named, its fixed squares set, its buffer filled
// with 255) from the problem's root position, level by level on the calling thread:
// 1 done, 0 failure, -1 cancelled or stopped.
std::int8_t GenerateCustomTypeData(TGlobalRegister& reg, TChessProblem& problem, const std::set<std::uint8_t>& fixedSquares,
                                   const std::set<std::uint8_t>& secondList, TGenerationProgress pfnProgress);
// The register of the position's plain type through the register cache (one user counted).
TGlobalRegister* GetGlobalRegisterForPlainTypeBasic(const TChessboard& position);
// Path of the type's ".idx" cache file under "MaxMateIndexesCache".
std::string GetMaxMateIndexesCachePath(const TGlobalRegister& reg);
