#include "search/gain_predicates.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/make_move.h"
#include "core/support_squares.h"
#include "parallel/search_context.h"
#include "search/attack_predicates.h"
#include "search/black_attack_tests.h"
#include "search/capture_predicates.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"
#include "search/square_support.h"

namespace {

int8_t F(uint8_t square) { return int8_t(FileOf(square)); }
int8_t R(uint8_t square) { return int8_t(RankOf(square)); }
uint8_t ValueOf(uint8_t code) { return PieceCaptureWeight[code & KIND_MASK]; }

// White, to move, takes on x: the king onto an uncovered square, an unpinned other piece,
// or en passant; in check from elsewhere only the king.
bool CanWhiteTakeOnSquare(TChessboard& b, uint8_t x) {
    uint8_t checker = b.whiteKingChecker;
    uint8_t king = b.GetWhiteKingSquare();
    bool next = KingDistance(king, x) == 1;
    auto kingTakes = [&]() {
        CSquareBlank lifted(b, king);
        return !IsSquareAttackedByBlack(b, F(x), R(x));
    };
    if (checker == NO_SQUARE || checker == x) {
        if (next && kingTakes()) return true;
        uint8_t entry = 0;
        if (FindUnpinnedWhiteNonKingAttackerOfSquare(b, F(x), R(x), &entry)) return true;
        uint8_t takers[2];
        return ListWhiteEnPassantTakers(b, x, takers) != 0;
    }
    return next && kingTakes();
}

template <bool White>
bool CanTakeOnSquare(TChessboard& b, uint8_t x) {
    if constexpr (White)
        return CanWhiteTakeOnSquare(b, x);
    else
        return CanBlackCaptureOnSquare(b, F(x), R(x));
}

// A safe promotion of the side to move: 9, else 0.
template <bool White>
bool HasSafePromotion(TChessboard& b) {
    constexpr uint8_t pawn = White ? WHITE_PAWN : BLACK_PAWN;
    constexpr uint8_t enemy = White ? COLOR_BLACK : COLOR_WHITE;
    constexpr int first = White ? 48 : 8;
    constexpr int ahead = White ? 8 : -8;
    constexpr int leftCapture = White ? 7 : -9, rightCapture = White ? 9 : -7;
    uint8_t checker = White ? b.whiteKingChecker : b.blackKingChecker;
    auto pinSafe = [&](uint8_t s, uint8_t t) {
        return White ? IsWhiteMovePinSafe(b, s, t) : IsBlackMovePinSafe(b, s, t);
    };
    for (int s = first; s < first + 8; ++s) {
        if (b.squares[s] != pawn) continue;
        uint8_t from = uint8_t(s);
        int file = FileOf(from);
        uint8_t targets[3];
        int n = 0;
        if (checker != NO_SQUARE) {
            if (checker == MANY_CHECKERS) continue;
            if (file > 0 && checker == from + leftCapture) targets[n++] = checker;
            if (file < 7 && checker == from + rightCapture) targets[n++] = checker;
        } else {
            if (b.squares[from + ahead] == 0) targets[n++] = uint8_t(from + ahead);
            if (file > 0 && (b.squares[from + leftCapture] & enemy)) targets[n++] = uint8_t(from + leftCapture);
            if (file < 7 && (b.squares[from + rightCapture] & enemy)) targets[n++] = uint8_t(from + rightCapture);
        }
        for (int i = 0; i < n; ++i) {
            uint8_t t = targets[i];
            bool safe = pinSafe(from, t);
            CSquareBlank lifted(b, from);
            bool takeable = CanTakeOnSquare<!White>(b, t);
            if (!takeable && safe) return true;
            if constexpr (White) {
                // A capture onto a square that a second white pawn also covers, against at
                // most one black attacker.
                if (takeable && checker == NO_SQUARE && t != from + ahead) {
                    uint8_t second = FindUnpinnedWhitePawnAttackerOfSquare(b, F(t), R(t));
                    if (second < 64) {
                        CSquareBlank liftedToo(b, second);
                        uint8_t list[MAX_ATTACKER_ENTRIES];
                        if (ListUnpinnedBlackAttackersOfSquare(b, F(t), R(t), list) <= 1) return true;
                    }
                }
            }
        }
    }
    return false;
}

// The first piece of one class (codes a and b) in square order that the side can take.
template <bool White>
bool TakesAnyOf(TChessboard& b, uint8_t codeA, uint8_t codeB) {
    for (int s = 0; s < 64; ++s) {
        uint8_t code = b.squares[s];
        if ((code == codeA || code == codeB) && CanTakeOnSquare<White>(b, uint8_t(s))) return true;
    }
    return false;
}

}  // namespace

