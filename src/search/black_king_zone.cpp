#include "search/black_king_zone.h"

#include "core/attacks.h"
#include "core/make_move.h"
#include "heuristics/king_zone_guards.h"
#include "parallel/search_context.h"
#include "core/position_snapshot.h"

namespace {

template <typename FVisit>
uint8_t CountFreeAround(const TChessboard& b, int file, int rank, FVisit&& visit) {
    uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = file + df, r = rank + dr;
            if ((!df && !dr) || !IsOnBoard(f, r)) continue;
            if (b.squares[MakeSquare(f, r)] & COLOR_BLACK) continue;
            if (IsSquareAttackedByWhite(b, int8_t(f), int8_t(r))) continue;
            visit(MakeSquare(f, r));
            ++n;
        }
    return n;
}

}  // namespace

uint8_t CountFreeSquaresAroundBlackKing(const TChessboard& b) {
    return CountFreeAround(b, b.blackKingFile, b.blackKingRank, [](uint8_t) {});
}

uint8_t ListFreeSquaresAroundBlackKing(TChessboard& b) {
    uint8_t* out = b.context ? b.context->m_FreeSquaresAroundBlackKing : nullptr;
    uint8_t i = 0;
    return CountFreeAround(b, b.blackKingFile, b.blackKingRank, [&](uint8_t s) {
        if (out) out[i++] = s;
    });
}

uint8_t CountFreeSquaresAroundBlackKingAfterMove(TChessboard& b, TMove move) {
    TChessboard* c = CopyToNextPlySlot(b);
    if (!c) return 8;
    const uint8_t result = (b.pliesLeft & 1) ? MakeWhiteMove(*c, move) : MakeBlackMove(*c, move, false);
    if (result == 0 || (result & 0x80)) return 8;
    const uint8_t k = c->GetBlackKingSquare();
    c->squares[k] = 0;
    const uint8_t n = CountFreeAround(*c, c->blackKingFile, c->blackKingRank, [](uint8_t) {});
    c->squares[k] = BLACK_KING;
    return n;
}

uint8_t CountFreeSquaresAroundSquareWithPieceLifted(TChessboard& b, int8_t file, int8_t rank, uint8_t square) {
    CPositionSnapshot keep(b);
    LiftPiece(b, square);
    return CountFreeSquaresAroundSquareWithoutBlackKing(b, file, rank);
}

bool IsWhitePawnNextToBlackKing(const TChessboard& b) {
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.blackKingFile + df, r = b.blackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r) && b.squares[MakeSquare(f, r)] == WHITE_PAWN) return true;
        }
    return false;
}

bool IsBlackKingZoneOverpowered(TChessboard& b) {
    return CountWhitePiecesGuardingBlackKingZone(b) > 2 && HasMobileBlackOfficer(b) < 1;
}

uint8_t CountFreeSquaresAroundSquareWithoutBlackKing(TChessboard& b, int8_t file, int8_t rank) {
    CSquareBlank lift(b, b.GetBlackKingSquare());
    return CountFreeAround(b, file, rank, [](uint8_t) {});
}

bool IsWhitePieceNearBlackKingZone(const TChessboard& b, int8_t file, int8_t rank) {
    const uint8_t code = b.squares[MakeSquare(file, rank)];
    const int bf = b.blackKingFile, br = b.blackKingRank;
    const int df = AbsOf(file - bf), dr = AbsOf(rank - br);
    if (code == WHITE_PAWN) return (br == rank || br == rank + 1 || br == rank + 2) && df <= 2;
    if (code == WHITE_KNIGHT) return (df > dr ? df : dr) <= 3 && df + dr <= 5;
    if (code != WHITE_ROOK && code != WHITE_QUEEN && code != WHITE_BISHOP) return false;
    if (code & KIND_ROOK) {
        if (df <= 1 && dr <= 1) return true;
        if (df <= 1 && dr > 1) {
            const int step = SignOf(br - rank);
            for (int r = rank + step; r >= 0 && r <= 7; r += step) {
                if (AbsOf(r - br) <= 1) return true;
                if (b.squares[MakeSquare(file, r)]) break;
            }
        } else if (df > 1 && dr <= 1) {
            const int step = SignOf(bf - file);
            for (int f = file + step; f >= 0 && f <= 7; f += step) {
                if (AbsOf(f - bf) <= 1) return true;
                if (b.squares[MakeSquare(f, rank)]) break;
            }
        }
        if (code == WHITE_ROOK) return false;
    }
    if (file == bf) return dr <= 2;
    if (rank == br) return df <= 2;
    if (AbsOf(df - dr) > 2) return false;
    if (df < 3 && dr < 3) return true;
    const int sf = SignOf(bf - file), sr = SignOf(br - rank);
    for (int f = file + sf, r = rank + sr; IsOnBoard(f, r); f += sf, r += sr) {
        if (AbsOf(f - bf) <= 1 && AbsOf(r - br) <= 1) return true;
        if (b.squares[MakeSquare(f, r)]) return false;
    }
    return false;
}
