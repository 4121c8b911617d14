#include "platform/ui_host.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/text.h"

namespace platform {

namespace {

std::atomic<UiHost*> g_pUiHost{nullptr};

// Never destroyed: threads that outlive the main routine may still report through it.
CConsoleUiHost& GetConsoleHost()
{
    static CConsoleUiHost* s_pHost = new CConsoleUiHost;
    return *s_pHost;
}

// One whole line per call, so the lines of several threads do not mix.
void PrintLine(std::wstring_view caption, std::wstring_view text, const char* suffix)
{
    std::string line;
    if (!caption.empty()) line += WideToUtf8(caption) + ": ";
    line += WideToUtf8(text);
    line += suffix;
    line += "\n";
    WriteToStandardError(line);
}

const char* AnswerName(UiAnswer answer)
{
    switch (answer) {
    case UiAnswer::Ok: return "OK";
    case UiAnswer::Cancel: return "Cancel";
    case UiAnswer::Yes: return "Yes";
    case UiAnswer::No: return "No";
    }
    return "";
}

}  // namespace

UiHost& GetUiHost()
{
    UiHost* host = g_pUiHost.load(std::memory_order_acquire);
    return host ? *host : GetConsoleHost();
}

void SetUiHost(UiHost* host)
{
    g_pUiHost.store(host, std::memory_order_release);
}

CConsoleUiHost::~CConsoleUiHost()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bQuit = true;
    }
    m_cvTimers.notify_all();
    if (m_timerThread.joinable()) m_timerThread.join();
}

void CConsoleUiHost::ShowMessage(std::wstring_view text, std::wstring_view caption, UiIcon)
{
    PrintLine(caption, text, "");
}

UiAnswer CConsoleUiHost::AskQuestion(std::wstring_view text, std::wstring_view caption, UiButtons,
                                     UiAnswer defaultAnswer)
{
    // Nobody answers on the console: one short line names the question (the start of its
    // first line, else the caption) and the answer taken, not the whole dialog text.
    constexpr size_t kMaxName = 60;
    std::wstring_view name = text.substr(0, text.find(L'\n'));
    if (name.empty()) name = caption;
    std::string sName = WideToUtf8(name.substr(0, kMaxName));
    if (name.size() > kMaxName) sName += "...";
    std::string line = "question: " + sName + " -> " + AnswerName(defaultAnswer) + "\n";
    WriteToStandardError(line);
    return defaultAnswer;
}

void CConsoleUiHost::SetStatusText(std::wstring_view text)
{
    bool bPrint;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strStatus = text;
        bPrint = m_bPrintStatus;
    }
    if (bPrint) PrintLine({}, text, "");
}

std::wstring CConsoleUiHost::GetStatusText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strStatus;
}

void CConsoleUiHost::SetPrintStatus(bool bPrint)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPrintStatus = bPrint;
}

void CConsoleUiHost::RequestRepaint()
{
}

int CConsoleUiHost::RunPrompt(const std::function<int()>&, int defaultResult)
{
    return defaultResult;
}

bool CConsoleUiHost::StartTimer(uint32_t id, uint32_t intervalMs, std::function<void()> onTick)
{
    if (!onTick) return false;
    if (intervalMs == 0) intervalMs = 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bQuit) return false;
        const uint64_t next = GetTickCount64() + intervalMs;
        bool bReplaced = false;
        for (TTimer& timer : m_timers) {
            if (timer.m_nId == id) {
                timer = TTimer{id, intervalMs, next, std::move(onTick)};
                bReplaced = true;
                break;
            }
        }
        if (!bReplaced) m_timers.push_back(TTimer{id, intervalMs, next, std::move(onTick)});
        if (!m_timerThread.joinable()) {
            try {
                m_timerThread = std::thread([this] { RunTimers(); });
            } catch (const std::system_error&) {
                m_timers.pop_back();
                return false;
            }
        }
    }
    m_cvTimers.notify_all();
    return true;
}

void CConsoleUiHost::StopTimer(uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::erase_if(m_timers, [id](const TTimer& timer) { return timer.m_nId == id; });
    m_cvTimers.notify_all();
}

void CConsoleUiHost::RunTimers()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bQuit) {
        if (m_timers.empty()) {
            m_cvTimers.wait(lock);
            continue;
        }
        const uint64_t now = GetTickCount64();
        uint64_t earliest = UINT64_MAX;
        std::function<void()> tick;
        for (TTimer& timer : m_timers) {
            if (timer.m_ullNextTick <= now) {
                timer.m_ullNextTick = now + timer.m_nIntervalMs;
                tick = timer.m_fnTick;
                break;
            }
            earliest = std::min(earliest, timer.m_ullNextTick);
        }
        if (tick) {
            // Run the callback without the lock: it may start or stop timers itself.
            lock.unlock();
            tick();
            lock.lock();
            continue;
        }
        m_cvTimers.wait_for(lock, std::chrono::milliseconds(earliest - now));
    }
}

}  // namespace platform
