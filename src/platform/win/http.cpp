#include "platform/http.h"

#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/text.h"

namespace platform {

namespace {

class CInternetHandle {
public:
    explicit CInternetHandle(HINTERNET handle) : m_handle(handle) {}
    ~CInternetHandle()
    {
        if (m_handle)
            InternetCloseHandle(m_handle);
    }
    CInternetHandle(const CInternetHandle&) = delete;
    CInternetHandle& operator=(const CInternetHandle&) = delete;
    HINTERNET Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HINTERNET m_handle;
};

EHttpOutcome OutcomeOfLastError()
{
    switch (GetLastError()) {
        case ERROR_INTERNET_TIMEOUT:
            return EHttpOutcome::TimedOut;
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
        case ERROR_INTERNET_CANNOT_CONNECT:
        case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        case ERROR_INTERNET_SEC_CERT_REVOKED:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_INVALID_CERT:
            return EHttpOutcome::ConnectFailed;
        default:
            return EHttpOutcome::TransferFailed;
    }
}

// WinINet does not always keep its own time-outs (a server that accepts the connection
// and stays silent can hold HttpSendRequest far longer). The watchdog closes the request
// handle at the deadline, which ends any call blocked on it.
class CRequestWatchdog {
public:
    CRequestWatchdog(HINTERNET request, uint64_t ullTimeoutMs) : m_request(request)
    {
        m_thread = std::thread([this, ullTimeoutMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_cv.wait_for(lock, std::chrono::milliseconds(ullTimeoutMs), [this] { return m_bDone; })) {
                m_bTimedOut = true;
                InternetCloseHandle(m_request);
            }
        });
    }
    ~CRequestWatchdog()
    {
        Finish();
    }
    CRequestWatchdog(const CRequestWatchdog&) = delete;
    CRequestWatchdog& operator=(const CRequestWatchdog&) = delete;

    // Stops the watchdog; closes the request handle unless the watchdog already did.
    // True when the deadline passed first.
    bool Finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_bDone) {
                m_bDone = true;
                if (!m_bTimedOut)
                    InternetCloseHandle(m_request);
            }
        }
        m_cv.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_bTimedOut;
    }

private:
    HINTERNET m_request;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
    bool m_bTimedOut = false;
    std::thread m_thread;
};

void SetTimeout(HINTERNET handle, DWORD option, uint64_t ms)
{
    DWORD value = static_cast<DWORD>(ms > 0x7FFFFFFF ? 0x7FFFFFFF : (ms == 0 ? 1 : ms));
    InternetSetOptionW(handle, option, &value, sizeof value);
}

// Sends the request and reads the status and the body into response; the outcome.
EHttpOutcome ReadResponse(HINTERNET request, const THttpGetOptions& options, uint64_t ullDeadline,
                          THttpResponse& response)
{
    if (!HttpSendRequestW(request, nullptr, 0, nullptr, 0))
        return OutcomeOfLastError();

    DWORD nStatus = 0;
    DWORD nSize = sizeof nStatus;
    if (!HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &nStatus, &nSize, nullptr))
        return EHttpOutcome::TransferFailed;
    response.m_nStatusCode = static_cast<int32_t>(nStatus);

    DWORD nContentLength = 0;
    nSize = sizeof nContentLength;
    const bool bHasLength = HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                           &nContentLength, &nSize, nullptr) != FALSE;
    if (bHasLength && nContentLength > options.m_nMaxBodyBytes)
        return EHttpOutcome::BodyTooLarge;

    std::string& body = response.m_sBody;
    char buffer[4096];
    for (;;) {
        const uint64_t ullNow = ::GetTickCount64();
        if (ullNow >= ullDeadline)
            return EHttpOutcome::TimedOut;
        SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, ullDeadline - ullNow);
        DWORD nRead = 0;
        if (!InternetReadFile(request, buffer, sizeof buffer, &nRead))
            return OutcomeOfLastError();
        if (nRead == 0)
            break;
        if (nRead > options.m_nMaxBodyBytes - body.size())
            return EHttpOutcome::BodyTooLarge;
        body.append(buffer, nRead);
    }
    // A connection closed before the announced length is a cut body, not an answer.
    if (bHasLength && body.size() != nContentLength)
        return EHttpOutcome::TransferFailed;
    return EHttpOutcome::Completed;
}

}  // namespace

THttpResponse HttpGet(std::string_view url, const THttpGetOptions& options)
{
    THttpResponse response;
    const auto address = ParseHttpAddress(url);
    if (!address) {
        response.m_outcome = EHttpOutcome::BadAddress;
        return response;
    }
    const uint64_t ullDeadline = ::GetTickCount64() + options.m_nTotalTimeoutMs;

    const std::wstring wsAgent = Utf8ToWide(options.m_sUserAgent);
    CInternetHandle session(InternetOpenW(wsAgent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return response;
    SetTimeout(session.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, options.m_nConnectTimeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_SEND_TIMEOUT, options.m_nTotalTimeoutMs);
    SetTimeout(session.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, options.m_nTotalTimeoutMs);

    // No user name and no password: the service needs none.
    const std::wstring wsHost = Utf8ToWide(address->m_sHost);
    CInternetHandle connection(InternetConnectW(session.Get(), wsHost.c_str(), address->m_nPort, nullptr,
                                                nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
        response.m_outcome = OutcomeOfLastError();
        return response;
    }

    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT |
                  INTERNET_FLAG_NO_AUTH;
    if (address->m_bSecure)
        flags |= INTERNET_FLAG_SECURE;
    const std::wstring wsObject = Utf8ToWide(address->m_sPathAndQuery);
    HINTERNET request =
        HttpOpenRequestW(connection.Get(), L"GET", wsObject.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (!request) {
        response.m_outcome = OutcomeOfLastError();
        return response;
    }
    const uint64_t ullOpened = ::GetTickCount64();
    CRequestWatchdog watchdog(request, ullDeadline > ullOpened ? ullDeadline - ullOpened : 1);
    const EHttpOutcome outcome = ReadResponse(request, options, ullDeadline, response);
    if (watchdog.Finish()) {
        response = THttpResponse{};
        response.m_outcome = EHttpOutcome::TimedOut;
        return response;
    }
    response.m_outcome = outcome;
    if (outcome != EHttpOutcome::Completed)
        response.m_sBody.clear();
    return response;
}

}  // namespace platform