uint8_t GetImmediateGainOfSideToMove(TChessboard& position) {
    TChessboard& b = position;
    if (b.IsWhiteToMove()) {
        if (HasSafePromotion<true>(b)) return 9;
        if (TakesAnyOf<true>(b, BLACK_QUEEN, BLACK_QUEEN)) return 9;
        if (TakesAnyOf<true>(b, BLACK_ROOK, BLACK_ROOK)) return 5;
        if (TakesAnyOf<true>(b, BLACK_BISHOP, BLACK_KNIGHT)) return 3;
        if (TakesAnyOf<true>(b, BLACK_PAWN, BLACK_PAWN)) return 1;
        return 0;
    }
    if (HasSafePromotion<false>(b)) return 9;
    // Queens and rooks from the cache while it holds them all; else by a scan.
    if (b.pieceCacheValid && b.whiteQueens == 1) {
        if (CanTakeOnSquare<false>(b, b.whiteQueenSquare)) return 9;
    } else if (TakesAnyOf<false>(b, WHITE_QUEEN, WHITE_QUEEN)) {
        return 9;
    }
    if (b.pieceCacheValid && b.whiteRooks <= 2) {
        for (int i = 0; i < b.whiteRooks; ++i)
            if (CanTakeOnSquare<false>(b, b.whiteRookSquares[i])) return 5;
    } else if (TakesAnyOf<false>(b, WHITE_ROOK, WHITE_ROOK)) {
        return 5;
    }
    if (TakesAnyOf<false>(b, WHITE_BISHOP, WHITE_KNIGHT)) return 3;
    if (TakesAnyOf<false>(b, WHITE_PAWN, WHITE_PAWN)) return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// The last move

namespace {

bool WasLastMoveCapture(const TChessboard& b) {
    return b.parent && b.lastMove.from != b.lastMove.to && b.parent->squares[b.lastMove.to] != 0;
}

}  // namespace

bool IsLastMovedPieceEnPrise(TChessboard& position) {
    TChessboard& b = position;
    uint8_t a = b.lastMove.to;
    uint8_t piece = b.squares[a];
    if ((piece & KIND_MASK) == KIND_KING || WasLastMoveCapture(b)) return false;
    if (!b.IsWhiteToMove()) return !IsSquareAttackedByWhite(b, F(a), R(a)) && IsSquareAttackedByBlack(b, F(a), R(a));
    uint8_t checker = b.whiteKingChecker;
    if (checker == MANY_CHECKERS)
        return KingDistance(a, b.GetWhiteKingSquare()) == 1 && !IsSquareAttackedByBlack(b, F(a), R(a));
    uint8_t list[MAX_ATTACKER_ENTRIES];
    uint8_t entry = 0;
    if (checker != NO_SQUARE && checker != a) {
        uint8_t n = ListUnpinnedWhiteNonKingAttackersOfSquare(b, F(checker), R(checker), list);
        if (n == 0) return false;
        if (n == 1) return !FindBlackGuardOfSquare(b, F(checker), R(checker), &entry);
        return !FindUnpinnedBlackNonKingAttackerOfSquare(b, F(checker), R(checker), &entry);
    }
    uint8_t n = ListUnpinnedWhiteAttackersOfSquareWithBatteries(b, F(a), R(a), list);
    int unmarked = 0;
    uint8_t only = NO_SQUARE;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) ++unmarked, only = list[i];
    if (unmarked == 0) return false;
    if (unmarked == 1 && only == b.GetWhiteKingSquare()) return !FindBlackAttackerOfSquare(b, F(a), R(a), &entry);
    n = ListDirectBlackAttackersOfSquare(b, F(a), R(a), list);
    unmarked = 0;
    for (int i = 0; i < n; ++i)
        if (list[i] < 64) ++unmarked, only = list[i];
    if (unmarked == 0) return true;
    if (unmarked == 1) return only == b.GetBlackKingSquare();
    return false;
}

