#pragma once
// The route map of the white king: the pattern-cache value that tells which squares the
// king may use on its way to a goal, how far each square is from it, and routes already
// found. Shared by the search threads; the route cache is read under its lock.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>

#include "core/locks.h"

struct TKingRouteMap {
    // Positive: the king may use the square (2: the square spoils a route); -1: a square on
    // which a black pawn may take; 0: closed.
    int8_t m_aMarks[64] = {};
    // Distance of each square to the goal, 255 none.
    uint8_t m_aDistances[64];
    // Next step of a known route from each square, negative none.
    int8_t m_aNextSteps[64];
    // Squares to the lists (up to 23 squares, the count in byte 23) that restrict the next
    // steps from them; guarded by m_RouteCacheLock.
    std::map<uint8_t, std::array<uint8_t, 24>> m_mapRouteCache;
    mutable CRwSpinLock m_RouteCacheLock;

    // The squares analysed so far (each once, in the order found) and their count; the mark
    // of an entry stored with fewer than 9 plies left.
    uint8_t m_aRegion[64] = {};
    uint8_t m_nRegionCount = 0;
    uint8_t m_bShortLine = 0;

    TKingRouteMap() {
        for (int i = 0; i < 64; ++i) m_aDistances[i] = 255, m_aNextSteps[i] = -1;
    }
    // Copies the tables, the region and the route cache, holding the source's lock shared and
    // this one's exclusively.
    TKingRouteMap& operator=(const TKingRouteMap& other) {
        if (this == &other) return *this;
        CRwSpinLockSharedGuard source(other.m_RouteCacheLock);
        CRwSpinLockExclusiveGuard target(m_RouteCacheLock);
        std::copy(other.m_aMarks, other.m_aMarks + 64, m_aMarks);
        std::copy(other.m_aDistances, other.m_aDistances + 64, m_aDistances);
        std::copy(other.m_aNextSteps, other.m_aNextSteps + 64, m_aNextSteps);
        std::copy(other.m_aRegion, other.m_aRegion + 64, m_aRegion);
        m_nRegionCount = other.m_nRegionCount;
        m_bShortLine = other.m_bShortLine;
        m_mapRouteCache = other.m_mapRouteCache;
        return *this;
    }
};
