#include "search/attack_predicates.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/lines.h"
#include "core/position_snapshot.h"

#include <optional>

bool IsSquareAttackedByUnpinnedWhitePawn(const TChessboard& position, int8_t file, int8_t rank) {
    return FindUnpinnedWhitePawnAttackerOfSquare(position, file, rank) != NO_SQUARE;
}

uint8_t FindUnpinnedWhitePawnAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank) {
    if (rank <= 1 || position.whitePawns == 0) return NO_SQUARE;
    uint8_t target = MakeSquare(file, rank);
    uint8_t found = NO_SQUARE;
    for (int side = -1; side <= 1; side += 2) {
        int f = file + side;
        if (f < 0 || f > 7) continue;
        uint8_t s = MakeSquare(f, rank - 1);
        if (position.squares[s] == WHITE_PAWN && IsWhiteMovePinSafe(position, s, target))
            found = found == NO_SQUARE ? s : MANY_CHECKERS;
    }
    return found;
}

bool IsSquareAttackedByUnpinnedWhiteBishop(const TChessboard& position, int8_t file, int8_t rank) {
    if (position.whiteBishops == 0) return false;
    uint8_t target = MakeSquare(file, rank);
    static constexpr int8_t kDf[4] = {-1, -1, 1, 1}, kDr[4] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i) {
        uint8_t s = 0;
        if (FindFirstPieceOnRay(position.squares, file, rank, kDf[i], kDr[i], &s) == WHITE_BISHOP &&
            IsWhiteMovePinSafe(position, s, target))
            return true;
    }
    return false;
}

uint8_t GetWhiteQueenOrRookSquare(const TChessboard& position) {
    if (position.pieceCacheValid) {
        if (position.whiteQueens) return position.whiteQueenSquare;
        if (position.whiteRooks) return position.whiteRookSquares[0];
        return NO_SQUARE;
    }
    uint8_t wanted = position.whiteQueens ? WHITE_QUEEN : WHITE_ROOK;
    for (int s = 0; s < 64; ++s)
        if (position.squares[s] == wanted) return uint8_t(s);
    if (wanted == WHITE_QUEEN)  // the counter is stale only in hand-made records
        for (int s = 0; s < 64; ++s)
            if (position.squares[s] == WHITE_ROOK) return uint8_t(s);
    return NO_SQUARE;
}

namespace {

template <bool White, bool Diagonal>
uint8_t CountMobility(const TChessboard& position, uint8_t square) {
    static constexpr int8_t kDiagF[4] = {1, 1, -1, -1}, kDiagR[4] = {1, -1, 1, -1};
    static constexpr int8_t kStrF[4] = {1, -1, 0, 0}, kStrR[4] = {0, 0, 1, -1};
    constexpr uint8_t own = White ? COLOR_WHITE : COLOR_BLACK;
    uint8_t count = 0;
    for (int i = 0; i < 4; ++i) {
        int df = Diagonal ? kDiagF[i] : kStrF[i], dr = Diagonal ? kDiagR[i] : kStrR[i];
        for (int f = FileOf(square) + df, r = RankOf(square) + dr; IsOnBoard(f, r); f += df, r += dr) {
            uint8_t code = position.squares[MakeSquare(f, r)];
            if (code == 0) {
                ++count;
                continue;
            }
            if (!(code & own)) ++count;
            break;
        }
    }
    return count;
}

}  // namespace

uint8_t CountWhiteBishopMobility(const TChessboard& position, uint8_t square) {
    return CountMobility<true, true>(position, square);
}
uint8_t CountBlackBishopMobility(const TChessboard& position, uint8_t square) {
    return CountMobility<false, true>(position, square);
}
uint8_t CountWhiteRookMobility(const TChessboard& position, uint8_t square) {
    return CountMobility<true, false>(position, square);
}
uint8_t CountBlackRookMobility(const TChessboard& position, uint8_t square) {
    return CountMobility<false, false>(position, square);
}

