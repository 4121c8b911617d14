#include "parallel/root_object.h"

#include "parallel/root_move_distribution.h"
#include "parallel/search_context.h"
#include "platform/system_info.h"

TMultithreadedRoot::TMultithreadedRoot() {
    m_Root.context = new TSearchContext(&m_Root);
    m_Root.context->m_SearchData.m_pOwnerPos = &m_Root;
    m_nCoreCount = int16_t(platform::GetPhysicalCoreCount());
    m_vRootMoves.m_bUnique = true;
}

TMultithreadedRoot::~TMultithreadedRoot() { FreeSearchContext(&m_Root); }

uint8_t TMultithreadedRoot::GetLowestCompletedPass() {
    platform::CCriticalSectionScope lock(m_Lock);
    return FindLeastEndedRunCount(m_vResults.size(), m_vResults, m_vStartedPasses, m_vActiveThreads);
}

void TMultithreadedRoot::SetThreadCount(int16_t n) {
    m_nPreviousThreadCount = m_nThreadCount;
    m_nThreadCount = n;
}

TRootThreadParam::TRootThreadParam(TMultithreadedRoot* pRoot) : m_pRoot(pRoot) {
    m_pPosition = new TChessboard(pRoot->m_Root);
    m_pPosition->context = pRoot->m_Root.context ? pRoot->m_Root.context->Clone(m_pPosition) : nullptr;
    m_vKeys.m_bUnique = true;
}

TRootThreadParam::~TRootThreadParam() {
    FreeSearchContext(m_pPosition);
    delete m_pPosition;
}
