#pragma once
// The loopback HTTP server whose reply the test sets, short time-outs, and a sample page of
// the service.
#include <string>

#include "platform/http.h"
#include "platform/loopback_http_server.h"

namespace online::test {

using platform::test::CCannedServer;
using platform::test::TCannedReply;

// Short time-outs and a small body bound for the tests.
inline platform::THttpGetOptions TestHttpOptions()
{
    platform::THttpGetOptions options;
    options.m_nConnectTimeoutMs = 1000;
    options.m_nTotalTimeoutMs = 800;
    options.m_nMaxBodyBytes = 64 * 1024;
    return options;
}

// The service's page for 4k3/4P3/8/8/8/8/8/4K3 w: two moves, the second with nulls.
inline const char* const kSamplePage = R"({"checkmate":false,"stalemate":false,"variant_win":false,
"variant_loss":false,"insufficient_material":false,"dtz":1,"precise_dtz":1,"dtm":17,"category":"win",
"moves":[{"uci":"e7e8q","san":"e8=Q+","zeroing":true,"checkmate":false,"stalemate":false,
"variant_win":false,"variant_loss":false,"insufficient_material":false,"dtz":-2,"precise_dtz":-2,
"dtm":-16,"category":"loss"},{"uci":"e1d2","san":"Kd2","zeroing":false,"checkmate":false,
"stalemate":false,"variant_win":false,"variant_loss":false,"insufficient_material":false,"dtz":null,
"precise_dtz":null,"dtm":null,"category":"draw"}]})";

}  // namespace online::test