bool CanWhiteWinLastMovedPiece(const TChessboard& position) {
    const TChessboard& b = position;
    uint8_t a = b.lastMove.to;
    if (IsSquareAttackedByUnpinnedWhitePawn(b, F(a), R(a))) return true;
    uint8_t white[MAX_ATTACKER_ENTRIES], black[MAX_ATTACKER_ENTRIES];
    uint8_t nWhite = ListWhiteAttackersOfSquare(b, F(a), R(a), white);
    uint8_t attacker = FindCheapestEntryValue(b, white, nWhite);
    if (attacker == 255) return false;
    if (attacker < 9) return true;
    uint8_t nBlack = ListBlackAttackersOfSquare(b, F(a), R(a), black);
    if (nBlack == 0) return true;
    uint8_t defender = FindCheapestEntryValue(b, black, nBlack);
    if (defender == 255) return attacker < 10;
    if (defender < 10) return false;
    return nWhite > nBlack;
}

bool CanBlackWinLastMovedPiece(TChessboard& position) {
    TChessboard& b = position;
    uint8_t a = b.lastMove.to;
    if (WasLastMoveCapture(b)) return false;
    if (RankOf(a) == 3 && b.lastMove.from == a - 16 && b.squares[a] == WHITE_PAWN && b.blackPawns) {
        uint8_t behind = uint8_t(a - 8);
        bool left = FileOf(a) > 0 && b.squares[a - 1] == BLACK_PAWN;
        bool right = FileOf(a) < 7 && b.squares[a + 1] == BLACK_PAWN;
        for (int side = -1; side <= 1; side += 2) {
            if (!(side < 0 ? left : right)) continue;
            uint8_t p = uint8_t(a + side);
            if (!IsBlackMovePinSafe(b, p, behind)) continue;
            if (IsSquareAttackedByUnpinnedWhitePawn(b, F(behind), R(behind))) continue;
            if (!IsSquareAttackedByWhite(b, F(behind), R(behind)) || (left && right)) return true;
        }
    }
    if (KingDistance(a, b.GetBlackKingSquare()) > 1 && !IsSquareAttackedByBlackExceptKing(b, F(a), R(a)))
        return false;
    uint8_t w = 0;
    bool defended = FindUnpinnedWhiteNonKingAttackerOfSquare(b, F(a), R(a), &w);
    bool kingNext = KingDistance(a, b.GetWhiteKingSquare()) == 1;
    if (defended && kingNext) return false;
    if (!defended && !kingNext) return true;
    uint8_t list[MAX_ATTACKER_ENTRIES];
    uint8_t n = ListUnpinnedBlackAttackersOfSquare(b, F(a), R(a), list);
    if (!defended) return n >= 2;
    if (n < 2) return false;
    return FindCheapestEntryValue(b, list, n) <= ValueOf(b.squares[w & 0x3F]);
}

uint8_t DoesLastBlackMovePinWhitePiece(TChessboard& position) {
    TChessboard& b = position;
    uint8_t a = b.lastMove.to;
    uint8_t piece = b.squares[a];
    int af = FileOf(a), ar = RankOf(a), kf = b.whiteKingFile, kr = b.whiteKingRank;
    int df = kf - af, dr = kr - ar;
    bool straight = (df == 0) != (dr == 0);
    bool diagonal = df != 0 && AbsOf(df) == AbsOf(dr);
    if (straight ? (piece & 0x88) != 0x88 : !diagonal || (piece & 0x84) != 0x84) return 0;
    uint8_t q = 0;
    uint8_t code = FindFirstPieceOnRay(b.squares, af, ar, SignOf(df), SignOf(dr), &q);
    if (!(code & COLOR_WHITE) || code == WHITE_KING || code == WHITE_PAWN) return 0;
    if (straight ? (code & KIND_ROOK) && code != WHITE_KNIGHT : (code & KIND_BISHOP) != 0) return 0;
    if (!IsPathBetweenEmpty(b.squares, FileOf(q), RankOf(q), kf, kr)) return 0;
    int8_t qf = F(q), qr = R(q);
    if (IsSquareDefendedByWhite(b, qf, qr)) return 1;
    uint8_t list[MAX_ATTACKER_ENTRIES];
    uint8_t n = ListDirectBlackAttackersOfSquare(b, qf, qr, list);
    int distance = KingDistance(q, b.GetWhiteKingSquare());
    if (distance == 1 && n <= 1) return 1;
    if (distance == 2 && n == 1) return CanWhiteSupportSquareNearKing(b, qf, qr, 0) ? 1 : 2;
    return CanWhiteSupportSquare(b, qf, qr, nullptr) ? 1 : 2;
}

