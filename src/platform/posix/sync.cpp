#include "platform/sync.h"

#include <pthread.h>

#include <new>

namespace platform {

namespace {

pthread_mutex_t* GetMutex(unsigned char* storage)
{
    return std::launder(reinterpret_cast<pthread_mutex_t*>(storage));
}

}  // namespace

CriticalSection::CriticalSection(uint32_t nSpinCount) : m_nSpinCount(nSpinCount)
{
    static_assert(sizeof(pthread_mutex_t) <= sizeof(m_storage));
    static_assert(alignof(pthread_mutex_t) <= 8);
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    new (m_storage) pthread_mutex_t;
    pthread_mutex_init(GetMutex(m_storage), &attr);
    pthread_mutexattr_destroy(&attr);
}

CriticalSection::~CriticalSection()
{
    pthread_mutex_destroy(GetMutex(m_storage));
}

void CriticalSection::Enter()
{
    pthread_mutex_t* mutex = GetMutex(m_storage);
    for (uint32_t i = 0; i < m_nSpinCount; ++i) {
        if (pthread_mutex_trylock(mutex) == 0) return;
    }
    pthread_mutex_lock(mutex);
}

void CriticalSection::Leave()
{
    pthread_mutex_unlock(GetMutex(m_storage));
}

bool CriticalSection::TryEnter()
{
    return pthread_mutex_trylock(GetMutex(m_storage)) == 0;
}

}  // namespace platform
