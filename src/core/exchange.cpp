#include "core/exchange.h"

#include "core/attacks.h"

bool DoesPieceAttackSquare(const TChessboard& position, uint8_t target, uint8_t pieceSquare) {
    uint8_t code = position.squares[pieceSquare];
    int pf = FileOf(pieceSquare), pr = RankOf(pieceSquare);
    int tf = FileOf(target), tr = RankOf(target);
    int df = tf - pf, dr = tr - pr;
    auto lineClear = [&]() {
        int sf = SignOf(df), sr = SignOf(dr);
        for (int f = pf + sf, r = pr + sr; f != tf || r != tr; f += sf, r += sr)
            if (position.squares[MakeSquare(f, r)]) return false;
        return true;
    };
    switch (code & KIND_MASK) {
        case KIND_KING: return AbsOf(df) <= 1 && AbsOf(dr) <= 1;
        case KIND_PAWN:
            if (code & COLOR_WHITE) return dr == 1 && AbsOf(df) == 1;
            return dr == -1 && AbsOf(df) == 1;
        case KIND_BISHOP: return AbsOf(df) == AbsOf(dr) && lineClear();
        case KIND_ROOK: return (df == 0 || dr == 0) && lineClear();
        case KIND_QUEEN: return (df == 0 || dr == 0 || AbsOf(df) == AbsOf(dr)) && lineClear();
        case KIND_KNIGHT: return AbsOf(df) * AbsOf(dr) == 2;
        default: return false;
    }
}

namespace {

uint8_t EntryValue(const CExchangeLists& lists, uint8_t entry) {
    return PieceCaptureWeight[lists.m_pPosition->squares[entry & 0x3F] & KIND_MASK];
}

// Index of the cheapest unmarked entry (the first of equal ones), -1 when none.
int FindCheapest(const CExchangeLists& lists, const uint8_t* list, uint8_t count) {
    int best = -1;
    uint8_t bestValue = 0;
    for (int i = 0; i < count; ++i) {
        if (list[i] >= 64) continue;
        uint8_t value = EntryValue(lists, list[i]);
        if (best < 0 || value < bestValue) best = i, bestValue = value;
    }
    return best;
}

void RemoveEntry(uint8_t* list, uint8_t& count, int index) {
    if (index + 1 < count) list[index + 1] &= uint8_t(~0x80);
    for (int i = index; i + 1 < count; ++i) list[i] = list[i + 1];
    --count;
}

}  // namespace

uint8_t PopLeastValuableDefender(CExchangeLists& lists) {
    if (lists.m_nSecond == 0) return 0;
    int i = FindCheapest(lists, lists.m_aSecond, lists.m_nSecond);
    if (i < 0) return 0;
    uint8_t value = EntryValue(lists, lists.m_aSecond[i]);
    if (value == PieceCaptureWeight[KIND_KING] && lists.m_nFirst != 0) return 0;
    RemoveEntry(lists.m_aSecond, lists.m_nSecond, i);
    return value;
}

uint8_t EvaluateStaticExchange(CExchangeLists& lists, uint8_t value) {
    if (lists.m_nFirst == 0) return 0;
    if (lists.m_nSecond == 0) return value;
    int i = FindCheapest(lists, lists.m_aFirst, lists.m_nFirst);
    if (i < 0) return 0;
    uint8_t capturer = EntryValue(lists, lists.m_aFirst[i]);
    if (capturer == PieceCaptureWeight[KIND_KING]) return 0;
    RemoveEntry(lists.m_aFirst, lists.m_nFirst, i);
    if (capturer == 0) return 0;
    int loss;
    if (lists.m_nFirst == 0) {
        loss = capturer;
    } else {
        uint8_t recapturer = PopLeastValuableDefender(lists);
        if (recapturer == 0)
            loss = 0;
        else
            loss = capturer - EvaluateStaticExchange(lists, recapturer);
        if (loss < 0) loss = 0;
    }
    int gain = int(value) - loss;
    return uint8_t(gain > 0 ? gain : 0);
}