bool IsBlackQueenCheckingRepeatedly(const TChessboard& position) {
    if (position.whiteKingChecker == NO_SQUARE) return false;
    const TChessboard* x = &position;
    for (int i = 0; i < 3; ++i) {
        if (x->squares[x->lastMove.to] != BLACK_QUEEN || !x->parent) return false;
        const TChessboard* g = x->parent->parent;
        if (!g || !g->parent || g->whiteKingChecker == NO_SQUARE) return false;
        if (g->whiteKingChecker != MANY_CHECKERS && g->whiteKingChecker != x->lastMove.from) return false;
        x = g;
    }
    return true;
}

bool IsQueenAndPawnMateNetOnSeventh(const TChessboard& position) {
    const TChessboard& b = position;
    auto pattern = [&](const char* king, const char* queen, const char* pawn, const char* near, const char* empty) {
        auto sq = [](const char* t) { return MakeSquare(t[0] - 'a', t[1] - '1'); };
        if (b.squares[sq(king)] != BLACK_KING || b.squares[sq(queen)] != WHITE_QUEEN ||
            b.squares[sq(pawn)] != WHITE_PAWN || b.squares[sq(empty)] != 0)
            return false;
        if (KingDistance(b.GetWhiteKingSquare(), sq(near)) > 2) return false;
        return !IsSquareAttackedByBlackExceptKing(b, F(sq(queen)), R(sq(queen))) &&
               !IsSquareAttackedByBlackExceptKing(b, F(sq(pawn)), R(sq(pawn)));
    };
    return pattern("h7", "f7", "g7", "g6", "g8") || pattern("a7", "c7", "b7", "b6", "b8");
}

// ---------------------------------------------------------------------------------------
// Black's gain against White's last move

namespace {

void SetThreatenedSquare(TChessboard& b, uint8_t square) {
    if (b.context) b.context->m_chThreatenedHeavySquare = square;
}

// A black pawn beside-and-above b (left first) whose capture onto b is pin-safe.
bool CanBlackPawnTake(const TChessboard& b, uint8_t target) {
    if (b.blackPawns == 0 || RankOf(target) >= 6) return false;
    if (FileOf(target) > 0 && b.squares[target + 7] == BLACK_PAWN && IsBlackMovePinSafe(b, uint8_t(target + 7), target))
        return true;
    return FileOf(target) < 7 && b.squares[target + 9] == BLACK_PAWN &&
           IsBlackMovePinSafe(b, uint8_t(target + 9), target);
}

}  // namespace

uint8_t GetWinnableWhiteQueenOrRookValue(TChessboard& position) {
    TChessboard& b = position;
    uint8_t value, code;
    if (b.whiteQueens == 1)
        value = 9, code = WHITE_QUEEN;
    else if (b.whiteQueens == 0 && b.whiteRooks == 1)
        value = 5, code = WHITE_ROOK;
    else
        return 0;
    uint8_t q = NO_SQUARE;
    if (b.pieceCacheValid) {
        q = code == WHITE_QUEEN ? b.whiteQueenSquare : b.whiteRookSquares[0];
    } else {
        for (int s = 0; s < 64 && q == NO_SQUARE; ++s)
            if (b.squares[s] == code) q = uint8_t(s);
    }
    if (q >= 64 || q == b.lastMove.to) return 0;
    if (b.blackKingChecker != NO_SQUARE && b.blackKingChecker != q) return 0;
    uint8_t guard = 0;
    if (CanBlackPawnTake(b, q) ||
        (FindBlackGuardOfSquare(b, F(q), R(q), &guard) && !IsSquareAttackedByWhite(b, F(q), R(q)))) {
        SetThreatenedSquare(b, q);
        return value;
    }
    return 0;
}

