#pragma once
// The engine never shows anything itself: every message box, question, status text,
// repaint and timer goes through the UiHost. The console program's host prints to
// standard error and answers with the default; the GUI's host is the window shell.
// Any thread may call the host; calls from search threads must not block them.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <condition_variable>
#include <vector>

namespace platform {

enum class UiIcon { None, Information, Warning, Error, Question };
enum class UiButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class UiAnswer { Ok, Cancel, Yes, No };

class UiHost {
public:
    virtual ~UiHost() = default;

    // A message box with one OK button.
    virtual void ShowMessage(std::wstring_view text, std::wstring_view caption, UiIcon icon) = 0;
    // A question; the host returns defaultAnswer when nobody can answer.
    virtual UiAnswer AskQuestion(std::wstring_view text, std::wstring_view caption,
                                 UiButtons buttons, UiAnswer defaultAnswer) = 0;
    // The one-line status text of the program.
    virtual void SetStatusText(std::wstring_view text) = 0;
    // The shared state changed: show it again (never waits for the repaint).
    virtual void RequestRepaint() = 0;
    // Calls onTick about every intervalMs until StopTimer(id); a second start of the same
    // id replaces it. onTick runs on the host's thread, never on the caller's.
    virtual bool StartTimer(uint32_t id, uint32_t intervalMs, std::function<void()> onTick) = 0;
    virtual void StopTimer(uint32_t id) = 0;
    // A prompt that needs the user (a dialog): the GUI host runs prompt and returns its
    // result, a host without a user returns defaultResult without running it.
    virtual int RunPrompt(const std::function<int()>& prompt, int defaultResult) = 0;
};

// The host in use; the console host until SetUiHost installs another.
UiHost& GetUiHost();
// Installs a host (nullptr returns to the console host). The host must outlive its use.
void SetUiHost(UiHost* host);

// Prints messages and questions to standard error and answers with the default.
class CConsoleUiHost : public UiHost {
public:
    CConsoleUiHost() = default;
    ~CConsoleUiHost() override;

    void ShowMessage(std::wstring_view text, std::wstring_view caption, UiIcon icon) override;
    UiAnswer AskQuestion(std::wstring_view text, std::wstring_view caption, UiButtons buttons,
                         UiAnswer defaultAnswer) override;
    void SetStatusText(std::wstring_view text) override;
    void RequestRepaint() override;
    bool StartTimer(uint32_t id, uint32_t intervalMs, std::function<void()> onTick) override;
    void StopTimer(uint32_t id) override;
    int RunPrompt(const std::function<int()>& prompt, int defaultResult) override;

    // When false (the default), status texts are kept but not printed.
    void SetPrintStatus(bool bPrint);
    std::wstring GetStatusText() const;

private:
    struct TTimer {
        uint32_t m_nId;
        uint32_t m_nIntervalMs;
        uint64_t m_ullNextTick;
        std::function<void()> m_fnTick;
    };
    void RunTimers();

    mutable std::mutex m_mutex;
    std::condition_variable m_cvTimers;
    std::vector<TTimer> m_timers;
    std::thread m_timerThread;
    bool m_bQuit = false;
    bool m_bPrintStatus = false;
    std::wstring m_strStatus;
};

}  // namespace platform
