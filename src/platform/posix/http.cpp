#include "platform/http.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace platform {

namespace {

struct TBodySink {
    std::string m_sBody;
    size_t m_nMaxBytes = 0;
    bool m_bTooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<TBodySink*>(user);
    const size_t nBytes = size * count;
    if (nBytes > sink->m_nMaxBytes - sink->m_sBody.size()) {
        sink->m_bTooLarge = true;
        return 0;  // anything other than nBytes ends the transfer
    }
    sink->m_sBody.append(data, nBytes);
    return nBytes;
}

void InitialiseCurlOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct TCurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace

THttpResponse HttpGet(std::string_view url, const THttpGetOptions& options)
{
    THttpResponse response;
    if (!ParseHttpAddress(url)) {
        response.m_outcome = EHttpOutcome::BadAddress;
        return response;
    }
    InitialiseCurlOnce();
    std::unique_ptr<CURL, TCurlCleanup> curl(curl_easy_init());
    if (!curl)
        return response;

    const std::string sUrl(url);
    TBodySink sink;
    sink.m_nMaxBytes = options.m_nMaxBodyBytes;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, sUrl.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Several threads may ask at once: no signals for the time-outs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.m_nConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.m_nTotalTimeoutMs));
    curl_easy_setopt(c, CURLOPT_USERAGENT, options.m_sUserAgent.c_str());
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system's proxy settings apply, but never to this machine itself.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.m_nMaxBodyBytes));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);

    const CURLcode code = curl_easy_perform(c);
    long nStatus = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &nStatus);
    response.m_nStatusCode = static_cast<int32_t>(nStatus);
    switch (code) {
        case CURLE_OK:
            response.m_outcome = EHttpOutcome::Completed;
            response.m_sBody = std::move(sink.m_sBody);
            break;
        case CURLE_OPERATION_TIMEDOUT:
            response.m_outcome = EHttpOutcome::TimedOut;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            response.m_outcome = EHttpOutcome::ConnectFailed;
            break;
        case CURLE_FILESIZE_EXCEEDED:
            response.m_outcome = EHttpOutcome::BodyTooLarge;
            break;
        case CURLE_WRITE_ERROR:
            response.m_outcome = sink.m_bTooLarge ? EHttpOutcome::BodyTooLarge : EHttpOutcome::TransferFailed;
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            response.m_outcome = EHttpOutcome::BadAddress;
            break;
        default:
            response.m_outcome = EHttpOutcome::TransferFailed;
            break;
    }
    return response;
}

}  // namespace platform
