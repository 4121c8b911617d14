#include "registers/global/sea_snake_cache.h"

#include "core/board_scans.h"
#include "core/locks.h"
#include "heuristics/sea_snake_walk.h"
#include "parallel/search_context.h"
#include "search/node_tests.h"
#include "search/sea_snake_builders.h"

#include <algorithm>
#include <cstring>

platform::CriticalSection& GetSeaSnakeRegionCacheLock()
{
    static platform::CriticalSection s_lock{4000};
    return s_lock;
}

namespace {

// Empties the square when it holds a black man other than a pawn.
bool RemoveBlackOfficer(std::uint8_t* pSquares, std::uint8_t nSquare)
{
    if (nSquare >= 64 || (pSquares[nSquare] & COLOR_BLACK) == 0 || IsBlackPawnCode(pSquares[nSquare])) {
        return false;
    }
    pSquares[nSquare] = 0;
    return true;
}

// A black line piece next to nAround whose step to it fits the other square: a diagonal
// step of a piece moving diagonally when the piece shares a file or rank with nOther, a
// straight step of a piece moving straight when it shares neither.
bool RemoveSwingingNeighbour(std::uint8_t* pSquares, std::uint8_t nAround, std::uint8_t nOther)
{
    if (nAround >= 64) {
        return false;
    }
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = FileOf(nAround) + df, r = RankOf(nAround) + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(f, r)) {
                continue;
            }
            const std::uint8_t s = MakeSquare(f, r);
            const std::uint8_t code = pSquares[s];
            if ((code & COLOR_BLACK) == 0) {
                continue;
            }
            const bool bShares = nOther < 64 && (FileOf(s) == FileOf(nOther) || RankOf(s) == RankOf(nOther));
            const bool bDiagonal = df != 0 && dr != 0;
            if ((bDiagonal && (code & KIND_BISHOP) != 0 && bShares) || (!bDiagonal && (code & KIND_ROOK) != 0 && !bShares)) {
                pSquares[s] = 0;
                return true;
            }
        }
    }
    return false;
}

// The white king's square of the position, 255 without one.
std::uint8_t FindWhiteKing(const TChessboard& position)
{
    for (std::uint8_t s = 0; s < 64; ++s) {
        if (position.squares[s] == WHITE_KING) {
            return s;
        }
    }
    return NO_SQUARE;
}

bool IsInRegionList(const SeaSnakeRegionInfo& entry, std::uint8_t nSquare)
{
    return std::find(entry.m_aRegion, entry.m_aRegion + entry.m_nRegionCount, nSquare) !=
           entry.m_aRegion + entry.m_nRegionCount;
}

const TSeaSnakeInfo* GetSeaSnakeRecord(const TChessboard& position)
{
    return position.context != nullptr ? &position.context->m_SeaSnake : nullptr;
}

// The third square of the corner rule for S and its neighbour T: the first candidate on the
// board whose walk mark is at least 1; 255 when none.
std::uint8_t FindCornerThirdSquare(const std::int8_t* pMarks, int sf, int sr, int tf, int tr)
{
    int aCandidates[4][2];
    int n = 0;
    const auto Add = [&](int f, int r) {
        aCandidates[n][0] = f;
        aCandidates[n][1] = r;
        ++n;
    };
    if (sf == tf) {  // T above or below S
        Add(sf - 1, sr), Add(tf - 1, tr), Add(sf + 1, sr), Add(tf + 1, tr);
    } else if (sr == tr) {  // T left or right of S
        Add(sf, sr - 1), Add(tf, tr - 1), Add(sf, sr + 1), Add(tf, tr + 1);
    } else {  // diagonal
        Add(sf, tr), Add(tf, sr);
    }
    for (int i = 0; i < n; ++i) {
        const int f = aCandidates[i][0], r = aCandidates[i][1];
        if (IsOnBoard(f, r) && pMarks[MakeSquare(f, r)] >= 1) {
            return MakeSquare(f, r);
        }
    }
    return NO_SQUARE;
}

