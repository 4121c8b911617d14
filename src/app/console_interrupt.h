#pragma once
// Ctrl-C while a console command runs: the first one is the user's stop (the command
// stops its work in order and ends with exit code 1), a second one ends the program at
// once.
#include <atomic>
#include <functional>
#include <mutex>
#include <condition_variable>

#include "platform/thread.h"

class CConsoleInterrupt {
public:
    // Installs the handler; after the first Ctrl-C fnStop runs every 50 ms on a thread of
    // its own until the command ends.
    explicit CConsoleInterrupt(std::function<void()> fnStop);
    ~CConsoleInterrupt();
    CConsoleInterrupt(const CConsoleInterrupt&) = delete;
    CConsoleInterrupt& operator=(const CConsoleInterrupt&) = delete;

    // The user pressed Ctrl-C since the program started.
    bool IsRequested() const;

private:
    void Watch();

    std::function<void()> m_fnStop;
    std::mutex m_mutex;
    std::condition_variable m_cvDone;
    bool m_bDone = false;
    platform::CThreadHandle m_thread;
};
