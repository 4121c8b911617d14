#include "problems/sort_indications.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/figure_letters.h"
#include "problems/language.h"
#include "platform/narrow_text.h"
#include "problems/problem_text_lexer.h"
#include "problems/text_utils.h"

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string InvalidText()
{
    return GetLanguageText("Niepoprawny opis SortIndication", "Invalid description of SortIndication",
                           "Invalid description of SortIndication");
}

[[noreturn]] void FailInvalid(const std::string& sWholeText)
{
    throw ChessException(InvalidText() + ": " + sWholeText);
}

// A square from a file letter (either case) and a rank digit; fails with the
// invalid-description text for anything off the board.
uint8_t ReadSquare(char file, char rank, const std::string& sWholeText)
{
    const int square = SquareFromText(file, rank);
    if (square < 0)
        FailInvalid(sWholeText);
    return static_cast<uint8_t>(square);
}

char KindLetter(uint8_t kind)
{
    switch (kind & KIND_MASK) {
        case KIND_KING: return 'K';
        case KIND_BISHOP: return 'B';
        case KIND_ROOK: return 'R';
        case KIND_QUEEN: return 'Q';
        case KIND_KNIGHT: return 'N';
        case KIND_PAWN: return 'P';
        default: return 'E';
    }
}

void AppendSquare(std::string& s, uint8_t square)
{
    s += char('a' + FileOf(square));
    s += char('1' + RankOf(square));
}

}  // namespace

bool TSortIndication::operator==(const TSortIndication& other) const
{
    const bool bSameLine = m_pLine == other.m_pLine ||
                           (m_pLine != nullptr && other.m_pLine != nullptr &&
                            m_pLine->IsEqual(*other.m_pLine));
    return m_chPiece == other.m_chPiece && m_chFrom == other.m_chFrom && m_chTo == other.m_chTo &&
           m_chCapture == other.m_chCapture && m_chCheck == other.m_chCheck &&
           m_chPromotion == other.m_chPromotion && m_shMoveNumber == other.m_shMoveNumber &&
           m_bWorst == other.m_bWorst && m_bNotCapturable == other.m_bNotCapturable &&
           bSameLine && m_bChained == other.m_bChained && m_sCondition == other.m_sCondition;
}

TSortIndications::TSortIndications(const TSortIndications& other)
    : m_mapByMoveNumber(other.m_mapByMoveNumber),
      m_setLines(other.m_setLines),
      m_bHasUnnumbered(other.m_bHasUnnumbered),
      m_chMostConditionPieces(other.m_chMostConditionPieces)
{
    for (auto& entry : m_mapByMoveNumber)
        for (TSortIndication& indication : entry.second)
            if (indication.m_pLine != nullptr) {
                auto it = m_setLines.find(*indication.m_pLine);
                indication.m_pLine = it == m_setLines.end() ? nullptr : &*it;
            }
}

