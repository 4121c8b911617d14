#include "registers/global/global_register_lookup.h"

#include "registers/global/global_register.h"
#include "registers/global/global_register_cache.h"

// The lookups themselves and the release live with the cache (global_register_cache.cpp).

bool IsGlobalRegisterReadFromDisk(const TGlobalRegister* pRegister)
{
    if (pRegister == nullptr) {
        return false;
    }
    if (pRegister->HasOpenFile()) {
        return true;
    }
    RandomAccessLZWBuffer::CRandomAccessPackedBufferBase* pPacked = pRegister->GetPackedBuffer();
    return pPacked != nullptr && pPacked->IsDiskAccessMode();
}

bool IsTypeLoadedInMemory(uint64_t nTypeCode)
{
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr) {
        return false;
    }
    platform::CCriticalSectionScope mapLock(pCache->m_mapLock);
    const auto it = pCache->m_mapRegisters.find(nTypeCode);
    return it != pCache->m_mapRegisters.end() && it->second != nullptr && !it->second->HasOpenFile() &&
           !it->second->HasPackedStorage();
}
