#include "platform/thread.h"
#include "platform/internal.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

size_t GetMinimumThreadStackBytes()
{
    const long n = ::sysconf(_SC_THREAD_STACK_MIN);
    return n > 0 ? static_cast<size_t>(n) : 16384;
}

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    // Linux keeps a nice value per thread; the levels step away from the nice value the
    // thread started with (the process's priority), as Windows levels are relative to the
    // priority class. Idle and time-critical are the ends of the scale.
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    static thread_local int s_nBaseNice = [tid] {
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        return (nice == -1 && errno != 0) ? 0 : nice;
    }();
    int nice = s_nBaseNice;
    switch (priority) {
    case ThreadPriority::Idle: nice = 19; break;
    case ThreadPriority::Lowest: nice += 4; break;
    case ThreadPriority::BelowNormal: nice += 2; break;
    case ThreadPriority::Normal: break;
    case ThreadPriority::AboveNormal: nice -= 2; break;
    case ThreadPriority::Highest: nice -= 4; break;
    case ThreadPriority::TimeCritical: nice = -20; break;
    }
    nice = std::clamp(nice, -20, 19);
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

}  // namespace platform
