#include "search/dlfu_list.h"

#include <cstring>

#include "core/attacks.h"
#include "heuristics/heur_params.h"
#include "core/line_trace.h"
#include "heuristics/dlfu_hemmed_in.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "search/black_mobility.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "core/square_geometry.h"

namespace {

// The square the piece now on `square` stood on where the line began: walking up the
// parent links, a move that ended on the traced square moves it back to its from-square.
uint8_t TraceBackToRoot(const TChessboard& p, uint8_t square) {
    for (const TChessboard* q = &p; q && q->parent; q = q->parent)
        if (q->lastMove.to == square) square = q->lastMove.from;
    return square;
}

template <bool WithParams>
uint8_t AddSquare(TChessboard& p, uint8_t s) {
    if (!p.context || s >= 64) return 255;
    TSearchData& d = p.context->m_SearchData;
    const uint8_t n = d.m_nDLFUCount < 8 ? d.m_nDLFUCount : 8;
    const bool pawn = p.squares[s] == BLACK_PAWN || CameFromBlackPawnMove(p, s);
    if (p.Heur & SH_DONTLETFIGUREUNBLOCK) {
        for (uint8_t i = 0; i < n; ++i)
            if (p.dlfuSquares[i] == s) return 255;
    } else {
        p.Heur |= SH_DONTLETFIGUREUNBLOCK;
        if (p.pliesLeft != p.rootPlies) {
            d.m_nDLFUStartPlies = p.pliesLeft;
            d.m_bDLFUAtRoot = 0;
            d.m_bDLFUPawnListed = pawn ? 1 : 0;
        }
    }
    if (p.pliesLeft == p.rootPlies && !d.m_bDLFUPawnListed && pawn) d.m_bDLFUPawnListed = 1;
    if (pawn && !d.m_bDLFUPawnListed) return 255;
    if (n >= 8) return 255;
    d.m_nDLFUCount = uint8_t(n + 1);
    d.m_aDLFUHomeSquares[n] = s;
    d.m_aDLFURootSquares[n] = TraceBackToRoot(p, s);
    p.dlfuSquares[n] = s;
    if constexpr (WithParams) p.HeurParams = ComputeHeurParams(p);
    return n;
}

bool HasBlackPieceOrOffBoard(const TChessboard& p, int f, int r, bool* pOnBoard) {
    *pOnBoard = IsOnBoard(f, r);
    return *pOnBoard && (p.squares[MakeSquare(f, r)] & COLOR_BLACK);
}

// Every neighbour the piece on s could step to (on the board) holds a black piece.
bool IsFigureHemmedByNeighbours(const TChessboard& p, uint8_t s) {
    if (s >= 64) return true;  // a captured figure is not tested
    const uint8_t code = p.squares[s];
    const int f = FileOf(s), r = RankOf(s);
    auto blocked = [&](int df, int dr) {
        bool on;
        return HasBlackPieceOrOffBoard(p, f + df, r + dr, &on) || !on;
    };
    static const int8_t kDiag[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    static const int8_t kStraight[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    if (code == BLACK_BISHOP || code == BLACK_QUEEN)
        for (const auto& d : kDiag)
            if (!blocked(d[0], d[1])) return false;
    if (code == BLACK_ROOK || code == BLACK_QUEEN)
        for (const auto& d : kStraight)
            if (!blocked(d[0], d[1])) return false;
    if (code == BLACK_KNIGHT) {
        const int c = KnightJumpClass[s];
        for (int k = 0; k < KnightJumpCount[c]; ++k)
            if (!(p.squares[s + KnightJumpOffsets[c][k]] & COLOR_BLACK)) return false;
    }
    return true;
}

bool IsKnightJump(uint8_t a, uint8_t b) {
    const int x = (FileOf(a) - FileOf(b)) * (RankOf(a) - RankOf(b));
    return x == 2 || x == -2;
}

// One attempt of CanDLFUFigureUnblockTowards towards d.
bool TryUnblockTowards(TChessboard& p, const TSearchData& sd, uint8_t i, uint8_t pSq, uint8_t d) {
    if (d >= 64 || d == pSq) return false;
    const uint8_t code = p.squares[pSq];
    if (code == BLACK_KNIGHT)
        return IsKnightJump(pSq, d) && !IsBlackPiecePinnedImmobile(p, int8_t(FileOf(pSq)), int8_t(RankOf(pSq)));
    const int fd = FileOf(d) - FileOf(pSq), rd = RankOf(d) - RankOf(pSq);
    const bool straight = fd == 0 || rd == 0;
    const bool diagonal = fd == rd || fd == -rd;
    if (!((straight && (code & KIND_ROOK)) || (diagonal && (code & KIND_BISHOP)))) return false;
    const int df = SignOf(fd), dr = SignOf(rd);
    const uint8_t first = MakeSquare(FileOf(pSq) + df, RankOf(pSq) + dr);
    if (!IsBlackMovePinSafe(p, pSq, first)) return false;
    const uint8_t w = sd.m_aDLFUHomeSquares[i];
    uint8_t remembered = 255;
    for (int f = FileOf(pSq) + df, r = RankOf(pSq) + dr; IsOnBoard(f, r); f += df, r += dr) {
        const uint8_t s = MakeSquare(f, r);
        const uint8_t c = p.squares[s];
        if (c & COLOR_BLACK) break;
        if (!sd.m_bDLFUEff) return true;
        const int dist = w < 64 ? KingDistance(s, w) : 8;
        if (dist > 1) return true;
        if (dist == 1) remembered = s;
        if (c & COLOR_WHITE) break;
    }
    if (remembered < 64) return CanFigureMoveOnFromSquare(p, w, remembered, code, int8_t(df), int8_t(dr));
    return false;
}

template <uint8_t Code>
uint8_t CountBlocked(TChessboard& p, int kindIndex) {
    if (!p.context) return 0;
    const TSearchData& d = p.context->m_SearchData;
    const uint8_t value = d.m_aDLFUKindValues[kindIndex];
    if (p.rootPlies == p.pliesLeft || value == 0) return value;
    const TChessboard* root = d.m_pRootPos;
    if (!root) return 0;
    uint8_t count = 0;
    const uint8_t n = d.m_nDLFUCount < 8 ? d.m_nDLFUCount : 8;
    for (uint8_t i = 0; i < n; ++i) {
        const uint8_t home = d.m_aDLFUHomeSquares[i];
        if (home >= 64 || root->squares[home] != Code) continue;
        const uint8_t s = TracePieceFromRootSquare(p, home);
        if (s >= 64) continue;
        const int8_t f = int8_t(FileOf(s)), r = int8_t(RankOf(s));
        CSmallSquareSet set;
        TDLFUScratch scratch{};
        bool blocked;
        if constexpr (Code == BLACK_QUEEN) blocked = IsBlackQueenHemmedIn(p, f, r, set, scratch);
        else if constexpr (Code == BLACK_ROOK) blocked = IsBlackRookHemmedIn(p, f, r, set, scratch);
        else if constexpr (Code == BLACK_BISHOP) blocked = IsBlackBishopHemmedInBeyondNeighbours(p, f, r, set, scratch, 1);
        else blocked = IsBlackKnightBlocked(p, f, r, 1);
        count += blocked;
    }
    return count;
}

}  // namespace

uint8_t AddDLFUSquare(TChessboard& p, uint8_t s) { return AddSquare<false>(p, s); }
uint8_t AddDLFUSquareWithParams(TChessboard& p, uint8_t s) { return AddSquare<true>(p, s); }

void RemoveDLFUSquare(TChessboard& p, uint8_t index) {
    if (!p.context) return;
    TSearchData& d = p.context->m_SearchData;
    const uint8_t n = d.m_nDLFUCount < 8 ? d.m_nDLFUCount : 8;
    if (index >= n) return;
    const size_t tail = size_t(n - index - 1);
    if (tail) {
        std::memmove(&d.m_aDLFUHomeSquares[index], &d.m_aDLFUHomeSquares[index + 1], tail);
        std::memmove(&d.m_aDLFURootSquares[index], &d.m_aDLFURootSquares[index + 1], tail);
        std::memmove(&p.dlfuSquares[index], &p.dlfuSquares[index + 1], tail);
    }
    d.m_nDLFUCount = uint8_t(n - 1);
}

bool IsLastMoveToDLFUSquare(const TChessboard& p) {
    if (!(p.Heur & SH_DONTLETFIGUREUNBLOCK) || !p.context) return false;
    const uint8_t n = p.context->m_SearchData.m_nDLFUCount;
    for (uint8_t i = 0; i < n && i < 8; ++i)
        if (p.dlfuSquares[i] < 64 && p.dlfuSquares[i] == p.lastMove.to) return true;
    return false;
}

bool CanDLFUFigureReachSquare(const TChessboard& p, uint8_t a) {
    if (!p.context) return false;
    const uint8_t n = p.context->m_SearchData.m_nDLFUCount;
    for (uint8_t i = 0; i < n && i < 8; ++i) {
        const uint8_t s = p.dlfuSquares[i];
        if (s >= 64 || s == a || !DoesPieceAttackSquare(p, a, s)) continue;
        const bool white = (p.squares[s] & COLOR_WHITE) != 0;
        if (white ? IsWhiteMovePinSafe(p, s, a) : IsBlackMovePinSafe(p, s, a)) return true;
    }
    return false;
}

bool IsDLFUBlockadeCompletedByLastMove(TChessboard& p) {
    if (!p.context) return false;
    const TSearchData& d = p.context->m_SearchData;
    const uint8_t n = d.m_nDLFUCount < 8 ? d.m_nDLFUCount : 8;
    if (n == 0) return false;
    const uint8_t t = p.lastMove.to;
    if (t >= 64) return false;
    bool triggered = false;
    for (uint8_t i = 0; i < n && !triggered; ++i) {
        const uint8_t c = d.m_aDLFUHomeSquares[i];
        if (c >= 64 || KingDistance(c, t) != 1) continue;
        const uint8_t code = p.squares[c];
        const int diff = AbsOf(int(c) - int(t));
        if (code == BLACK_QUEEN) triggered = true;
        else if (code == BLACK_KNIGHT) continue;
        else if ((code & KIND_ROOK) && (diff == 8 || diff == 1)) triggered = true;
        else if ((code & KIND_BISHOP) && (diff == 7 || diff == 9)) triggered = true;
    }
    if (!triggered) return false;
    for (uint8_t i = 0; i < n; ++i) {
        const uint8_t c = d.m_aDLFUHomeSquares[i];
        const uint8_t traced = c < 64 ? TracePieceFromRootSquare(p, c) : 255;
        p.dlfuSquares[i] = traced;
        if (traced != c) return false;
    }
    for (uint8_t i = 0; i < n; ++i)
        if (!IsFigureHemmedByNeighbours(p, p.dlfuSquares[i])) return false;
    return true;
}

bool CanDLFUFigureUnblockTowards(TChessboard& p, uint8_t i, uint8_t j) {
    if (!p.context || i >= 8 || j >= 8) return false;
    const TSearchData& sd = p.context->m_SearchData;
    const uint8_t pSq = p.dlfuSquares[i];
    if (pSq >= 64) return false;
    const uint8_t r = sd.m_aDLFUHomeSquares[j];
    const uint8_t d = p.lastMove.from;
    if (TryUnblockTowards(p, sd, i, pSq, d)) return true;
    if (d == r || pSq == d || r == pSq) return false;
    return TryUnblockTowards(p, sd, i, pSq, r);
}

bool CanFigureMoveOnFromSquare(const TChessboard& p, uint8_t w, uint8_t b, uint8_t piece, int8_t df, int8_t dr) {
    const int bf = FileOf(b), br = RankOf(b);
    auto freeOf = [&](int f, int r) { return IsOnBoard(f, r) && !(p.squares[MakeSquare(f, r)] & COLOR_BLACK); };
    if (piece == BLACK_BISHOP) return freeOf(bf - df, br + dr) || freeOf(bf + df, br - dr);
    if (piece == BLACK_ROOK) {
        if (dr != 0) {
            if (bf != 0 && freeOf(bf - 1, br)) return true;
            if (bf == 7) return false;
            return freeOf(bf + 1, br);
        }
        if (br != 0 && freeOf(bf, br - 1)) return true;
        if (br == 7) return false;
        return freeOf(bf, br + 1);
    }
    if (piece == BLACK_QUEEN) {
        for (int f = bf - 1; f <= bf + 1; ++f)
            for (int r = br - 1; r <= br + 1; ++r) {
                if ((f == bf && r == br) || !IsOnBoard(f, r)) continue;
                const uint8_t nsq = MakeSquare(f, r);
                if (p.squares[nsq] & COLOR_BLACK) {
                    if (freeOf(2 * f - bf, 2 * r - br)) return true;
                } else if (w >= 64 || KingDistance(nsq, w) > 1) {
                    return true;
                }
            }
    }
    return false;
}

void SetDLFUOnPosition(TChessboard& p) {
    if (!p.context) return;
    TSearchData& d = p.context->m_SearchData;
    p.Heur |= SH_DONTLETFIGUREUNBLOCK;
    uint8_t n = d.m_nDLFUCount < 8 ? d.m_nDLFUCount : 8;
    d.m_nDLFUCount = n;
    std::memset(p.dlfuSquares, 255, sizeof p.dlfuSquares);
    std::memcpy(p.dlfuSquares, d.m_aDLFUHomeSquares, n);
    uint8_t pawns = 0;
    d.m_nDLFUBishopsKnights = 0;
    auto countPiece = [&](uint8_t s) {
        if (s >= 64) return;
        const uint8_t code = p.squares[s];
        if (code == BLACK_PAWN) ++pawns;
        else if (code == BLACK_BISHOP || code == BLACK_KNIGHT) ++d.m_nDLFUBishopsKnights;
    };
    for (uint8_t i = 0; i < n; ++i) countPiece(d.m_aDLFUHomeSquares[i]);
    const CSmallSquareSet& further = d.m_DLFUFurtherSquares;
    const uint8_t m = further.m_nCount < CSmallSquareSet::CAPACITY ? further.m_nCount : CSmallSquareSet::CAPACITY;
    for (uint8_t k = 0; k < m && n <= 7; ++k) {
        const uint8_t s = further.m_aSquares[k];
        bool listed = false;
        for (uint8_t e : p.dlfuSquares) listed |= e == s;
        if (listed) continue;
        d.m_aDLFUHomeSquares[n] = s;
        d.m_aDLFURootSquares[n] = TraceBackToRoot(p, s);
        p.dlfuSquares[n] = s;
        ++n;
        d.m_nDLFUCount = n;
        countPiece(s);
    }
    d.m_bDLFUAtRoot = p.rootPlies == p.pliesLeft;
    d.m_nDLFUStartPlies = p.pliesLeft;
    if (d.m_bDLFUAtRoot) {
        d.m_bDLFUPawnListed = pawns ? 1 : 0;
    } else {
        for (uint8_t i = 0; i < n; ++i)
            if (d.m_aDLFUHomeSquares[i] < 64) d.m_aDLFURootSquares[i] = TraceBackToRoot(p, d.m_aDLFUHomeSquares[i]);
    }
    p.HeurParams = ComputeHeurParams(p);
}

uint8_t CountBlockedDLFUQueens(TChessboard& p) { return CountBlocked<BLACK_QUEEN>(p, 0); }
uint8_t CountBlockedDLFURooks(TChessboard& p) { return CountBlocked<BLACK_ROOK>(p, 1); }
uint8_t CountBlockedDLFUBishops(TChessboard& p) { return CountBlocked<BLACK_BISHOP>(p, 2); }
uint8_t CountBlockedDLFUKnights(TChessboard& p) { return CountBlocked<BLACK_KNIGHT>(p, 3); }

uint8_t GetDLFUSquareIndex(const TChessboard& p, uint8_t s) {
    for (uint8_t i = 0; i < 8; ++i)
        if (p.dlfuSquares[i] == s) return i;
    return 255;
}

bool IsForcedMateKindAboveThree(const TChessboard& p) {
    return (p.Heur & SH_FINDFORCEDMATE) && p.context && p.context->m_SearchData.m_chFFMKind >= 4;
}