uint8_t GetBlackGainAgainstLastWhiteMove(TChessboard& position, uint8_t tie) {
    TChessboard& b = position;
    SetThreatenedSquare(b, NO_SQUARE);
    uint8_t target = b.lastMove.to;
    uint8_t moved = b.squares[target];
    int8_t tf = F(target), tr = R(target);
    auto answer = [&](uint8_t r) -> uint8_t {
        uint8_t h = GetWinnableWhiteQueenOrRookValue(b);
        if (r < h) return h;
        SetThreatenedSquare(b, NO_SQUARE);
        return r;
    };
    auto answerHeavy = [&]() { return GetWinnableWhiteQueenOrRookValue(b); };

    uint8_t checker = b.blackKingChecker;
    if (checker == MANY_CHECKERS) return 0;
    if (checker != NO_SQUARE && checker != target) {
        if (KingDistance(target, b.GetBlackKingSquare()) == 1 && !IsSquareAttackedByWhite(b, tf, tr)) {
            uint8_t rankValue = PieceRankValue[moved & KIND_MASK];
            bool noHeavy = b.whiteQueens + b.blackQueens + b.whiteRooks + b.blackRooks == 0;
            return rankValue == 2 && noHeavy ? 3 : rankValue;
        }
        return 0;
    }
    uint8_t list[MAX_ATTACKER_ENTRIES], other[MAX_ATTACKER_ENTRIES];
    if (moved == WHITE_PAWN) {
        uint8_t nBlack = ListUnpinnedBlackAttackersOfSquare(b, tf, tr, list);
        if (nBlack) {
            uint8_t nWhite = ListUnpinnedWhiteAttackersOfSquareWithBatteries(b, tf, tr, other);
            if (nWhite == 0) return answer(1);
            int cheapest = -1;
            FindCheapestEntryValue(b, list, nBlack, &cheapest);
            if (nWhite == 1 && nBlack > 1 && cheapest >= 0 && b.squares[list[cheapest]] == BLACK_PAWN) return answer(1);
        }
        if (target != b.lastMove.from + 16) return answerHeavy();
        uint8_t behind = uint8_t(target - 8);
        bool covered = IsSquareAttackedByWhite(b, F(behind), R(behind));
        if (FileOf(target) > 0 && b.squares[target - 1] == BLACK_PAWN &&
            IsBlackMovePinSafe(b, uint8_t(target - 1), behind) && !covered)
            return answer(1);
        if (FileOf(target) == 7 || b.squares[target + 1] != BLACK_PAWN ||
            !IsBlackMovePinSafe(b, uint8_t(target + 1), behind) || covered)
            return answerHeavy();
        return answer(1);
    }
    if (moved == WHITE_QUEEN || (b.lastMove.kind & MOVE_KIND_MASK)) {
        if (b.lastMove.kind & MOVE_KIND_MASK) {
            int whiteOfficers = b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights;
            int blackOfficers = b.blackQueens + b.blackRooks + b.blackBishops + b.blackKnights;
            if (((b.selectionFlags & 0x8) || whiteOfficers >= 1) && (whiteOfficers >= 2 || b.whitePawns) &&
                blackOfficers == 1) {
                uint8_t n = ListBlackAttackersOfSquare(b, tf, tr, list);
                if (n == 0) return answerHeavy();
                uint8_t defenders = n == 1 ? ListUnpinnedWhiteAttackersOfSquare(b, tf, tr, other)
                                           : ListUnpinnedWhiteNonKingAttackersOfSquare(b, tf, tr, other);
                if (defenders) return answerHeavy();
                return 9;
            }
        }
        if (CanBlackPawnTake(b, target)) return 9;
        if (IsSquareAttackedByUnpinnedBlackKnight(b, tf, tr) || IsSquareAttackedByUnpinnedBlackBishop(b, tf, tr))
            return 9;
        if (!IsSquareAttackedByUnpinnedBlackRook(b, tf, tr)) {
            if (IsSquareAttackedByUnpinnedBlackQueen(b, tf, tr)) {
                uint8_t defender = 0;
                if (!FindWhiteAttackerOfSquare(b, tf, tr, &defender)) return 9;
                if (ListBlackAttackersOfSquare(b, tf, tr, list) >= 2 && b.squares[defender & 0x3F] == WHITE_QUEEN)
                    return 9;
            }
            if (KingDistance(target, b.GetBlackKingSquare()) != 1 || IsSquareAttackedByWhite(b, tf, tr)) return 0;
            return 9;
        }
        if (!IsSquareAttackedByWhite(b, tf, tr)) return 9;
        uint8_t h = GetWinnableWhiteQueenOrRookValue(b);
        if (h > 4) return h;
        SetThreatenedSquare(b, NO_SQUARE);
        return 4;
    }
    if (moved == WHITE_ROOK) {
        if (CanBlackPawnTake(b, target)) return answer(5);
        if (IsSquareAttackedByUnpinnedBlackKnight(b, tf, tr) || IsSquareAttackedByUnpinnedBlackBishop(b, tf, tr))
            return answer(2);
        uint8_t n = ListUnpinnedBlackAttackersOfSquareNoPawnBattery(b, tf, tr, list);
        if (n == 0) return answerHeavy();
        if (n == 1 || IsSquareAttackedByWhite(b, tf, tr)) {
            if (n != 1) return answerHeavy();
            CSquareBlank lifted(b, list[0] & 0x3F);
            if (IsSquareAttackedByWhiteScanningRays(b, tf, tr)) return answerHeavy();
        }
        return answer(uint8_t(5 - GetLossOfBlackKingEdgeCapture(b, tf, tr)));
    }
    auto atLeastThree = [&]() -> uint8_t {
        uint8_t h = GetWinnableWhiteQueenOrRookValue(b);
        if (h > 3) return h;
        SetThreatenedSquare(b, NO_SQUARE);
        return 3;
    };
    if (CanBlackPawnTake(b, target)) return atLeastThree();
    CExchangeLists exchange;
    exchange.m_pPosition = &b;
    uint8_t nBlack = ListBlackAttackersOfSquare(b, tf, tr, list);
    if (nBlack == 0) return answerHeavy();
    uint8_t nWhite = ListWhiteAttackersOfSquare(b, tf, tr, other);
    if (nWhite == 0) return atLeastThree();
    exchange.m_nFirst = nWhite < CExchangeLists::CAPACITY ? nWhite : CExchangeLists::CAPACITY;
    exchange.m_nSecond = nBlack < CExchangeLists::CAPACITY ? nBlack : CExchangeLists::CAPACITY;
    for (int i = 0; i < exchange.m_nFirst; ++i) exchange.m_aFirst[i] = other[i];
    for (int i = 0; i < exchange.m_nSecond; ++i) exchange.m_aSecond[i] = list[i];
    uint8_t value = ValueOf(moved);
    uint8_t d = PopLeastValuableDefender(exchange);
    uint8_t gain = 0, w = 0;
    if (d) {
        w = EvaluateStaticExchange(exchange, d);
        gain = value > w ? uint8_t(value - w) : 0;
    }
    if (gain == 0 && d && w == value && tie) {
        uint8_t h = GetWinnableWhiteQueenOrRookValue(b);
        if (value - 1 < h) return h;
        SetThreatenedSquare(b, NO_SQUARE);
        return uint8_t(value - 1);
    }
    return answer(gain);
}