TSortIndications& TSortIndications::operator=(const TSortIndications& other)
{
    if (this != &other) {
        TSortIndications copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void TSortIndications::Clear()
{
    m_mapByMoveNumber.clear();
    m_setLines.clear();
    m_bHasUnnumbered = false;
    m_chMostConditionPieces = 0;
}

void TSortIndications::Add(const TSortIndication& indication)
{
    m_mapByMoveNumber[indication.m_shMoveNumber].push_back(indication);
    if (indication.m_shMoveNumber == 0)
        m_bHasUnnumbered = true;
    size_t nLetters = 0;
    for (char c : indication.m_sCondition)
        if (IsLetter(c))
            ++nLetters;
    if (nLetters > m_chMostConditionPieces)
        m_chMostConditionPieces = static_cast<uint8_t>(nLetters > 255 ? 255 : nLetters);
}

void TSortIndications::AddFromVariant(const TVariant& variant)
{
    const TVariant* pStored = &*m_setLines.insert(variant).first;
    TVariant working = variant;
    working.NumberWhiteMoves();
    const size_t nMoves = working.m_vMoves.size();
    if (nMoves == 0)
        return;
    // From the last White move to the first; each indication links to the whole stored
    // line, the working copy only lends the numbered move texts.
    for (size_t i = (nMoves - 1) & ~size_t(1);; i -= 2) {
        TSortIndication indication;
        indication.m_pLine = pStored;
        indication.m_bChained = 0;
        ParseSortIndication(indication, working.m_vMoves[i].m_sText);
        Add(indication);
        if (i == 0)
            break;
    }
}

const std::vector<TSortIndication>* TSortIndications::FindForMove(int16_t shMoveNumber) const
{
    auto it = m_mapByMoveNumber.find(shMoveNumber);
    return it == m_mapByMoveNumber.end() ? nullptr : &it->second;
}

void ParseSortIndication(TSortIndication& ind, const std::string& sText)
{
    if (sText.empty())
        throw ChessException(InvalidText());
    std::string s = TrimSpaces(sText);
    ind.m_chCheck = 0;
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, "++") == 0) {
        ind.m_chCheck = 2;
        s.resize(s.size() - 2);
    } else if (!s.empty() && s.back() == '+') {
        ind.m_chCheck = 1;
        s.pop_back();
    }
    ind.m_bNotCapturable = 0;
    if (!s.empty() && s.back() == '*') {
        ind.m_bNotCapturable = 1;
        s.pop_back();
    }
    size_t i = 0;
    ind.m_bWorst = 0;
    if (i < s.size() && s[i] == '~') {
        ind.m_bWorst = 1;
        ++i;
    }
    ind.m_shMoveNumber = 0;
    const size_t nDot = s.find('.', i);
    if (nDot != std::string::npos) {
        const std::string sNumber = s.substr(i, nDot - i);
        errno = 0;
        char* pEnd = nullptr;
        const long n = std::strtol(sNumber.c_str(), &pEnd, 10);
        // A number without digits or with other characters after them ("x.e4", "1a.e4")
        // is refused: read as 0 it would let the indication apply at every move.
        const bool bNumber = pEnd != sNumber.c_str() && TrimSpaces(pEnd).empty();
        if (errno != 0 || !bNumber || n < std::numeric_limits<int16_t>::min() ||
            n > std::numeric_limits<int16_t>::max())
            FailInvalid(sText);
        ind.m_shMoveNumber = static_cast<int16_t>(n);
        i = nDot + 1;
    }
    while (i < s.size() && s[i] == ' ')
        ++i;
    ind.m_chPiece = 0;
    if (i < s.size() && IsLetter(s[i]) && !(i + 1 < s.size() && IsDigit(s[i + 1]))) {
        ind.m_chPiece = static_cast<uint8_t>(FigureLetterToKind(s[i]) + COLOR_WHITE);
        ++i;
    }
    ind.m_chPromotion = 0;
    if (i < s.size() && s[i] == '0') {
        ind.m_chCapture = 0;
        ind.m_chFrom = 4;  // e1
        const std::string sRest = s.substr(i);
        if (sRest == "0-0-0")
            ind.m_chTo = 2;
        else if (sRest == "0-0")
            ind.m_chTo = 6;
        else
            FailInvalid(sText);
        return;
    }
    const std::string sRest = s.substr(i);
    ind.m_chFrom = 255;
    if (sRest.size() >= 2 && IsLetter(sRest[0]) && sRest.find_first_of(":>-") != std::string::npos) {
        ind.m_chFrom = ReadSquare(sRest[0], sRest[1], sText);
        i += 2;
    }
    if (i < s.size() && s[i] == ':') {
        ind.m_chCapture = 1;
        ++i;
    } else if (i < s.size() && s[i] == '>') {
        ind.m_chCapture = 0;
        ++i;
    } else {
        ind.m_chCapture = 255;
        if (i < s.size() && s[i] == '-')
            ++i;
    }
    if (s.size() - i < 2 || !IsLetter(s[i]))
        FailInvalid(sText);
    ind.m_chTo = ReadSquare(s[i], s[i + 1], sText);
    i += 2;
    if (i < s.size() && IsLetter(s[i])) {
        ind.m_chPromotion = FigureLetterToKind(s[i]);
        ++i;
    }
    if (i < s.size())
        throw ChessException("Move description too long (note that moves should be separated with a comma or "
            "semicolon)");
}