bool FindBlackGuardOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pSquare) {
    const uint8_t* sq = position.squares;
    uint8_t target = MakeSquare(file, rank);
    if (AbsOf(position.blackKingFile - file) <= 1 && AbsOf(position.blackKingRank - rank) <= 1) {
        *pSquare = position.GetBlackKingSquare();
        return true;
    }
    auto offer = [&](uint8_t s) {
        if (!IsBlackMovePinSafe(position, s, target)) return false;
        *pSquare = s;
        return true;
    };
    if (position.blackPawns && rank < 6) {
        for (int side = -1; side <= 1; side += 2) {
            int f = file + side;
            if (f < 0 || f > 7) continue;
            uint8_t s = MakeSquare(f, rank + 1);
            if (sq[s] == BLACK_PAWN && offer(s)) return true;
        }
    }
    if (position.blackKnights) {
        uint8_t cls = KnightJumpClass[target];
        for (int i = 0; i < KnightJumpCount[cls]; ++i) {
            uint8_t s = uint8_t(target + KnightJumpOffsets[cls][i]);
            if (sq[s] == BLACK_KNIGHT && offer(s)) return true;
        }
    }
    auto scan = [&](int df, int dr, uint8_t mask) {
        uint8_t s = 0;
        return (FindFirstPieceOnRay(sq, file, rank, df, dr, &s) & mask) == mask && offer(s);
    };
    if (position.blackBishops + position.blackQueens &&
        (scan(1, 1, 0x84) || scan(-1, 1, 0x84) || scan(1, -1, 0x84) || scan(-1, -1, 0x84)))
        return true;
    if (position.blackRooks + position.blackQueens &&
        (scan(0, -1, 0x88) || scan(0, 1, 0x88) || scan(-1, 0, 0x88) || scan(1, 0, 0x88)))
        return true;
    return false;
}

namespace {

// The pawns of the side to move beside a pawn that has just made a double step onto target
// that may take it en passant without uncovering their own king.
template <bool bWhite>
uint8_t ListEnPassantTakersBeside(TChessboard& position, uint8_t target, uint8_t* squares) {
    constexpr uint8_t kPawn = bWhite ? WHITE_PAWN : BLACK_PAWN;
    const uint8_t passed = bWhite ? uint8_t(target + 8) : uint8_t(target - 8);
    uint8_t n = 0;
    for (int side = -1; side <= 1; side += 2) {
        int f = FileOf(target) + side;
        if (f < 0 || f > 7) continue;
        uint8_t s = uint8_t(target + side);
        if (position.squares[s] != kPawn) continue;
        const TMove capture{s, passed, 0, 0};
        const bool bUncovers =
            bWhite ? DoesWhiteMoveUncoverKing(position, capture) : DoesBlackMoveUncoverKing(position, capture);
        if (!bUncovers) squares[n++] = s;
    }
    return n;
}

}  // namespace

uint8_t ListWhiteEnPassantTakers(TChessboard& position, uint8_t target, uint8_t* squares) {
    const TMove& last = position.lastMove;
    if (target >= 64 || RankOf(target) != 4 || position.squares[target] != BLACK_PAWN || !position.parent ||
        !position.IsWhiteToMove() || last.to != target || last.from != target + 16)
        return 0;
    return ListEnPassantTakersBeside<true>(position, target, squares);
}

uint8_t ListBlackEnPassantTakers(TChessboard& position, uint8_t target, uint8_t* squares) {
    const TMove& last = position.lastMove;
    if (target >= 64 || RankOf(target) != 3 || position.squares[target] != WHITE_PAWN || position.IsWhiteToMove() ||
        last.to != target || last.to != last.from + 16)
        return 0;
    return ListEnPassantTakersBeside<false>(position, target, squares);
}

bool CanWhiteCaptureOnSquareWithTwoSquaresEmptied(TChessboard& position, int8_t file, int8_t rank, uint8_t d,
                                                  uint8_t e) {
    CPositionSnapshot snapshot(position);
    std::optional<CTemporaryPieceRemoval> liftD, liftE;
    if (d < 64) liftD.emplace(&position, d);
    if (e < 64) liftE.emplace(&position, e);
    position.whiteKingChecker = NO_SQUARE;
    const TChessboard& b = position;
    uint8_t target = MakeSquare(file, rank);
    if (AbsOf(b.whiteKingFile - file) <= 1 && AbsOf(b.whiteKingRank - rank) <= 1) {
        CSquareBlank king(position, b.GetWhiteKingSquare());
        if (!IsSquareAttackedByBlack(b, file, rank)) return true;
    }
    uint8_t entry = 0;
    if (FindUnpinnedWhiteNonKingAttackerOfSquare(b, file, rank, &entry)) return true;
    uint8_t takers[2];
    return ListWhiteEnPassantTakers(position, target, takers) != 0;
}