uint8_t GetLossOfBlackKingEdgeCapture(TChessboard& position, int8_t file, int8_t rank) {
    TChessboard& b = position;
    if (file != 0 && file != 7 && rank != 0 && rank != 7) return 0;
    uint8_t target = MakeSquare(file, rank);
    if (KingDistance(target, b.GetBlackKingSquare()) != 1) return 0;
    if (IsSquareAttackedByBlackExceptKing(b, file, rank)) return 0;
    TChessboard* child = CopyToNextPlySlot(b);
    if (!child) return 0;
    TMove move = {b.GetBlackKingSquare(), target, 0, 0};
    if (MakeBlackMove(*child, move) != MOVE_MADE) return 0;
    return GetValueLeftHangingByKingMove(*child);
}

uint8_t GetValueLeftHangingByKingMove(const TChessboard& position) {
    const TChessboard& b = position;
    uint8_t to = b.lastMove.to, from = b.lastMove.from;
    auto onEdge = [](uint8_t s) { return FileOf(s) == 0 || FileOf(s) == 7 || RankOf(s) == 0 || RankOf(s) == 7; };
    if (b.squares[to] != BLACK_KING || !onEdge(to) || onEdge(from)) return 0;
    uint8_t best = 0;
    for (int r = RankOf(from) + 1; r >= RankOf(from) - 1; --r)
        for (int f = FileOf(from) - 1; f <= FileOf(from) + 1; ++f) {
            uint8_t s = MakeSquare(f, r);
            if (s == from) continue;
            uint8_t code = b.squares[s];
            if (!(code & COLOR_BLACK) || IsBlackPawnCode(code)) continue;
            if (KingDistance(s, to) <= 1) continue;
            if (!IsSquareAttackedByWhite(b, int8_t(f), int8_t(r)) ||
                IsSquareAttackedByBlackExceptKing(b, int8_t(f), int8_t(r)))
                continue;
            uint8_t v = ValueOf(code);
            if (v > best) best = v;
        }
    return best;
}
