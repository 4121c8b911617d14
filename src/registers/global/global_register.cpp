#include "registers/global/global_register.h"

#include "registers/global/position_type.h"

#include <new>

TGlobalRegister::TGlobalRegister()
{
    m_aFirstLetterOfCode.fill(255);
}

TGlobalRegister::TGlobalRegister(std::uint64_t nTypeCode)
{
    SetPlainType(nTypeCode);
}

void TGlobalRegister::SetPlainType(std::uint64_t nTypeCode)
{
    m_sTypeName = GetTypeNameFromCode(nTypeCode);
    m_nTypeCode = nTypeCode;
    m_bPawnSquares48 = 1;
    m_setFixedSquares.clear();
    DeriveLetterTables();
    m_vRunIndexes.resize(m_sTypeName.size());
    m_vRunLengths.assign(m_sTypeName.size(), 0);
    m_vRunCounts.assign(m_sTypeName.size(), 0);
    ComputeDigitWeights(m_aDigitWeights.data());
    m_b2BitMode = m_sTypeName.size() >= 4 ? 1 : 0;
    m_nPositionCount = GetPositionCount();
}

TGlobalRegister::~TGlobalRegister()
{
    Unload();
}

void TGlobalRegister::DeriveLetterTables()
{
    m_aPawnFlags.fill(0);
    m_aLetterPieceCodes.fill(0);
    m_aEqualLetters.fill(0);
    m_aFirstLetterOfCode.fill(255);
    m_bHasPawns = 0;
    m_bHasX = 0;
    m_nLetters = 0;
    const std::size_t nPlus = m_sTypeName.find('+');
    const std::string sFree = m_sTypeName.substr(0, nPlus);
    for (const char c : m_sTypeName) {
        m_bHasX |= (c == 'X' || c == 'x') ? 1 : 0;
    }
    for (std::size_t i = 0; i < sFree.size() && i < kMaxLetters; ++i) {
        const bool bPawn = sFree[i] == 'P' || sFree[i] == 'p';
        m_aPawnFlags[i] = bPawn ? 1 : 0;
        m_bHasPawns |= bPawn ? 1 : 0;
    }
    // The letter tables serve plain names only; a custom name is indexed letter by letter.
    if (nPlus != std::string::npos || sFree.size() + 2 > kMaxLetters) {
        return;
    }
    m_nLetters = static_cast<std::uint8_t>(sFree.size());
    for (std::size_t i = 0; i < sFree.size(); ++i) {
        const std::uint8_t nCode = GetTypeLetterPieceCode(sFree[i]);
        m_aLetterPieceCodes[i] = nCode;
        if (nCode == 0 || (nCode & 1) != 0 || (i > 0 && sFree[i - 1] == sFree[i])) {
            continue;  // no man of the board (X, x, kings) or not the first of equal letters
        }
        std::uint8_t nEqual = 1;
        while (i + nEqual < sFree.size() && sFree[i + nEqual] == sFree[i]) {
            ++nEqual;
        }
        m_aEqualLetters[i] = nEqual;
        m_aFirstLetterOfCode[nCode] = static_cast<std::uint8_t>(i);
        if ((nCode & 0x1F) == 0x02) {
            // A pawn carrying the search's 0x20 mark is still a pawn of the type.
            m_aFirstLetterOfCode[nCode | 0x20] = static_cast<std::uint8_t>(i);
        }
    }
}

std::uint8_t TGlobalRegister::GetMenCount() const
{
    const std::size_t nPlus = m_sTypeName.find('+');
    if (nPlus != std::string::npos) {
        // Custom: the free letters (kings among them) without the "(..)" groups, and the
        // fixed men.
        std::size_t nLetters = nPlus;
        for (std::size_t i = 0; i < nPlus; ++i) {
            nLetters -= m_sTypeName[i] == '(' ? 4 : 0;
        }
        return static_cast<std::uint8_t>(nLetters + m_setFixedSquares.size());
    }
    return static_cast<std::uint8_t>(m_sTypeName.size() + 2);
}

std::uint32_t TGlobalRegister::GetPawnMask(std::uint8_t* aFlags) const
{
    std::uint32_t nPawns = 0;
    const std::size_t nEnd = m_sTypeName.find('+');
    for (std::size_t i = 0; i < m_sTypeName.size() && i < nEnd; ++i) {
        const bool bPawn = m_sTypeName[i] == 'P' || m_sTypeName[i] == 'p';
        aFlags[i] = bPawn ? 1 : 0;
        nPawns += bPawn ? 1 : 0;
    }
    return nPawns;
}

void TGlobalRegister::ComputeDigitWeights(std::uint64_t* aWeights) const
{
    for (std::size_t i = 0; i < kMaxLetters; ++i) {
        aWeights[i] = 0;
    }
    const std::size_t nLetters = m_sTypeName.size();
    if (m_sTypeName.find('+') != std::string::npos || nLetters + 2 > kMaxLetters) {
        return;
    }
    const std::uint64_t nKingRadix = (m_bHasPawns || m_bHasX) ? 32 : 10;
    aWeights[nLetters + 1] = 1;
    aWeights[nLetters] = nKingRadix;
    // The digits from the first letter on: a run in combination mode is one digit whose
    // letters share its weight.
    std::array<std::uint8_t, kMaxLetters> aDigitStart{};
    std::size_t nDigits = 0;
    for (std::size_t i = 0; i < nLetters; i += HasRunAt(i) ? m_vRunLengths[i] : 1) {
        aDigitStart[nDigits++] = static_cast<std::uint8_t>(i);
    }
    std::uint64_t nWeight = nKingRadix * 64;
    std::size_t nEnd = nLetters;
    while (nDigits-- > 0) {
        const std::size_t nStart = aDigitStart[nDigits];
        for (std::size_t j = nStart; j < nEnd; ++j) {
            aWeights[j] = nWeight;
        }
        nWeight *= HasRunAt(nStart) ? m_vRunCounts[nStart] : GetLetterRadix(nStart);
        nEnd = nStart;
    }
}

bool TGlobalRegister::BuildCombinationIndexes()
{
    const std::size_t nLength = m_sTypeName.size();
    m_vRunIndexes.resize(nLength);
    m_vRunLengths.resize(nLength, 0);
    m_vRunCounts.resize(nLength, 0);
    m_bCombinationMode = 0;
    if (nLength < 4) {
        ComputeDigitWeights(m_aDigitWeights.data());
        return false;
    }
    bool bBuilt = false;
    std::size_t i = 0;
    while (i + 1 < nLength) {
        std::size_t nCount = 1;
        while (nCount < 5 && i + nCount < nLength && m_sTypeName[i + nCount] == m_sTypeName[i]) {
            ++nCount;
        }
        if (nCount == 1) {
            ++i;
            continue;
        }
        const bool bPawns = m_sTypeName[i] == 'P' || m_sTypeName[i] == 'p';
        try {
            m_vRunIndexes[i] = CreateCombinationIndex(static_cast<std::uint32_t>(nCount), bPawns);
        } catch (const std::bad_alloc&) {
            bBuilt = false;
            break;
        }
        m_vRunLengths[i] = static_cast<std::uint8_t>(nCount);
        m_vRunCounts[i] = m_vRunIndexes[i]->GetCombinationCount();
        bBuilt = true;
        i += nCount;
    }
    // The result is the register's combination mode; the digit weights follow it.
    m_bCombinationMode = bBuilt ? 1 : 0;
    ComputeDigitWeights(m_aDigitWeights.data());
    return bBuilt;
}
