#include "search/white_figure_safety.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "search/attack_predicates.h"
#include "search/capture_predicates.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

namespace {

uint8_t ValueOn(const TChessboard& b, uint8_t square) { return PieceCaptureWeight[b.squares[square] & KIND_MASK]; }

// The value of the cheapest unmarked entry of an attacker list; the side's own king when
// no entry qualifies.
uint8_t CheapestValue(const TChessboard& b, const uint8_t* list, int count, uint8_t kingSquare) {
    const uint8_t value = FindCheapestEntryValue(b, list, count);
    return value == 255 ? ValueOn(b, kingSquare) : value;
}

bool IsOfficerKind(uint8_t code) {
    uint8_t kind = code & KIND_MASK;
    return kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT;
}

bool HasWhitePawnSafeMove(TChessboard& b, uint8_t s) {
    const int f = FileOf(s), r = RankOf(s);
    for (int side : {-1, 1}) {
        if (f + side < 0 || f + side > 7 || r == 7) continue;
        uint8_t t = MakeSquare(f + side, r + 1);
        if ((b.squares[t] & COLOR_BLACK) && IsWhiteMovePinSafe(b, s, t)) return true;
    }
    if (r < 7 && b.squares[s + 8] == 0 && IsWhiteMovePinSafe(b, s, uint8_t(s + 8))) {
        const int8_t tf = int8_t(f), tr = int8_t(r + 1);
        uint8_t black[MAX_ATTACKER_ENTRIES], white[MAX_ATTACKER_ENTRIES];
        uint8_t nBlack, nWhite;
        {
            CPositionSnapshot keep(b);
            LiftPiece(b, s);
            nBlack = ListUnpinnedBlackAttackersOfSquare(b, tf, tr, black);
            nWhite = nBlack ? ListUnpinnedWhiteAttackersOfSquareWithBatteries(b, tf, tr, white) : 0;
        }
        if (nBlack == 0) return true;
        if (nWhite > 0) {
            if (nBlack == 1) return true;
            if (CheapestValue(b, white, nWhite, b.GetWhiteKingSquare()) + 1 <
                CheapestValue(b, black, nBlack, b.GetBlackKingSquare()))
                return true;
        }
    }
    if (r == 4) {
        for (int side : {-1, 1}) {
            if (f + side < 0 || f + side > 7) continue;
            uint8_t beside = MakeSquare(f + side, r);
            if (b.squares[beside] != BLACK_PAWN || b.lastMove.to != beside || b.lastMove.from != beside + 16) continue;
            TMove ep{s, uint8_t(beside + 8), 0, 0};
            if (IsWhiteMovePinSafe(b, s, ep.to) && !DoesWhiteEnPassantCaptureExposeKing(b, ep)) return true;
        }
    }
    return false;
}

// One destination d of an officer's scan (the piece already lifted for sliders). 1 safe,
// 0 go on along the line, -1 the line ends.
int JudgeOfficerDestination(TChessboard& b, uint8_t s, uint8_t piece, uint8_t d) {
    const uint8_t target = b.squares[d];
    if (target & COLOR_WHITE) return -1;
    if ((target & COLOR_BLACK) && IsOfficerKind(target)) return 1;
    const int df = FileOf(d), dr = RankOf(d);
    if (dr < 6 && b.blackPawns) {
        if (df > 0 && b.squares[MakeSquare(df - 1, dr + 1)] == BLACK_PAWN &&
            IsBlackMovePinSafe(b, MakeSquare(df - 1, dr + 1), d))
            return -1;
        if (df < 7 && b.squares[MakeSquare(df + 1, dr + 1)] == BLACK_PAWN &&
            IsBlackMovePinSafe(b, MakeSquare(df + 1, dr + 1), d))
            return -1;
    }
    uint8_t black[MAX_ATTACKER_ENTRIES], white[MAX_ATTACKER_ENTRIES];
    const uint8_t nBlack = ListUnpinnedBlackNonKingAttackersOfSquare(b, int8_t(df), int8_t(dr), black);
    const bool blackKingNext = IsNextTo(b.blackKingFile, b.blackKingRank, df, dr);
    if (nBlack + (blackKingNext ? 1 : 0) == 0) return 1;
    uint8_t nWhite;
    if ((piece & KIND_MASK) == KIND_KNIGHT) {
        CPositionSnapshot keep(b);
        LiftPiece(b, s);
        nWhite = ListUnpinnedWhiteNonKingAttackersOfSquare(b, int8_t(df), int8_t(dr), white);
    } else {
        nWhite = ListUnpinnedWhiteNonKingAttackersOfSquare(b, int8_t(df), int8_t(dr), white);
    }
    const bool whiteKingNext = IsNextTo(b.whiteKingFile, b.whiteKingRank, df, dr);
    if (nWhite + (whiteKingNext ? 1 : 0) == 0) return -1;
    if (nBlack == 0 && nWhite > 0) return 1;
    const uint8_t pieceValue = (piece & KIND_MASK) == KIND_BISHOP ? 3 : PieceCaptureWeight[piece & KIND_MASK];
    if (CheapestValue(b, white, nWhite, b.GetWhiteKingSquare()) + pieceValue <
        CheapestValue(b, black, nBlack, b.GetBlackKingSquare()) + PieceCaptureWeight[target & KIND_MASK])
        return 1;
    return target ? -1 : 0;
}

bool HasWhiteOfficerSafeMove(TChessboard& b, uint8_t s) {
    const uint8_t piece = b.squares[s];
    const int f = FileOf(s), r = RankOf(s);
    if ((piece & KIND_MASK) == KIND_KNIGHT) {
        for (int i = 0; i < 8; ++i) {
            int tf = f + KnightStepFile[i], tr = r + KnightStepRank[i];
            if (!IsOnBoard(tf, tr)) continue;
            uint8_t d = MakeSquare(tf, tr);
            if (!IsWhiteMovePinSafe(b, s, d)) continue;
            if (JudgeOfficerDestination(b, s, piece, d) == 1) return true;
        }
        return false;
    }
    static constexpr int8_t kFile[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    static constexpr int8_t kRank[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    // The pin test of each direction, made before the piece is lifted.
    bool open[8];
    for (int i = 0; i < 8; ++i) {
        const bool diagonal = kFile[i] != 0 && kRank[i] != 0;
        const bool usable = diagonal ? (piece & KIND_BISHOP) != 0 : (piece & KIND_ROOK) != 0;
        open[i] = usable && IsOnBoard(f + kFile[i], r + kRank[i]) &&
                  IsWhiteMovePinSafe(b, s, MakeSquare(f + kFile[i], r + kRank[i]));
    }
    CPositionSnapshot keep(b);
    LiftPiece(b, s);
    for (int i = 0; i < 8; ++i) {
        if (!open[i]) continue;
        for (int tf = f + kFile[i], tr = r + kRank[i]; IsOnBoard(tf, tr); tf += kFile[i], tr += kRank[i]) {
            int verdict = JudgeOfficerDestination(b, s, piece, MakeSquare(tf, tr));
            if (verdict == 1) return true;
            if (verdict < 0) break;
        }
    }
    return false;
}

// The piece on s reaches t by its own kind of move (t empty or not is not looked at).
bool CanPieceReachSquare(const TChessboard& b, uint8_t s, uint8_t t) {
    const uint8_t piece = b.squares[s];
    const int f = FileOf(s), r = RankOf(s), tf = FileOf(t), tr = RankOf(t);
    const int adf = AbsOf(tf - f), adr = AbsOf(tr - r);
    switch (piece & KIND_MASK) {
        case KIND_PAWN:
            return tf == f && (tr == r + 1 || (r == 1 && tr == 3 && b.squares[s + 8] == 0));
        case KIND_KNIGHT:
            return adf * adr == 2;
        default: {
            bool straight = (piece & KIND_ROOK) && (adf == 0 || adr == 0);
            bool diagonal = (piece & KIND_BISHOP) && adf == adr;
            return s != t && (straight || diagonal) && IsPathBetweenEmpty(b.squares, f, r, tf, tr);
        }
    }
}

// The white queen interposes on t against a checking black queen.
bool IsQueenInterpositionSound(TChessboard& b, uint8_t s, uint8_t t) {
    const int8_t tf = int8_t(FileOf(t)), tr = int8_t(RankOf(t));
    CPositionSnapshot keep(b);
    LiftPiece(b, s);
    uint8_t list[MAX_ATTACKER_ENTRIES];
    const uint8_t n = ListUnpinnedBlackAttackersOfSquareNoPawnBattery(b, tf, tr, list);
    for (int i = 0; i < n; ++i) {
        const uint8_t a = list[i] & ATTACKER_SQUARE_MASK;
        const uint8_t code = b.squares[a];
        if (code == BLACK_KING) {
            if (!IsSquareAttackedByWhiteScanningRays(b, tf, tr)) return false;
        } else if (code == BLACK_QUEEN) {
            if (!CanWhiteCaptureOnSquareWithTwoSquaresEmptied(b, tf, tr, s, a)) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsWhiteInterpositionRefuted(TChessboard& b, int8_t fromFile, int8_t fromRank, int8_t toFile, int8_t toRank) {
    const uint8_t f = MakeSquare(fromFile, fromRank), t = MakeSquare(toFile, toRank);
    const bool discovered = DoesWhiteMoveUncoverCheck(b, f, t);
    CPositionSnapshot keep(b);
    if (discovered) {
        if (!IsNextTo(b.blackKingFile, b.blackKingRank, toFile, toRank)) return false;
        LiftPiece(b, f);
        return !IsSquareAttackedByWhiteScanningRays(b, toFile, toRank);
    }
    LiftPiece(b, f);
    uint8_t list[MAX_ATTACKER_ENTRIES];
    const uint8_t n = ListUnpinnedBlackAttackersOfSquareNoPawnBattery(b, toFile, toRank, list);
    for (int i = 0; i < n; ++i) {
        const uint8_t a = list[i] & ATTACKER_SQUARE_MASK;
        const uint8_t code = b.squares[a];
        const uint8_t kind = code & KIND_MASK;
        if (code == BLACK_KING) {
            if (!IsSquareAttackedByWhiteScanningRays(b, toFile, toRank)) return true;
        } else if (kind == KIND_ROOK || kind == KIND_QUEEN) {
            if (!CanWhiteCaptureOnSquareWithTwoSquaresEmptied(b, toFile, toRank, f, a)) return true;
        } else {
            return true;
        }
    }
    return false;
}

bool HasWhitePieceSafeCheckAnswer(TChessboard& b, uint8_t s) {
    const uint8_t piece = b.squares[s];
    if (!(piece & COLOR_WHITE) || piece == WHITE_KING) return false;
    const uint8_t c = b.whiteKingChecker;
    if (c >= 64) return false;
    const uint8_t checker = b.squares[c];
    const uint8_t kind = piece & KIND_MASK;
    const int f = FileOf(s), r = RankOf(s), cf = FileOf(c), cr = RankOf(c);
    // 1. Taking the checker.
    bool reaches = kind == KIND_PAWN ? (cr == r + 1 && AbsOf(cf - f) == 1) : CanPieceReachSquare(b, s, c);
    if (reaches && IsWhiteMovePinSafe(b, s, c)) {
        const uint8_t ck = checker & KIND_MASK;
        if (kind == KIND_PAWN) return true;
        bool worth = false;
        if (kind == KIND_KNIGHT || kind == KIND_BISHOP) worth = IsOfficerKind(checker);
        else if (kind == KIND_ROOK) worth = ck == KIND_ROOK || ck == KIND_QUEEN;
        else if (kind == KIND_QUEEN) worth = ck == KIND_QUEEN;
        if (worth) return true;
        if (!CanBlackCaptureOnSquareWithSquareEmptied(b, int8_t(cf), int8_t(cr), s)) return true;
    }
    // 2. Interposing against a slider from at least two squares away.
    const int kf = b.whiteKingFile, kr = b.whiteKingRank;
    const int dist = AbsOf(cf - kf) > AbsOf(cr - kr) ? AbsOf(cf - kf) : AbsOf(cr - kr);
    if ((checker & (KIND_BISHOP | KIND_ROOK)) && !(checker & (KIND_KNIGHT | KIND_PAWN)) && dist >= 2) {
        if (kind == KIND_QUEEN && checker != BLACK_QUEEN) return false;
        const int sf = SignOf(kf - cf), sr = SignOf(kr - cr);
        for (int tf = cf + sf, tr = cr + sr; tf != kf || tr != kr; tf += sf, tr += sr) {
            const uint8_t t = MakeSquare(tf, tr);
            if (!CanPieceReachSquare(b, s, t) || !IsWhiteMovePinSafe(b, s, t)) continue;
            if (kind == KIND_QUEEN) {
                if (IsQueenInterpositionSound(b, s, t)) return true;
            } else if (!IsWhiteInterpositionRefuted(b, int8_t(f), int8_t(r), int8_t(tf), int8_t(tr))) {
                return true;
            }
        }
    }
    return false;
}

bool HasWhitePieceSafeMove(TChessboard& b, uint8_t s) {
    if (s >= 64) return false;
    const uint8_t piece = b.squares[s];
    if (!(piece & COLOR_WHITE) || piece == WHITE_KING) return false;
    if (b.whiteKingChecker != NO_SQUARE) {
        if (b.whiteKingChecker == MANY_CHECKERS) return false;
        return HasWhitePieceSafeCheckAnswer(b, s);
    }
    if (piece == WHITE_PAWN) return HasWhitePawnSafeMove(b, s);
    return HasWhiteOfficerSafeMove(b, s);
}

bool IsWhitePieceMobile(TChessboard& b, uint8_t s) {
    const uint8_t piece = b.squares[s];
    const int f = FileOf(s), r = RankOf(s);
    auto stepOk = [&](int df, int dr) {
        int tf = f + df, tr = r + dr;
        if (!IsOnBoard(tf, tr)) return false;
        uint8_t t = MakeSquare(tf, tr);
        return !(b.squares[t] & COLOR_WHITE) && IsWhiteMovePinSafe(b, s, t);
    };
    switch (piece) {
        case WHITE_KING: {
            CTemporaryPieceRemoval lift(&b, s);
            for (int i = 0; i < 8; ++i) {
                int tf = f + KingDirectionFile[i], tr = r + KingDirectionRank[i];
                if (IsOnBoard(tf, tr) && !(b.squares[MakeSquare(tf, tr)] & COLOR_WHITE) &&
                    !IsSquareAttackedByBlack(b, int8_t(tf), int8_t(tr)))
                    return true;
            }
            return false;
        }
        case WHITE_PAWN: {
            if (r == 7) return false;
            if (b.squares[s + 8] == 0 && IsWhiteMovePinSafe(b, s, uint8_t(s + 8))) return true;
            for (int side : {-1, 1}) {
                if (f + side < 0 || f + side > 7) continue;
                uint8_t t = MakeSquare(f + side, r + 1);
                if ((b.squares[t] & COLOR_BLACK) && IsWhiteMovePinSafe(b, s, t)) return true;
            }
            return false;
        }
        case WHITE_ROOK:
        case WHITE_QUEEN:
        case WHITE_BISHOP: {
            if (piece & KIND_ROOK)
                if (stepOk(-1, 0) || stepOk(1, 0) || stepOk(0, -1) || stepOk(0, 1)) return true;
            if (piece & KIND_BISHOP)
                if (stepOk(-1, -1) || stepOk(-1, 1) || stepOk(1, -1) || stepOk(1, 1)) return true;
            return false;
        }
        case WHITE_KNIGHT: {
            if (IsWhitePiecePinned(b, int8_t(f), int8_t(r))) return false;
            for (int i = 0; i < 8; ++i) {
                int tf = f + KnightStepFile[i], tr = r + KnightStepRank[i];
                if (IsOnBoard(tf, tr) && !(b.squares[MakeSquare(tf, tr)] & COLOR_WHITE)) return true;
            }
            return false;
        }
        default:
            return false;
    }
}
