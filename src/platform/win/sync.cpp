#include "platform/sync.h"

#include <windows.h>

#include <new>

namespace platform {

namespace {

CRITICAL_SECTION* GetSection(unsigned char* storage)
{
    return std::launder(reinterpret_cast<CRITICAL_SECTION*>(storage));
}

}  // namespace

CriticalSection::CriticalSection(uint32_t nSpinCount) : m_nSpinCount(nSpinCount)
{
    static_assert(sizeof(CRITICAL_SECTION) <= sizeof(m_storage));
    static_assert(alignof(CRITICAL_SECTION) <= 8);
    new (m_storage) CRITICAL_SECTION;
    ::InitializeCriticalSectionAndSpinCount(GetSection(m_storage), nSpinCount);
}

CriticalSection::~CriticalSection()
{
    ::DeleteCriticalSection(GetSection(m_storage));
}

void CriticalSection::Enter()
{
    ::EnterCriticalSection(GetSection(m_storage));
}

void CriticalSection::Leave()
{
    ::LeaveCriticalSection(GetSection(m_storage));
}

bool CriticalSection::TryEnter()
{
    return ::TryEnterCriticalSection(GetSection(m_storage)) != FALSE;
}

}  // namespace platform