void ParseSortIndications(TSortIndications& indications, const std::string& sText)
{
    TSortIndications fresh;
    const std::string s = TrimSpaces(sText);
    if (!s.empty()) {
        std::vector<std::string> items;
        SplitNarrowKeepLast(s, s.find(',') != std::string::npos ? ',' : ';', items);
        for (const std::string& sItem : items) {
            TSortIndication indication;
            ParseSortIndication(indication, TrimSpaces(sItem));
            fresh.Add(indication);
        }
    }
    // Swapping keeps the addresses of the stored lines valid.
    std::swap(indications, fresh);
}

std::string FormatSortIndication(const TSortIndication& ind)
{
    std::string s;
    if (ind.m_bWorst)
        s += '~';
    if (ind.m_shMoveNumber != 0)
        s += std::to_string(ind.m_shMoveNumber) + ".";
    if (ind.m_chPiece != 0)
        s += ind.m_chPiece == WHITE_PAWN ? 'p' : KindLetter(ind.m_chPiece);
    if (ind.m_chFrom != 255)
        AppendSquare(s, ind.m_chFrom);
    if (ind.m_chCapture == 1)
        s += ':';
    else if (ind.m_chCapture == 0)
        s += '>';
    else if (ind.m_chFrom != 255)
        s += '-';
    AppendSquare(s, ind.m_chTo);
    if (ind.m_chPromotion != 0)
        s += KindLetter(ind.m_chPromotion);
    // The not-capturable mark is written too, so that a saved list reads back whole.
    if (ind.m_bNotCapturable)
        s += '*';
    if (ind.m_chCheck == 1)
        s += '+';
    else if (ind.m_chCheck == 2)
        s += "++";
    return s;
}

std::string FormatSortIndications(const TSortIndications& indications)
{
    std::string s;
    for (const auto& entry : indications.m_mapByMoveNumber)
        for (const TSortIndication& indication : entry.second) {
            if (!s.empty())
                s += "; ";
            s += FormatSortIndication(indication);
        }
    return s;
}

bool IsBoardReachedByMoveSequence(const TVariant& variant, const TChessboard& position, int n)
{
    if (n < 0 || static_cast<size_t>(n) > variant.m_vMoves.size())
        return false;
    const TChessboard* p = &position;
    for (int i = n - 1; i >= 0; --i) {
        if (p == nullptr || p->parent == nullptr)
            return false;
        if (!(p->lastMove == variant.m_vMoves[static_cast<size_t>(i)].m_move))
            return false;
        p = p->parent;
    }
    return true;
}

bool IsBoardMatchingPlacement(const uint8_t* squares, const std::string& sPlacement)
{
    int rank = 7, file = 0;
    size_t i = 0;
    for (;;) {
        if (i >= sPlacement.size())
            return false;
        const char c = sPlacement[i];
        if (IsDigit(c)) {
            const int d = c - '0';
            if (file + d > 8)
                return false;
            for (int k = 0; k < d; ++k) {
                const uint8_t code = squares[MakeSquare(file + k, rank)];
                if (code != 0 && !IsBlackPawnCode(code))
                    return false;
            }
            file += d;
        } else {
            const uint8_t expected = LetterToPieceCode[static_cast<uint8_t>(c)];
            const uint8_t code = squares[MakeSquare(file, rank)];
            const bool bMatch = expected == BLACK_PAWN ? IsBlackPawnCode(code) : code == expected;
            if (!bMatch)
                return false;
            ++file;
        }
        ++i;
        if (file == 8) {
            if (rank == 0)
                return true;
            --rank;
            file = 0;
            ++i;  // the "/" between ranks
        }
    }
}
