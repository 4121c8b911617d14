#pragma once
// A small HTTP server on 127.0.0.1 for tests: one thread, a free port, one connection at
// a time. A handler chooses the canned reply for each request path; the server counts
// the requests and keeps their paths.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::test {

struct TCannedReply {
    int m_nStatus = 200;
    std::string m_sBody;
    uint32_t m_nDelayMs = 0;          // silence before the reply
    bool m_bCutBody = false;          // announce the whole body, send half, close
    bool m_bNoLength = false;         // no Content-Length: the body ends when the connection closes
    size_t m_nRepeatBody = 1;         // the body sent this many times (huge bodies)
};

class CLoopbackHttpServer {
public:
    using THandler = std::function<TCannedReply(const std::string& path)>;

    explicit CLoopbackHttpServer(THandler handler) : m_handler(std::move(handler))
    {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(m_listen, 16) != 0) {
            CloseSocket(m_listen);
            m_listen = kNoSocket;
            return;
        }
        socklen_t nLength = sizeof address;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }

    ~CLoopbackHttpServer()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen != kNoSocket)
            CloseSocket(m_listen);
#ifdef _WIN32
        WSACleanup();
#endif
    }

    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    bool IsRunning() const { return m_nPort != 0; }
    uint16_t GetPort() const { return m_nPort; }
    // "http://127.0.0.1:<port>/"
    std::string GetAddress() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/"; }
    int GetRequestCount() const { return m_nRequests.load(); }
    std::vector<std::string> GetPaths() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vPaths;
    }
    // The request line and headers of the last request.
    std::string GetLastRequest() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sLastRequest;
    }

private:
#ifdef _WIN32
    using TSocket = SOCKET;
    static constexpr TSocket kNoSocket = INVALID_SOCKET;
    static void CloseSocket(TSocket s) { closesocket(s); }
    static constexpr int kSendFlags = 0;
#else
    using TSocket = int;
    static constexpr TSocket kNoSocket = -1;
    static void CloseSocket(TSocket s) { close(s); }
    static constexpr int kSendFlags = MSG_NOSIGNAL;
#endif

    // Waits up to ms for the socket to become readable.
    static bool WaitReadable(TSocket s, int ms)
    {
#ifdef _WIN32
        WSAPOLLFD fd{};
        fd.fd = s;
        fd.events = POLLRDNORM;
        return WSAPoll(&fd, 1, ms) > 0;
#else
        pollfd fd{};
        fd.fd = s;
        fd.events = POLLIN;
        return poll(&fd, 1, ms) > 0;
#endif
    }

    bool SendAll(TSocket s, const char* data, size_t size)
    {
        while (size > 0 && !m_bStop) {
            const int n = send(s, data, static_cast<int>(size > 65536 ? 65536 : size), kSendFlags);
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return size == 0;
    }

    void Serve()
    {
        while (!m_bStop) {
            if (!WaitReadable(m_listen, 20))
                continue;
            const TSocket client = accept(m_listen, nullptr, nullptr);
            if (client == kNoSocket)
                continue;
            HandleConnection(client);
            CloseSocket(client);
        }
    }

    void HandleConnection(TSocket client)
    {
        std::string request;
        char buffer[4096];
        const auto start = std::chrono::steady_clock::now();
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536 && !m_bStop) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1))
                return;
            if (!WaitReadable(client, 20))
                continue;
            const int n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.append(buffer, static_cast<size_t>(n));
        }
        // "GET <path> HTTP/1.1"
        const size_t nFirst = request.find(' ');
        const size_t nSecond = request.find(' ', nFirst + 1);
        if (nFirst == std::string::npos || nSecond == std::string::npos)
            return;
        const std::string path = request.substr(nFirst + 1, nSecond - nFirst - 1);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_vPaths.push_back(path);
            m_sLastRequest = request;
        }
        ++m_nRequests;
        const TCannedReply reply = m_handler(path);

        // The silence ends early when the client gives up and closes the connection.
        const auto delayStart = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - delayStart < std::chrono::milliseconds(reply.m_nDelayMs)) {
            if (m_bStop)
                return;
            if (WaitReadable(client, 10) && recv(client, buffer, sizeof buffer, 0) <= 0)
                return;
        }

        const size_t nBodyBytes = reply.m_sBody.size() * reply.m_nRepeatBody;
        std::string head = "HTTP/1.1 " + std::to_string(reply.m_nStatus) + " Canned\r\n";
        head += "Content-Type: application/json\r\nConnection: close\r\n";
        if (!reply.m_bNoLength)
            head += "Content-Length: " + std::to_string(nBodyBytes) + "\r\n";
        head += "\r\n";
        if (!SendAll(client, head.data(), head.size()))
            return;
        if (reply.m_bCutBody) {
            SendAll(client, reply.m_sBody.data(), reply.m_sBody.size() / 2);
            return;
        }
        for (size_t i = 0; i < reply.m_nRepeatBody; ++i)
            if (!SendAll(client, reply.m_sBody.data(), reply.m_sBody.size()))
                return;
#ifdef _WIN32
        shutdown(client, SD_SEND);
#else
        shutdown(client, SHUT_WR);
#endif
        // Let the client read to the end before the socket closes.
        for (int i = 0; i < 100 && !m_bStop; ++i) {
            if (!WaitReadable(client, 10))
                continue;
            if (recv(client, buffer, sizeof buffer, 0) <= 0)
                break;
        }
    }

    THandler m_handler;
    TSocket m_listen = kNoSocket;
    uint16_t m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRequests{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_vPaths;
    std::string m_sLastRequest;
    std::thread m_thread;
};

// A loopback server that answers every request with the reply the test set last.
class CCannedServer {
public:
    CCannedServer()
        : m_server([this](const std::string&) {
              std::lock_guard<std::mutex> lock(m_mutex);
              return m_reply;
          })
    {
    }
    void SetReply(TCannedReply reply)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = std::move(reply);
    }
    void SetBody(std::string body) { SetReply(TCannedReply{200, std::move(body)}); }

    bool IsRunning() const { return m_server.IsRunning(); }
    uint16_t GetPort() const { return m_server.GetPort(); }
    std::string GetAddress() const { return m_server.GetAddress(); }
    int GetRequestCount() const { return m_server.GetRequestCount(); }
    std::vector<std::string> GetPaths() const { return m_server.GetPaths(); }
    std::string GetLastRequest() const { return m_server.GetLastRequest(); }

private:
    std::mutex m_mutex;
    TCannedReply m_reply;
    CLoopbackHttpServer m_server;
};

}  // namespace platform::test
