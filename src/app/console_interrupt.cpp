#include "app/console_interrupt.h"

#include <chrono>

#include "platform/console.h"

CConsoleInterrupt::CConsoleInterrupt(std::function<void()> fnStop) : m_fnStop(std::move(fnStop))
{
    // A Ctrl-C pressed before (while the file was read) counts as well.
    platform::InstallInterruptHandler();
    m_thread = platform::StartThread([this] { Watch(); }, 256 * 1024);
}

CConsoleInterrupt::~CConsoleInterrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bDone = true;
    }
    m_cvDone.notify_all();
    if (!m_thread.IsEmpty())
        m_thread.Join();
    platform::RemoveInterruptHandler();
}

bool CConsoleInterrupt::IsRequested() const
{
    return platform::IsInterruptRequested();
}

// The signal handler may only raise a flag; this thread turns it into the stop. The stop
// is repeated until the command ends, so that a solve that was just starting when the
// user pressed Ctrl-C (and reset its state to running) is stopped as well.
void CConsoleInterrupt::Watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_bDone) {
        if (platform::IsInterruptRequested() && m_fnStop) {
            lock.unlock();
            m_fnStop();
            lock.lock();
        }
        m_cvDone.wait_for(lock, std::chrono::milliseconds(50));
    }
}
