#include "registers/global/position_type.h"

#include "core/chessboard.h"
#include "core/move.h"

std::uint64_t GetTypeCodeFromName(std::string_view sName)
{
    std::uint64_t nCode = 0;
    for (const char c : sName) {
        nCode = nCode * 16 + GetMaterialLetterCode(c);
    }
    return nCode * 2;
}

std::string GetTypeNameFromCode(std::uint64_t nCode)
{
    nCode >>= 1;
    int nShift = 60;
    while (nShift >= 0 && ((nCode >> nShift) & 0xF) == 0) {
        nShift -= 4;
    }
    std::string sName;
    for (; nShift >= 0 && sName.size() < 7; nShift -= 4) {
        const std::uint32_t nLetter = static_cast<std::uint32_t>((nCode >> nShift) & 0xF);
        sName += nLetter >= 1 && nLetter <= kMaterialAlphabet.size() ? kMaterialAlphabet[nLetter - 1] : '?';
    }
    return sName;
}

std::uint64_t GetPositionTypeCodeFromCounts(const TMaterialCounts& counts)
{
    std::uint32_t nMen = 0;
    for (const std::uint8_t n : counts.m_aCounts) {
        nMen += n;
    }
    if (nMen > kMaxPlainTypeMen) {
        return 0;
    }
    std::uint64_t nCode = 0;
    for (std::uint32_t k = 0; k < 10; ++k) {
        for (std::uint32_t i = 0; i < counts.m_aCounts[k]; ++i) {
            nCode = nCode * 16 + (k + 1);
        }
    }
    return nCode * 2;
}

std::string GetPositionTypeNameFromCounts(const TMaterialCounts& counts)
{
    std::string sName;
    for (std::uint32_t k = 0; k < 10; ++k) {
        sName.append(counts.m_aCounts[k], kMaterialAlphabet[k]);
    }
    return sName;
}

std::string GetPrecalcFileBaseName(std::string_view sTypeName)
{
    std::string sBase;
    sBase.reserve(sTypeName.size() * 2);
    int nDepth = 0;
    bool bPlusSeen = false;
    char cPrevious = 0;
    for (const char c : sTypeName) {
        sBase += c;
        if (c == '(') {
            ++nDepth;
        } else if (c == ')') {
            --nDepth;
        } else if (c == '+') {
            bPlusSeen = true;
        } else if (c >= 'a' && c <= 'z') {
            if ((!bPlusSeen && nDepth == 0) || (bPlusSeen && cPrevious == '+')) {
                sBase += '_';
            }
        }
        cPrevious = c;
    }
    return sBase;
}

TMaterialCounts GetMaterialCounts(const TChessboard& position)
{
    return TMaterialCounts{{position.whiteQueens, position.whiteRooks, position.whiteBishops, position.whiteKnights,
                            position.whitePawns, position.blackQueens, position.blackRooks, position.blackBishops,
                            position.blackKnights, position.blackPawns}};
}

std::uint32_t CountMenBesideKings(const TChessboard& position)
{
    return position.whiteQueens + position.whiteRooks + position.whiteBishops + position.whiteKnights +
           position.whitePawns + position.blackQueens + position.blackRooks + position.blackBishops +
           position.blackKnights + position.blackPawns;
}

std::uint64_t GetPositionTypeCode(const TChessboard& position)
{
    return GetPositionTypeCodeFromCounts(GetMaterialCounts(position));
}

std::string GetPositionTypeName(const TChessboard& position)
{
    return GetPositionTypeNameFromCounts(GetMaterialCounts(position));
}

