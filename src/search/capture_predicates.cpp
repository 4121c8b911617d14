#include "search/capture_predicates.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "heuristics/heuristic_bits.h"
#include "search/attack_predicates.h"
#include "search/attacker_list_filters.h"
#include "core/exchange.h"
#include "core/lines.h"
#include "core/position_snapshot.h"

namespace {

bool IsNextTo(int f1, int r1, int f2, int r2) { return AbsOf(f1 - f2) <= 1 && AbsOf(r1 - r2) <= 1; }
bool IsBlackKingNextTo(const TChessboard& b, uint8_t square) {
    return IsNextTo(b.blackKingFile, b.blackKingRank, FileOf(square), RankOf(square));
}
bool IsWhiteKingNextTo(const TChessboard& b, uint8_t square) {
    return IsNextTo(b.whiteKingFile, b.whiteKingRank, FileOf(square), RankOf(square));
}
int8_t F(uint8_t square) { return int8_t(FileOf(square)); }
int8_t R(uint8_t square) { return int8_t(RankOf(square)); }

bool IsWhiteOfficer(uint8_t code) {
    return code == WHITE_BISHOP || code == WHITE_ROOK || code == WHITE_QUEEN || code == WHITE_KNIGHT;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Black captures

bool CanBlackCaptureOnSquare(TChessboard& position, int8_t file, int8_t rank) {
    uint8_t target = MakeSquare(file, rank);
    uint8_t checker = position.blackKingChecker;
    bool kingNext = IsBlackKingNextTo(position, target);
    if (checker == NO_SQUARE || checker == target) {
        if (kingNext && !IsSquareAttackedByWhite(position, file, rank)) return true;
        uint8_t entry = 0;
        if (FindUnpinnedBlackNonKingAttackerOfSquare(position, file, rank, &entry)) return true;
        uint8_t takers[2];
        return ListBlackEnPassantTakers(position, target, takers) != 0;
    }
    if (!kingNext) return false;
    CSquareBlank king(position, position.GetBlackKingSquare());
    return !IsSquareAttackedByWhiteScanningRays(position, file, rank);
}

bool CanBlackCaptureOnSquareWithSquareEmptied(TChessboard& position, int8_t file, int8_t rank, uint8_t emptied) {
    CPositionSnapshot snapshot(position);
    if (emptied < 64) LiftPiece(position, emptied);
    return CanBlackCaptureOnSquare(position, file, rank);
}

bool CanBlackCaptureLoneWhiteHeavyPiece(TChessboard& position) {
    if (position.whiteQueens + position.whiteRooks != 1) return false;
    uint8_t square = NO_SQUARE;
    if (position.pieceCacheValid) {
        square = position.whiteQueens ? position.whiteQueenSquare : position.whiteRookSquares[0];
    } else {
        uint8_t wanted = position.whiteQueens ? WHITE_QUEEN : WHITE_ROOK;
        for (int s = 0; s < 64 && square == NO_SQUARE; ++s)
            if (position.squares[s] == wanted) square = uint8_t(s);
    }
    if (square >= 64) return false;
    return CanBlackCaptureOnSquare(position, F(square), R(square));
}

bool CanBlackCaptureOnSquareAfterWhiteMove(TChessboard& position, uint8_t square, TMove move) {
    CPositionSnapshot snapshot(position);
    TChessboard& b = position;
    uint8_t kind = move.kind & MOVE_KIND_MASK;
    bool targetWasEmpty = b.squares[move.to] == 0;
    uint8_t piece = LiftPiece(b, move.from);
    if (!targetWasEmpty) LiftPiece(b, move.to);
    uint8_t arriving = piece;
    if (kind) {
        arriving = uint8_t(kind | COLOR_WHITE);
    } else if (piece == WHITE_KING && AbsOf(FileOf(move.to) - FileOf(move.from)) == 2) {
        bool kingSide = FileOf(move.to) == 6;
        uint8_t rookFrom = kingSide ? 7 : 0, rookTo = kingSide ? 5 : 3;
        uint8_t rook = LiftPiece(b, rookFrom);
        if (rook) PutArrivingPiece(b, rookTo, rook);
    } else if (piece == WHITE_PAWN && FileOf(move.to) != FileOf(move.from) && targetWasEmpty) {
        LiftPiece(b, MakeSquare(FileOf(move.to), RankOf(move.from)));
    }
    PutArrivingPiece(b, move.to, arriving);
    uint8_t list[MAX_ATTACKER_ENTRIES];
    uint8_t n = ListWhiteNonKingAttackersOfSquareNoPawnBattery(b, b.blackKingFile, b.blackKingRank, list);
    b.blackKingChecker = n == 0 ? NO_SQUARE : n == 1 ? uint8_t(list[0] & 0x3F) : MANY_CHECKERS;
    return CanBlackCaptureOnSquare(b, F(square), R(square));
}

bool DoesBlackPieceThreatenWhitePiece(const TChessboard& position, uint8_t square) {
    const uint8_t* sq = position.squares;
    uint8_t code = sq[square];
    int file = FileOf(square), rank = RankOf(square);
    auto targetAt = [&](int f, int r) { return IsOnBoard(f, r) && IsWhiteOfficer(sq[MakeSquare(f, r)]); };
    auto line = [&](int df, int dr) {
        for (int f = file + df, r = rank + dr; IsOnBoard(f, r); f += df, r += dr) {
            uint8_t c = sq[MakeSquare(f, r)];
            if (c == 0 || c == WHITE_KING || c == WHITE_PAWN) continue;
            return IsWhiteOfficer(c);
        }
        return false;
    };
    if (code == BLACK_PAWN) return targetAt(file - 1, rank - 1) || targetAt(file + 1, rank - 1);
    if (code == BLACK_KNIGHT) {
        static constexpr int8_t kDf[8] = {-2, -2, -1, -1, 1, 1, 2, 2}, kDr[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
        for (int i = 0; i < 8; ++i)
            if (targetAt(file + kDf[i], rank + kDr[i])) return true;
        return false;
    }
    if (!(code & COLOR_BLACK)) return false;
    if ((code & KIND_ROOK) && (code & KIND_MASK) != KIND_KNIGHT &&
        (line(-1, 0) || line(1, 0) || line(0, -1) || line(0, 1)))
        return true;
    if ((code & KIND_BISHOP) && (line(-1, -1) || line(-1, 1) || line(1, -1) || line(1, 1))) return true;
    return false;
}

namespace {

bool CanBlackCaptureOfficers(TChessboard& b, uint8_t except) {
    auto test = [&](uint8_t s) { return s != except && CanBlackCaptureOnSquare(b, F(s), R(s)); };
    if (b.pieceCacheValid) {
        uint8_t seen[7] = {};
        int n = 0;
        auto offer = [&](uint8_t s) {
            for (int i = 0; i < n; ++i)
                if (seen[i] == s) return false;
            seen[n++] = s;
            return test(s);
        };
        if (b.whiteQueens && offer(b.whiteQueenSquare)) return true;
        for (int i = 0; i < b.whiteRooks && i < 2; ++i)
            if (offer(b.whiteRookSquares[i])) return true;
        for (int i = 0; i < b.whiteBishops && i < 2; ++i)
            if (offer(b.whiteBishopSquares[i])) return true;
        for (int i = 0; i < b.whiteKnights && i < 2; ++i)
            if (offer(b.whiteKnightSquares[i])) return true;
        return false;
    }
    for (int s = 0; s < 64; ++s)
        if (IsWhiteOfficer(b.squares[s]) && test(uint8_t(s))) return true;
    return false;
}

}  // namespace

bool CanBlackCaptureWhiteOfficer(TChessboard& position) { return CanBlackCaptureOfficers(position, NO_SQUARE); }

bool CanBlackCaptureWhiteOfficerExcept(TChessboard& position, uint8_t except) {
    return CanBlackCaptureOfficers(position, except);
}

bool CanBlackCaptureWhiteOfficerAfterWhiteMove(TChessboard& position, uint8_t from, uint8_t to) {
    CPositionSnapshot snapshot(position);
    TChessboard& b = position;
    uint8_t piece = b.squares[from];
    uint8_t arriving = piece;
    if (piece == WHITE_PAWN && RankOf(to) == 7) arriving = WHITE_QUEEN;
    if (IsBlackPawnCode(piece) && RankOf(to) == 0) arriving = BLACK_QUEEN;
    LiftPiece(b, from);
    if (b.squares[to]) LiftPiece(b, to);
    PutArrivingPiece(b, to, arriving);
    return arriving == piece ? CanBlackCaptureWhiteOfficer(b) : CanBlackCaptureWhiteOfficerExcept(b, to);
}

bool CanBlackCaptureWhiteQueenOrRook(TChessboard& position, uint8_t except) {
    uint8_t wanted = position.whiteQueens ? WHITE_QUEEN : WHITE_ROOK;
    for (int s = 0; s < 64; ++s)
        if (s != except && position.squares[s] == wanted && CanBlackCaptureOnSquare(position, F(uint8_t(s)), R(uint8_t(s))))
            return true;
    return false;
}

bool DidBlackMinorPieceLeaveEdge(const TChessboard& position) {
    uint8_t f = position.lastMove.from, t = position.lastMove.to;
    auto onEdge = [](uint8_t s) { return FileOf(s) == 0 || FileOf(s) == 7 || RankOf(s) == 0 || RankOf(s) == 7; };
    if (!onEdge(f) || onEdge(t) || !position.parent) return false;
    uint8_t code = position.squares[t];
    if (code != BLACK_BISHOP && code != BLACK_KNIGHT) return false;
    const TChessboard& parent = *position.parent;
    if (IsSquareAttackedByBlack(parent, F(f), R(f))) return false;
    if (!IsSquareAttackedByBlack(position, F(t), R(t))) return false;
    if (code == BLACK_KNIGHT) return true;
    auto freeDiagonalNeighbours = [](const TChessboard& b, uint8_t s) {
        int n = 0;
        for (int df = -1; df <= 1; df += 2)
            for (int dr = -1; dr <= 1; dr += 2) {
                int nf = FileOf(s) + df, nr = RankOf(s) + dr;
                if (IsOnBoard(nf, nr) && !(b.squares[MakeSquare(nf, nr)] & COLOR_BLACK)) ++n;
            }
        return n;
    };
    return freeDiagonalNeighbours(parent, f) == 1 && freeDiagonalNeighbours(position, t) > 1;
}

// ---------------------------------------------------------------------------------------
// White attacks and captures

bool IsSquareAttackedByWhiteWithSquareEmptied(TChessboard& position, int8_t file, int8_t rank, uint8_t e) {
    CSquareBlank blank(position, e);
    return IsSquareAttackedByWhiteScanningRays(position, file, rank);
}

bool IsSquareAttackedByWhiteIncludingXRay(const TChessboard& position, int8_t file, int8_t rank) {
    const TChessboard& b = position;
    const uint8_t* sq = b.squares;
    uint8_t x = MakeSquare(file, rank);
    if (IsNextTo(b.whiteKingFile, b.whiteKingRank, file, rank)) return true;
    if (rank >= 2) {
        if (file > 0 && sq[MakeSquare(file - 1, rank - 1)] == WHITE_PAWN) return true;
        if (file < 7 && sq[MakeSquare(file + 1, rank - 1)] == WHITE_PAWN) return true;
    }
    if (b.whiteKnights) {
        uint8_t cls = KnightJumpClass[x];
        for (int i = 0; i < KnightJumpCount[cls]; ++i)
            if (sq[x + KnightJumpOffsets[cls][i]] == WHITE_KNIGHT) return true;
    }
    if (b.pieceCacheValid) {
        // From x towards the slider on h: one white non-pawn piece may stand between.
        auto reaches = [&](uint8_t h, bool straight, bool diagonal) {
            if (h >= 64 || h == x) return false;
            int hf = FileOf(h), hr = RankOf(h), df = hf - file, dr = hr - rank;
            bool onStraight = df == 0 || dr == 0, onDiagonal = AbsOf(df) == AbsOf(dr);
            if (!((straight && onStraight) || (diagonal && onDiagonal))) return false;
            int sf = SignOf(df), sr = SignOf(dr);
            bool passed = false;
            for (int f = file + sf, r = rank + sr; f != hf || r != hr; f += sf, r += sr) {
                uint8_t code = sq[MakeSquare(f, r)];
                if (code == 0) continue;
                if ((code & COLOR_BLACK) || code == WHITE_PAWN || passed) return false;
                passed = true;
            }
            return true;
        };
        if (b.whiteQueens && reaches(b.whiteQueenSquare, true, true)) return true;
        if (b.whiteRooks && reaches(b.whiteRookSquares[0], true, false)) return true;
        if (b.whiteRooks == 2 && reaches(b.whiteRookSquares[1], true, false)) return true;
        if (b.whiteBishops && reaches(b.whiteBishopSquares[0], false, true)) return true;
        if (b.whiteBishops == 2 && reaches(b.whiteBishopSquares[1], false, true)) return true;
        return false;
    }
    auto ray = [&](int df, int dr, uint8_t mask) {
        for (int f = file + df, r = rank + dr; IsOnBoard(f, r); f += df, r += dr) {
            uint8_t code = sq[MakeSquare(f, r)];
            if (code == 0) continue;
            if ((code & COLOR_BLACK) || code == WHITE_PAWN) return false;
            if ((code & mask) == mask) return true;
        }
        return false;
    };
    if (b.whiteQueens + b.whiteBishops &&
        (ray(1, 1, 0x44) || ray(1, -1, 0x44) || ray(-1, 1, 0x44) || ray(-1, -1, 0x44)))
        return true;
    if (b.whiteQueens + b.whiteRooks &&
        (ray(0, -1, 0x48) || ray(0, 1, 0x48) || ray(-1, 0, 0x48) || ray(1, 0, 0x48)))
        return true;
    return false;
}

bool CanWhiteCaptureCheckingPiece(TChessboard& position) {
    uint8_t c = position.whiteKingChecker;
    if (c == NO_SQUARE || c == MANY_CHECKERS || c != position.lastMove.to) return false;
    if (IsWhiteKingNextTo(position, c)) {
        CSquareBlank king(position, position.GetWhiteKingSquare());
        if (!IsSquareAttackedByBlack(position, F(c), R(c))) return true;
    }
    uint8_t entry = 0;
    return FindUnpinnedWhiteNonKingAttackerOfSquare(position, F(c), R(c), &entry);
}

bool CanWhiteCaptureOnSquare(TChessboard& position, int8_t file, int8_t rank) {
    TChessboard& b = position;
    uint8_t x = MakeSquare(file, rank);
    if (IsWhiteKingNextTo(b, x)) {
        CSquareBlank king(b, b.GetWhiteKingSquare());
        if (!IsSquareAttackedByBlack(b, file, rank)) return true;
    }
    if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker != x) return false;
    uint8_t list[MAX_ATTACKER_ENTRIES];
    uint8_t n = ListUnpinnedWhiteNonKingAttackersOfSquare(b, file, rank, list);
    uint8_t takers[2];
    uint8_t nTakers = ListWhiteEnPassantTakers(b, x, takers);
    for (int i = 0; i < nTakers; ++i) {
        uint8_t a = takers[i], y = uint8_t(x + 8);
        bool good = DoesMoveGiveDiscoveredCheck(b, {a, y, 0, 0});
        if (!good) {
            CSquareBlank pawn(b, a), taken(b, x);
            uint8_t entry = 0;
            good = !FindUnpinnedBlackNonKingAttackerOfSquare(b, F(y), R(y), &entry);
        }
        if (!good) continue;
        if (!IsBlackKingNextTo(b, y)) return true;
        CSquareBlank king(b, b.GetBlackKingSquare()), taken(b, x);
        if (IsSquareAttackedByWhiteScanningRays(b, F(y), R(y))) return true;
    }
    if (n == 0) return false;
    for (int i = 0; i < n; ++i) {
        uint8_t a = list[i];
        bool good = DoesWhiteMoveUncoverCheck(b, a, x);
        if (!good) {
            CSquareBlank lifted(b, a);
            uint8_t entry = 0;
            good = !FindUnpinnedBlackNonKingAttackerOfSquare(b, file, rank, &entry);
        }
        if (good && (n > 1 || !IsBlackKingNextTo(b, x))) return true;
    }
    return false;
}

namespace {

template <uint8_t KindBit>
bool CanSliderCaptureSafely(TChessboard& b, int8_t file, int8_t rank) {
    uint8_t sliders = KindBit == KIND_BISHOP ? b.whiteBishops + b.whiteQueens : b.whiteRooks + b.whiteQueens;
    if (sliders == 0) return false;
    uint8_t x = MakeSquare(file, rank);
    if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker != x) return false;
    uint8_t list[MAX_ATTACKER_ENTRIES];
    uint8_t n = ListUnpinnedWhiteNonKingAttackersOfSquare(b, file, rank, list);
    for (int i = 0; i < n; ++i)
        if ((b.squares[list[i]] & KindBit) && !CanBlackCaptureOnSquareWithSquareEmptied(b, file, rank, list[i]))
            return true;
    return false;
}

}  // namespace

bool CanWhiteBishopOrQueenCaptureSafely(TChessboard& position, int8_t file, int8_t rank) {
    return CanSliderCaptureSafely<KIND_BISHOP>(position, file, rank);
}

bool CanWhiteRookOrQueenCaptureSafely(TChessboard& position, int8_t file, int8_t rank) {
    return CanSliderCaptureSafely<KIND_ROOK>(position, file, rank);
}

bool IsWhiteCaptureGoodAfterMove(TChessboard& position, int8_t file, int8_t rank, uint8_t from, uint8_t to) {
    CPositionSnapshot snapshot(position);
    TChessboard& b = position;
    uint8_t piece = LiftPiece(b, from);
    if (b.squares[to]) LiftPiece(b, to);
    PutArrivingPiece(b, to, piece);
    uint8_t list[MAX_ATTACKER_ENTRIES];
    uint8_t n = ListWhiteAttackersOfSquare(b, file, rank, list);
    if (b.Heur & SH_SWEEPINGWHITEROOK) KeepOnlyWhiteRookSquares(b, list, &n);
    int g = -1;
    uint8_t value = FindCheapestEntryValue(b, list, n, &g);
    if (g < 0) return false;
    uint8_t x = MakeSquare(file, rank);
    if (value < PieceCaptureWeight[b.squares[x] & KIND_MASK]) return true;
    uint8_t entry = 0;
    if (FindUnpinnedBlackNonKingAttackerOfSquare(b, file, rank, &entry)) return false;
    return !(n == 1 && IsBlackKingNextTo(b, x));
}

bool HasSquareAroundAttackedByQueenAndSupport(const TChessboard& position, int8_t file, int8_t rank) {
    static constexpr int8_t kDf[8] = {-1, -1, -1, 0, 1, 1, 1, 0}, kDr[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    for (int i = 0; i < 8; ++i) {
        int8_t f = int8_t(file + kDf[i]), r = int8_t(rank + kDr[i]);
        if (!IsOnBoard(f, r)) continue;
        uint8_t entry = 0;
        if (FindBlackNonKingAttackerOfSquare(position, f, r, &entry)) continue;
        uint8_t list[MAX_ATTACKER_ENTRIES];
        uint8_t n = ListWhiteAttackersOfSquare(position, f, r, list);
        if (n < 2) continue;
        for (int k = 0; k < n; ++k)
            if (list[k] == position.whiteQueenSquare) return true;
    }
    return false;
}

bool FindWhiteCapturersOfSquare(TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry) {
    TChessboard& b = position;
    uint8_t t = MakeSquare(file, rank);
    uint8_t king = b.GetWhiteKingSquare();
    auto kingMayTake = [&]() {
        if (!IsWhiteKingNextTo(b, t) || king == t) return false;
        CSquareBlank lifted(b, king);
        return !IsSquareAttackedByBlack(b, file, rank);
    };
    if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker != t) {
        if (!kingMayTake()) return false;
        *pEntry = king;
        return true;
    }
    uint8_t list[MAX_ATTACKER_ENTRIES + 3];
    uint8_t n = ListUnpinnedWhiteNonKingAttackersOfSquare(b, file, rank, list);
    if (kingMayTake()) list[n++] = king;
    n = uint8_t(n + ListWhiteEnPassantTakers(b, t, list + n));
    for (int i = 0; i < n; ++i) {
        uint8_t c = list[i];
        bool enPassant = b.squares[c] == WHITE_PAWN && RankOf(c) == RankOf(t);
        uint8_t d = enPassant ? uint8_t(t + 8) : t;
        bool discovered = DoesWhiteMoveUncoverCheck(b, c, d);
        bool passes;
        if (!discovered) {
            CSquareBlank lifted(b, c), taken(b, enPassant ? t : NO_SQUARE);
            uint8_t entry = 0;
            passes = !FindUnpinnedBlackNonKingAttackerOfSquare(b, F(d), R(d), &entry) && !IsBlackKingNextTo(b, d);
        } else {
            CSquareBlank lifted(b, c);
            passes = !(IsBlackKingNextTo(b, d) && !IsSquareAttackedByWhiteScanningRays(b, F(d), R(d)));
        }
        if (passes) {
            *pEntry = c;
            return true;
        }
    }
    return false;
}

bool CanWhiteWinBlackQueenOnVacatedDiagonal(TChessboard& position) {
    if (position.blackQueens != 1) return false;
    uint8_t from = position.lastMove.from;
    for (int s = 0; s < 64; ++s) {
        if (position.squares[s] != BLACK_QUEEN) continue;
        if (AbsOf(FileOf(uint8_t(s)) - FileOf(from)) != AbsOf(RankOf(uint8_t(s)) - RankOf(from))) return false;
        return CanWhiteCaptureOnSquare(position, F(uint8_t(s)), R(uint8_t(s)));
    }
    return false;
}
