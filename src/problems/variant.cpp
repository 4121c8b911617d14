#include "problems/variant.h"

#include <cstdio>
#include <cwchar>
#include <vector>

#include "core/checkmate.h"
#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/move_text.h"
#include "core/make_move.h"
#include "problems/language.h"
#include "problems/text_utils.h"

const wchar_t* const MainVariantNames[3] = {L"Wariant główny", L"Main variant",
                                            L"Основний варіант"};

const wchar_t* GetMainVariantName(int32_t nLanguageId)
{
    return SelectLanguageText(nLanguageId, MainVariantNames[0], MainVariantNames[1],
                              MainVariantNames[2]);
}

bool IsMainVariantName(const std::wstring& wsName)
{
    for (const wchar_t* wszName : MainVariantNames)
        if (wsName == wszName)
            return true;
    return false;
}

namespace {

bool IsAsciiAlnum(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// The move at index i of the variant equals the move of the same index of the other.
bool MatchesAt(const TVariant* pOther, size_t i, const TMove& move)
{
    return pOther != nullptr && i < pOther->m_vMoves.size() &&
           pOther->m_vMoves[i].m_move == move;
}

// Makes the move of a stored text (long notation) on the position when it is legal there.
bool PlayStoredMove(TChessboard& position, const std::string& sText)
{
    try {
        TMove move{};
        TextToMove(move, sText, position.IsWhiteToMove());
        TChessboard* pParent = position.parent;
        if (pParent == nullptr || !pParent->IsLegalMove(move))
            return false;
        return position.IsWhiteToMove() ? PlayWhiteMove(position, move) != MOVE_REFUSED
                                        : PlayBlackMove(position, move, false) != MOVE_REFUSED;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool TVariant::IsEqual(const TVariant& other) const
{
    if (m_wsName != other.m_wsName || m_vMoves.size() != other.m_vMoves.size())
        return false;
    for (size_t i = 0; i < m_vMoves.size(); ++i)
        if (m_vMoves[i].m_move != other.m_vMoves[i].m_move)
            return false;
    return true;
}

bool TVariant::HasSameComments(const TVariant& other, bool bCompareNames) const
{
    if (bCompareNames && m_wsName != other.m_wsName)
        return false;
    if (m_vMoves.size() != other.m_vMoves.size())
        return false;
    for (size_t i = 0; i < m_vMoves.size(); ++i) {
        if (m_vMoves[i].m_sText != other.m_vMoves[i].m_sText ||
            m_vMoves[i].m_wsComment != other.m_vMoves[i].m_wsComment)
            return false;
    }
    return true;
}

bool TVariant::MirrorFiles()
{
    for (size_t i = 0; i < m_vMoves.size(); ++i) {
        TVariantMove& m = m_vMoves[i];
        if (!m.m_sText.empty() && m.m_sText[0] == '0') {
            m_vMoves.erase(m_vMoves.begin() + static_cast<std::ptrdiff_t>(i), m_vMoves.end());
            return false;
        }
        for (char& c : m.m_sText)
            if (c >= 'a' && c <= 'h')
                c = static_cast<char>(201 - c);
        m.m_move.from = static_cast<uint8_t>((m.m_move.from & ~7) | (7 - (m.m_move.from & 7)));
        m.m_move.to = static_cast<uint8_t>((m.m_move.to & ~7) | (7 - (m.m_move.to & 7)));
    }
    return true;
}

std::wstring& TVariant::ToText(std::wstring& wsOut, bool bWithComments, uint8_t chNameMode,
                               bool bWithNumbers, const TVariant* pFirstComparison,
                               const TVariant* pSecondComparison, const TChessboard* pPosition,
                               bool bShortNotation) const
{
    if ((chNameMode & NAME_NONE) == 0) {
        wsOut += L"{";
        if (chNameMode != NAME_AS_STORED && IsMainVariantName(m_wsName))
            wsOut += MainVariantNames[kLanguageEnglish];
        else
            wsOut += m_wsName;
        wsOut += L"}";
    }

    // Leave out the moves shared with a comparison variant from the start.
    size_t nFirst = 0;
    if (pFirstComparison != nullptr || pSecondComparison != nullptr) {
        while (nFirst < m_vMoves.size() &&
               (MatchesAt(pFirstComparison, nFirst, m_vMoves[nFirst].m_move) ||
                MatchesAt(pSecondComparison, nFirst, m_vMoves[nFirst].m_move)))
            ++nFirst;
    }

    // The moves are replayed on copies of the position (each linked to the one before) to
    // find the marks; a move that cannot be made drops the position for the rest.
    std::vector<TChessboard> line;
    if (pPosition != nullptr) {
        line.reserve(m_vMoves.size() + 1);
        line.push_back(*pPosition);
        line.back().context = nullptr;  // the copies never touch the ply slots of the original
        for (size_t i = 0; i < nFirst && !line.empty(); ++i) {
            // Leading moves that are not written still lead to the positions of the rest.
            TChessboard next = line.back();
            next.parent = &line.back();
            if (PlayStoredMove(next, m_vMoves[i].m_sText))
                line.push_back(next);
            else
                line.clear();
        }
    }

    for (size_t i = nFirst; i < m_vMoves.size(); ++i) {
        const TVariantMove& vm = m_vMoves[i];
        std::wstring wsMark;
        std::string sMoveText = vm.m_sText;
        if (!line.empty()) {
            TChessboard next = line.back();
            next.parent = &line.back();
            const bool bWhiteMoves = next.IsWhiteToMove();
            if (PlayStoredMove(next, vm.m_sText)) {
                if (bShortNotation) {
                    char szShort[8];
                    next.GetLastMoveShortNotation(szShort);  // while next.parent is valid
                    sMoveText = szShort;
                }
                line.push_back(next);
                // Minimal form: marks mates, checks and double checks; the stalemate mark
                // waits for BlackHasNoLegalMove.
                const uint8_t checker = bWhiteMoves ? next.blackKingChecker : next.whiteKingChecker;
                if (checker != NO_SQUARE && IsCheckmate(line.back()))
                    wsMark = L"#";
                else if (checker == MANY_CHECKERS)
                    wsMark = L"++";
                else if (checker != NO_SQUARE)
                    wsMark = L"+";
            } else {
                line.clear();
            }
        }
        if (!wsOut.empty())
            wsOut += L" ";
        if (bWithNumbers) {
            wchar_t wszNumber[32];
            const bool bWhite = (i % 2) == 0;
            if (bWhite) {
                std::swprintf(wszNumber, 32, L"%d.", static_cast<int>(i / 2 + 1));
                wsOut += wszNumber;
            } else if (i == nFirst || !m_vMoves[i - 1].m_wsComment.empty()) {
                std::swprintf(wszNumber, 32, L"%d. ...", static_cast<int>(i / 2 + 1));
                wsOut += wszNumber;
            }
        }
        wsOut += NarrowStringToWide(sMoveText);
        wsOut += wsMark;
        if (bWithComments && !vm.m_wsComment.empty())
            wsOut += bWithNumbers ? L"(" + vm.m_wsComment + L")" : L"[" + vm.m_wsComment + L"]";
    }
    return wsOut;
}

void TVariant::NumberWhiteMoves()
{
    int nCounter = 1;
    for (size_t i = 0; i < m_vMoves.size(); i += 2) {
        std::string& sText = m_vMoves[i].m_sText;
        if (!sText.empty() && sText[0] >= '1' && sText[0] <= '9')
            continue;
        sText = std::to_string(nCounter) + ". " + sText;
        ++nCounter;
    }
}

bool TVariant::operator<(const TVariant& other) const
{
    if (m_wsName != other.m_wsName)
        return m_wsName < other.m_wsName;
    const size_t n = std::min(m_vMoves.size(), other.m_vMoves.size());
    for (size_t i = 0; i < n; ++i) {
        const uint32_t a = m_vMoves[i].m_move.AsUint32() & 0x001FFFFFu;
        const uint32_t b = other.m_vMoves[i].m_move.AsUint32() & 0x001FFFFFu;
        if (a != b)
            return a < b;
    }
    return m_vMoves.size() < other.m_vMoves.size();
}

bool NextVariantMoveToken(const std::wstring& wsText, size_t& nPos, std::wstring& wsToken,
                          std::wstring& wsComment)
{
    while (nPos < wsText.size() && !IsAsciiAlnum(wsText[nPos])) {
        if (wsText[nPos] == L'\n')
            return false;
        ++nPos;
    }
    if (nPos >= wsText.size())
        return false;
    const size_t nBlank = wsText.find(L' ', nPos);
    const size_t nBracket = wsText.find(L'[', nPos);
    wsComment.clear();
    if (nBracket != std::wstring::npos && (nBlank == std::wstring::npos || nBracket < nBlank)) {
        wsToken = wsText.substr(nPos, nBracket - nPos);
        const size_t nClose = wsText.find(L']', nBracket + 1);
        if (nClose == std::wstring::npos) {
            wsComment = wsText.substr(nBracket + 1);
            nPos = wsText.size();
        } else {
            wsComment = wsText.substr(nBracket + 1, nClose - nBracket - 1);
            nPos = nClose + 1;
        }
    } else {
        const size_t nEnd = nBlank == std::wstring::npos ? wsText.size() : nBlank;
        wsToken = wsText.substr(nPos, nEnd - nPos);
        nPos = nEnd;
    }
    return true;
}

void ParseVariantText(TVariant& variant, const std::wstring& wsText, bool bLocalise)
{
    variant.m_wsName.clear();
    variant.m_vMoves.clear();
    size_t nPos = 0;
    const size_t nOpen = wsText.find(L'{');
    const size_t nClose = nOpen == std::wstring::npos ? std::wstring::npos : wsText.find(L'}', nOpen + 1);
    if (nClose != std::wstring::npos) {
        variant.m_wsName = wsText.substr(nOpen + 1, nClose - nOpen - 1);
        if (bLocalise && IsMainVariantName(variant.m_wsName))
            variant.m_wsName = GetMainVariantName(GetLanguageId());
        nPos = nClose + 1;
    }
    bool bWhite = true;
    std::wstring wsToken, wsComment;
    while (NextVariantMoveToken(wsText, nPos, wsToken, wsComment)) {
        if (variant.m_vMoves.size() >= MAX_VARIANT_MOVES)
            throw ChessException("Too many moves in variant.");
        std::string sText = WideToNarrow(wsToken);
        while (!sText.empty() && (sText.back() == '+' || sText.back() == 'x'))
            sText.pop_back();
        TMove move{};
        TextToMove(move, sText, bWhite);
        TVariantMove vm(move, sText);
        vm.m_wsComment = wsComment;
        variant.m_vMoves.push_back(std::move(vm));
        bWhite = !bWhite;
    }
}
