// Tests that lean on an outside program (Stockfish, pgn-extract, node, lscpu) skip when it
// is missing, unless QUARNEL_REQUIRE_PEERS=1 is set (CI sets it): then a missing peer is a
// failure, so a broken install cannot turn the cross-checks into silent passes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace quarnel_test {

inline bool PeersRequired()
{
    const char* szValue = std::getenv("QUARNEL_REQUIRE_PEERS");
    return szValue != nullptr && std::strcmp(szValue, "1") == 0;
}

// Records the skip, or the failure when peers are required.
inline void ReportMissingPeer(const std::string& sText)
{
    if (PeersRequired()) {
        ADD_FAILURE() << sText << " (QUARNEL_REQUIRE_PEERS=1 requires every peer)";
    } else {
        GTEST_SKIP() << sText;
    }
}

}  // namespace quarnel_test

// Ends the test: a skip, or a failure when peers are required. The text says what is missing.
#define QUARNEL_PEER_MISSING(text) return ::quarnel_test::ReportMissingPeer(text)
