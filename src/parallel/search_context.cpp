#include "parallel/search_context.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "core/chess_exception.h"

TSearchData::TSearchData() {
    ResetPerPlyTables();
    std::memset(m_aRepetitionMark, 0, sizeof m_aRepetitionMark);
}

TSearchData::TSearchData(const TSearchData& other) : TSearchDataBlock() {
    *this = other;
    if (other.m_pRootMoveResults) m_pRootMoveResults = new std::vector<int8_t>(*other.m_pRootMoveResults);
    if (other.m_pRootMoveActive) m_pRootMoveActive = new std::vector<uint8_t>(*other.m_pRootMoveActive);
    if (other.m_pRootMoveStarted) m_pRootMoveStarted = new std::vector<uint8_t>(*other.m_pRootMoveStarted);
    for (TMove*& p : m_aPathMoves) p = nullptr;
}

TSearchData& TSearchData::operator=(const TSearchData& other) {
    m_Answer.m_bUnique = other.m_Answer.m_bUnique;
    if (this != &other) {
        m_Answer.m_vMoves = other.m_Answer.m_vMoves;
        m_mapSplitNodes = other.m_mapSplitNodes;
        static_cast<TSearchDataBlock&>(*this) = other;
    }
    return *this;
}

TSearchData::~TSearchData() {
    if (m_pMovesLog && m_nSpawnPly == 0 && m_nMovesLogThreadIndex == m_nThreadIndex) {
        std::fclose(m_pMovesLog);
        m_pMovesLog = nullptr;
    }
}

void TSearchData::ResetPerPlyTables() {
    std::memset(m_aPathIndex, 0xFF, sizeof m_aPathIndex);
    std::memset(m_aPathAux, 0xFF, sizeof m_aPathAux);
    std::memset(m_aPathMoveCount, 0, sizeof m_aPathMoveCount);
    for (TMove*& p : m_aPathMoves) p = nullptr;
    m_pRootMoveResults = nullptr;
    m_pRootMoveActive = nullptr;
    m_pRootMoveStarted = nullptr;
}

void* TSearchData::FindNextSplitNode(uint16_t nKey) const {
    auto it = m_mapSplitNodes.upper_bound(nKey);
    return it == m_mapSplitNodes.end() ? nullptr : it->second;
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
    m_nRelaxations = 0;
    m_chRootMovesMode = 0;
    m_nDoubtfulReason = 0;
    m_bMovesLogActive = 1;
    m_bRaisedStop = 0;
    m_nQuickerMateMovesSaved = 0;
    m_nAdditionalMoves = 0;
    m_bAdditionalMovesUsed = 0;
    m_bAdditionalMovesLoneOfficer = 0;
    m_nQuickerMateStartPlies = 0;
    m_pQuickerMateStart = nullptr;
}

TSearchContext::TSearchContext(TChessboard* pRootPos) {
    m_pPlySlots = static_cast<TChessboard*>(std::calloc(TSearchData::PLY_SLOTS, sizeof(TChessboard)));
    m_pScratchSlots = static_cast<TChessboard*>(std::calloc(SCRATCH_SLOTS, sizeof(TChessboard)));
    if (!m_pPlySlots || !m_pScratchSlots) {
        std::free(m_pPlySlots);
        std::free(m_pScratchSlots);
        throw ChessException("Cannot allocate memory");
    }
    m_SearchData.m_pRootPos = pRootPos;
}

TSearchContext* TSearchContext::Clone(TChessboard* pNewOwner) const {
    auto* pClone = new TSearchContext(pNewOwner);
    std::memcpy(static_cast<void*>(pClone->m_pPlySlots), m_pPlySlots, sizeof(TChessboard) * TSearchData::PLY_SLOTS);
    for (uint16_t i = 0; i < TSearchData::PLY_SLOTS; ++i) pClone->m_pPlySlots[i].context = pClone;
    pClone->m_SearchData = m_SearchData;
    // The members behind the scratch slots are plain data: one block.
    const char* pFrom = reinterpret_cast<const char*>(&m_SqmFixedSquares);
    const char* pEnd = reinterpret_cast<const char*>(this) + sizeof(TSearchContext);
    std::memcpy(reinterpret_cast<char*>(&pClone->m_SqmFixedSquares), pFrom, size_t(pEnd - pFrom));
    pClone->m_SearchData.m_pOwnerPos = pNewOwner;
    pClone->m_SearchData.m_pRootPos = pNewOwner;
    return pClone;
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
