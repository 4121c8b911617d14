#include "parallel/search_context.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

TSearchData::TSearchData() {
    ResetPerPlyTables();
    std::memset(m_aRepetitionMark, 0, sizeof m_aRepetitionMark);
}

void TSearchData::ResetPerPlyTables() {
    std::memset(m_aPathIndex, 0xFF, sizeof m_aPathIndex);
    std::memset(m_aPathAux, 0xFF, sizeof m_aPathAux);
    std::memset(m_aPathMoveCount, 0, sizeof m_aPathMoveCount);
    for (TMove*& p : m_aPathMoves) p = nullptr;
}

void TSearchData::ResetForRun(bool bKeepRootLinks) {
    if (!bKeepRootLinks) m_pRootPos = nullptr;
    m_chCancelState = 0;
    m_bRunStopped = 0;
    m_nThreadIndex = 0;
    m_nScratchSlot = NO_SCRATCH_SLOT;
    ResetPerPlyTables();
    std::memset(m_aRepetitionMark, 0, sizeof m_aRepetitionMark);
    m_bRunPass2 = 1;
    m_nHeurTestNesting = 0;
    m_nQuickerMateNesting = 0;
    m_nIncreasingDepthNesting = 0;
    m_chFFMKind = 2;
    m_chVerifyHeuristics = -1;
    m_bFFMCustom = 0;
    m_bFFMPreliminary = 0;
}

TSearchContext::TSearchContext(TChessboard* pRootPos) {
    m_pPlySlots = static_cast<TChessboard*>(std::calloc(TSearchData::PLY_SLOTS, sizeof(TChessboard)));
    m_pScratchSlots = static_cast<TChessboard*>(std::calloc(SCRATCH_SLOTS, sizeof(TChessboard)));
    if (!m_pPlySlots || !m_pScratchSlots) {
        std::free(m_pPlySlots);
        std::free(m_pScratchSlots);
        throw std::runtime_error("Cannot allocate memory");
    }
    m_SearchData.m_pRootPos = pRootPos;
}

TSearchContext::~TSearchContext() {
    std::free(m_pPlySlots);
    std::free(m_pScratchSlots);
}

void FreeSearchContext(TChessboard* pPosition) {
    if (!pPosition || !pPosition->context) return;
    delete pPosition->context;
    pPosition->context = nullptr;
}
