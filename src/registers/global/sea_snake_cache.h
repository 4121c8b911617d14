#pragma once
// The sea-snake region cache of a problem: the white king's walk analysis of the sea-snake
// heuristic, kept per reduced position (the position without the white king and the
// sea-snake piece), so that positions differing only in those two men share one analysis.
// Every search thread of every problem reads and stores entries; one global critical
// section (recursive) serialises the finds and stores of all caches.
//
// An entry is the route map of the white king (registers/king_route_map.h): walk marks,
// distances to the approach square, next steps, the region analysed so far, and the
// builder's square map under the entry's lock.
#include <cstdint>
#include <map>

#include "core/chessboard.h"
#include "platform/sync.h"
#include "registers/king_route_map.h"
#include "registers/register_table.h"

using SeaSnakeRegionInfo = TKingRouteMap;
using TSeaSnakeSquareMap = decltype(TKingRouteMap::m_mapRouteCache);

// The lock of every sea-snake region cache (spin count 4000).
platform::CriticalSection& GetSeaSnakeRegionCacheLock();

// The key of a position: its squares with the white king and the sea-snake piece emptied.
// The piece is found from the thread's sea-snake record (pendulum square 2, then 1, then
// searched), or, with no record, from squares A and B: a black officer on A, else on B,
// else a black line piece next to B or A whose step fits the other square. True when a
// piece was removed.
bool MakeSeaSnakeRegionKey(const TChessboard& position, std::uint8_t nSquareA, std::uint8_t nSquareB,
                           TChessboardRegisterItem& key);

// Adds the white king's current region to a sea-snake region entry: the squares it reaches
// over the entry's walk marks, their walk lengths and next steps toward the approach
// square, and the corner rule's marks.
void ExtendSeaSnakeRegion(const TChessboard& position, TKingRouteMap& entry, std::uint8_t nApproach);

class SeaSnakeRegionCache {
public:
    // The entry of the position, extended by the white king's region when its square is
    // not analysed yet; null when absent. The pointer stays valid while the problem lives.
    SeaSnakeRegionInfo* Find(const TChessboard& position, std::uint8_t nSquareA, std::uint8_t nSquareB);
    // Builds and stores an entry when the key is absent (the entry is built outside the
    // lock; when two threads build one key, the later assignment wins).
    void Store(const TChessboard& position, const std::int8_t* pWalkTable, std::uint8_t nSquareA,
               std::uint8_t nSquareB, std::uint8_t nApproach, const TSeaSnakeSquareMap& squareMap);
    // The same, replacing what the key holds; with fewer than 9 plies left the entry is
    // marked short.
    void StoreReplacing(const TChessboard& position, const std::int8_t* pWalkTable, std::uint8_t nSquareA,
                        std::uint8_t nSquareB, std::uint8_t nApproach, const TSeaSnakeSquareMap& squareMap);
    // Find, or run the builder of the thread's sea-snake variant and store its result;
    // null when the builder found nothing. Builds are serialised over all threads.
    SeaSnakeRegionInfo* FindOrBuild(const TChessboard& position, std::uint8_t nSquareA, std::uint8_t nSquareB);

    std::size_t GetEntryCount() const;

private:
    void StoreEntry(const TChessboard& position, const std::int8_t* pWalkTable, std::uint8_t nSquareA,
                    std::uint8_t nSquareB, std::uint8_t nApproach, const TSeaSnakeSquareMap& squareMap, bool bReplace);

    std::map<TChessboardRegisterItem, SeaSnakeRegionInfo, CRegisterKeyLess> m_mapEntries;
};

// Stores a sub-search's result map unconditionally into the pattern cache (the sea-snake
// region cache of the position's problem): the 64-byte block as walk marks, the set as the
// square map, the white king's zone for the approach square, the short mark with fewer
// than 9 plies left.
void StorePatternCacheEntry(SeaSnakeRegionCache& cache, const TChessboard& position, const std::int8_t* pBlock,
                            std::uint8_t nFirstSquare, std::uint8_t nSecondSquare, std::uint8_t nApproach,
                            const TSeaSnakeSquareMap& set);