void ApplyCornerRule(SeaSnakeRegionInfo& entry)
{
    std::int8_t* pMarks = entry.m_aMarks;
    for (int sf = 0; sf < 8; ++sf) {
        for (int sr = 0; sr < 8; ++sr) {
            const std::uint8_t s = MakeSquare(sf, sr);
            if (pMarks[s] < 1) {
                continue;
            }
            for (int df = -1; df <= 1; ++df) {
                for (int dr = -1; dr <= 1; ++dr) {
                    const int tf = sf + df, tr = sr + dr;
                    if ((df == 0 && dr == 0) || !IsOnBoard(tf, tr) || pMarks[MakeSquare(tf, tr)] != 1) {
                        continue;
                    }
                    const std::uint8_t t = MakeSquare(tf, tr);
                    const std::uint8_t u = FindCornerThirdSquare(pMarks, sf, sr, tf, tr);
                    if (u == NO_SQUARE) {
                        continue;
                    }
                    const std::uint8_t aTriple[3] = {s, t, u};
                    int nSmallest = 127;
                    for (const std::uint8_t q : aTriple) {
                        nSmallest = std::min<int>(nSmallest, static_cast<std::int8_t>(entry.m_aDistances[q]));
                    }
                    bool bAllSmallest = true;
                    for (const std::uint8_t q : aTriple) {
                        bAllSmallest &= static_cast<std::int8_t>(entry.m_aDistances[q]) == nSmallest;
                    }
                    for (const std::uint8_t q : aTriple) {
                        if (bAllSmallest || static_cast<std::int8_t>(entry.m_aDistances[q]) != nSmallest) {
                            pMarks[q] = 2;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

void ExtendSeaSnakeRegion(const TChessboard& position, TKingRouteMap& entry, std::uint8_t nApproach)
{
    const std::uint8_t nKing = FindWhiteKing(position);
    if (nKing == NO_SQUARE) {
        return;
    }
    CRwSpinLockExclusiveGuard guard(entry.m_RouteCacheLock);
    CSquareSet region;
    std::uint8_t aPath[64] = {nKing};
    CollectWhiteKingRegion(position, region, FileOf(nKing), RankOf(nKing), entry.m_aMarks, aPath, 0);
    for (std::uint8_t i = 0; i < region.m_nCount; ++i) {
        if (!IsInRegionList(entry, region.m_aSquares[i]) && entry.m_nRegionCount < 64) {
            entry.m_aRegion[entry.m_nRegionCount++] = region.m_aSquares[i];
        }
    }
    for (std::uint8_t i = 0; i < region.m_nCount && nApproach < 64; ++i) {
        const std::uint8_t s = region.m_aSquares[i];
        std::uint8_t aWalk[64];
        const int nLength = FindWhiteKingWalkToSquare(position, std::int8_t(FileOf(s)), std::int8_t(RankOf(s)),
                                                      std::int8_t(FileOf(nApproach)), std::int8_t(RankOf(nApproach)),
                                                      entry.m_aMarks, aWalk, &entry, 255);
        entry.m_aDistances[s] = static_cast<std::uint8_t>(nLength);
        if (nLength > 0) {
            entry.m_aNextSteps[s] = static_cast<std::int8_t>(nLength == 1 ? nApproach : aWalk[1]);
        }
    }
    ApplyCornerRule(entry);
}

bool MakeSeaSnakeRegionKey(const TChessboard& position, std::uint8_t nSquareA, std::uint8_t nSquareB,
                           TChessboardRegisterItem& key)
{
    std::memcpy(key.m_aSquares, position.squares, 64);
    const std::uint8_t nKing = FindWhiteKing(position);
    if (nKing != NO_SQUARE) {
        key.m_aSquares[nKing] = 0;
    }
    const TSeaSnakeInfo* pRecord = GetSeaSnakeRecord(position);
    if (pRecord != nullptr && pRecord->m_chPendulum2 < 64) {
        std::uint8_t nPiece = NO_SQUARE;
        if (position.squares[pRecord->m_chPendulum2] == pRecord->m_chPieceCode) {
            nPiece = pRecord->m_chPendulum2;
        } else if (pRecord->m_chPendulum1 < 64 && position.squares[pRecord->m_chPendulum1] == pRecord->m_chPieceCode) {
            nPiece = pRecord->m_chPendulum1;
        } else {
            nPiece = FindSeaSnakePieceSquare(position, *pRecord);
        }
        if (nPiece >= 64) {
            return false;  // the key keeps the piece: the entry is specific to its square
        }
        key.m_aSquares[nPiece] = 0;
        return true;
    }
    if (RemoveBlackOfficer(key.m_aSquares, nSquareA) || RemoveBlackOfficer(key.m_aSquares, nSquareB)) {
        return true;
    }
    return RemoveSwingingNeighbour(key.m_aSquares, nSquareB, nSquareA) ||
           RemoveSwingingNeighbour(key.m_aSquares, nSquareA, nSquareB);
}

SeaSnakeRegionInfo* SeaSnakeRegionCache::Find(const TChessboard& position, std::uint8_t nSquareA,
                                               std::uint8_t nSquareB)
{
    TChessboardRegisterItem key;
    MakeSeaSnakeRegionKey(position, nSquareA, nSquareB, key);
    platform::CCriticalSectionScope lock(GetSeaSnakeRegionCacheLock());
    const auto it = m_mapEntries.find(key);
    if (it == m_mapEntries.end()) {
        return nullptr;
    }
    SeaSnakeRegionInfo& entry = it->second;
    const std::uint8_t nKing = FindWhiteKing(position);
    bool bKnown = false;
    {
        CRwSpinLockSharedGuard guard(entry.m_RouteCacheLock);
        bKnown = entry.m_nRegionCount != 0 && IsInRegionList(entry, nKing);
    }
    if (!bKnown) {
        const TSeaSnakeInfo* pRecord = GetSeaSnakeRecord(position);
        ExtendSeaSnakeRegion(position, entry, pRecord != nullptr ? pRecord->m_chApproach : NO_SQUARE);
    }
    return &entry;
}

void SeaSnakeRegionCache::StoreEntry(const TChessboard& position, const std::int8_t* pWalkTable,
                                     std::uint8_t nSquareA, std::uint8_t nSquareB, std::uint8_t nApproach,
                                     const TSeaSnakeSquareMap& squareMap, bool bReplace)
{
    TChessboardRegisterItem key;
    MakeSeaSnakeRegionKey(position, nSquareA, nSquareB, key);
    platform::CriticalSection& cacheLock = GetSeaSnakeRegionCacheLock();
    if (!bReplace) {
        platform::CCriticalSectionScope lock(cacheLock);
        if (m_mapEntries.count(key) != 0) {
            return;
        }
    }
    // Built outside the lock: the walk analysis is the expensive part.
    SeaSnakeRegionInfo fresh;
    std::memcpy(fresh.m_aMarks, pWalkTable, 64);
    fresh.m_mapRouteCache = squareMap;
    ExtendSeaSnakeRegion(position, fresh, nApproach);
    fresh.m_bShortLine = bReplace && position.pliesLeft < 9 ? 1 : 0;
    platform::CCriticalSectionScope lock(cacheLock);
    m_mapEntries[key] = fresh;
}

void SeaSnakeRegionCache::Store(const TChessboard& position, const std::int8_t* pWalkTable, std::uint8_t nSquareA,
                                std::uint8_t nSquareB, std::uint8_t nApproach, const TSeaSnakeSquareMap& squareMap)
{
    StoreEntry(position, pWalkTable, nSquareA, nSquareB, nApproach, squareMap, false);
}

void SeaSnakeRegionCache::StoreReplacing(const TChessboard& position, const std::int8_t* pWalkTable,
                                         std::uint8_t nSquareA, std::uint8_t nSquareB, std::uint8_t nApproach,
                                         const TSeaSnakeSquareMap& squareMap)
{
    StoreEntry(position, pWalkTable, nSquareA, nSquareB, nApproach, squareMap, true);
}

SeaSnakeRegionInfo* SeaSnakeRegionCache::FindOrBuild(const TChessboard& position, std::uint8_t nSquareA,
                                                      std::uint8_t nSquareB)
{
    platform::CCriticalSectionScope lock(GetSeaSnakeRegionCacheLock());
    if (SeaSnakeRegionInfo* pEntry = Find(position, nSquareA, nSquareB)) {
        return pEntry;
    }
    TSeaSnakeInfo* pRecord = position.context != nullptr ? &position.context->m_SeaSnake : nullptr;
    if (pRecord == nullptr) {
        return nullptr;
    }
    std::int8_t aWalk[64] = {};
    TSeaSnakeSquareMap squareMap;
    TChessboard board = position;
    BuildSeaSnakeWalkTable(board, pRecord->m_chVariant, aWalk, squareMap);
    if (pRecord->m_chTurnBack == -1) {
        return nullptr;
    }
    Store(position, aWalk, pRecord->m_chPendulum2, pRecord->m_chPendulum1, pRecord->m_chApproach, squareMap);
    return Find(position, nSquareA, nSquareB);
}

std::size_t SeaSnakeRegionCache::GetEntryCount() const
{
    platform::CCriticalSectionScope lock(GetSeaSnakeRegionCacheLock());
    return m_mapEntries.size();
}

void StorePatternCacheEntry(SeaSnakeRegionCache& cache, const TChessboard& position, const std::int8_t* pBlock,
                            std::uint8_t nFirstSquare, std::uint8_t nSecondSquare, std::uint8_t nApproach,
                            const TSeaSnakeSquareMap& set)
{
    cache.StoreReplacing(position, pBlock, nFirstSquare, nSecondSquare, nApproach, set);
}
