#pragma once
// Recursive critical section with a non-blocking try and an optional spin count,
// and the scope guard that holds one for the life of a block.
#include <cstdint>

namespace platform {

class CriticalSection {
public:
    // nSpinCount: how many times Enter tries to take a busy section before it blocks.
    explicit CriticalSection(uint32_t nSpinCount = 0);
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // The owning thread may enter again; every Enter needs its Leave.
    void Enter();
    void Leave();
    // Takes the section when it is free or already owned by this thread; never waits.
    bool TryEnter();

private:
    uint32_t m_nSpinCount;
    // Room for the operating system's lock object (pthread mutex or CRITICAL_SECTION).
    alignas(8) unsigned char m_storage[64];
};

// Enters on construction, leaves on destruction.
class CCriticalSectionScope {
public:
    explicit CCriticalSectionScope(CriticalSection& section) : m_pSection(&section) { section.Enter(); }
    ~CCriticalSectionScope() { m_pSection->Leave(); }
    CCriticalSectionScope(const CCriticalSectionScope&) = delete;
    CCriticalSectionScope& operator=(const CCriticalSectionScope&) = delete;

private:
    CriticalSection* m_pSection;
};

}  // namespace platform
