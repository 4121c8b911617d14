#include "core/lines.h"

#include "core/position_snapshot.h"

bool IsBlackStraightSliderOnRay(const uint8_t* squares, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep) {
    uint8_t square = 0;
    return (FindFirstPieceOnRay(squares, file, rank, fileStep, rankStep, &square) & 0x88) == 0x88;
}

bool IsBlackDiagonalSliderOnRay(const uint8_t* squares, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep) {
    uint8_t square = 0;
    return (FindFirstPieceOnRay(squares, file, rank, fileStep, rankStep, &square) & 0x84) == 0x84;
}

bool IsSquareBetween(uint8_t a, uint8_t b, uint8_t c) {
    int fa = FileOf(a), ra = RankOf(a), fb = FileOf(b), rb = RankOf(b), fc = FileOf(c), rc = RankOf(c);
    auto strictlyBetween = [](int x, int lo, int hi) { return lo < hi ? (lo < x && x < hi) : (hi < x && x < lo); };
    if (rb == rc) return ra == rb && strictlyBetween(fa, fb, fc);
    if (fb == fc) return fa == fb && strictlyBetween(ra, rb, rc);
    if (AbsOf(fb - fc) != AbsOf(rb - rc)) return false;
    if (AbsOf(fa - fb) != AbsOf(ra - rb) || AbsOf(fa - fc) != AbsOf(ra - rc)) return false;
    return strictlyBetween(fa, fb, fc);
}

namespace {

template <bool White>
bool DoesEnPassantCaptureExposeKing(TChessboard& b, TMove move) {
    int kf = White ? b.whiteKingFile : b.blackKingFile;
    int kr = White ? b.whiteKingRank : b.blackKingRank;
    constexpr int pawnRank = White ? 4 : 3;  // the rank of both pawns before the capture
    int cf = FileOf(move.to);
    int df = SignOf(kf - cf), dr = SignOf(kr - pawnRank);  // from the captured pawn toward the king
    if (AbsOf(cf - kf) == AbsOf(pawnRank - kr)) {
        if (!IsPathBetweenEmpty(b.squares, cf, pawnRank, kf, kr)) return false;
        if constexpr (White)
            return IsBlackDiagonalSliderOnRay(b.squares, int8_t(cf), int8_t(pawnRank), int8_t(-df), int8_t(-dr));
        else
            return IsWhiteDiagonalSliderOnRay(b, int8_t(cf), int8_t(pawnRank), int8_t(-df), int8_t(-dr));
    }
    if (kr != pawnRank) return false;
    uint8_t saved = b.squares[move.from];
    b.squares[move.from] = 0;
    bool exposed = false;
    if (IsPathBetweenEmpty(b.squares, cf, pawnRank, kf, kr)) {
        if constexpr (White)
            exposed = IsBlackStraightSliderOnRay(b.squares, int8_t(cf), int8_t(pawnRank), int8_t(-df), 0);
        else
            exposed = IsWhiteStraightSliderOnRay(b, int8_t(cf), int8_t(pawnRank), int8_t(-df), 0);
    }
    b.squares[move.from] = saved;
    return exposed;
}

}  // namespace

bool DoesBlackEnPassantCaptureExposeKing(TChessboard& position, TMove move) {
    return DoesEnPassantCaptureExposeKing<false>(position, move);
}

bool DoesWhiteEnPassantCaptureExposeKing(TChessboard& position, TMove move) {
    return DoesEnPassantCaptureExposeKing<true>(position, move);
}

bool IsSquareOnBlackKingPinLine(const TChessboard& position, uint8_t square) {
    int kf = position.blackKingFile, kr = position.blackKingRank;
    int f = FileOf(square), r = RankOf(square);
    int df = f - kf, dr = r - kr;
    if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && AbsOf(df) != AbsOf(dr))) return false;
    if (!IsPathBetweenEmpty(position.squares, f, r, kf, kr)) return false;
    uint8_t mask = (df == 0 || dr == 0) ? 0x48 : 0x44;
    uint8_t beyond = 0;
    return (FindFirstPieceOnRay(position.squares, f, r, SignOf(df), SignOf(dr), &beyond) & mask) == mask;
}

// ---------------------------------------------------------------------------------------
// Pins, discovered checks and boxed-in queens

namespace {

// (file, rank) shares a rank, file or diagonal with (kf, kr) and is another square.
bool SharesLine(int file, int rank, int kf, int kr) {
    int df = file - kf, dr = rank - kr;
    if (df == 0 && dr == 0) return false;
    return df == 0 || dr == 0 || AbsOf(df) == AbsOf(dr);
}

// The first piece beyond (file, rank), going away from (kf, kr), is a white slider of the
// line's kind; its square goes to *pSquare.
bool IsWhiteSliderBeyond(const uint8_t* squares, int file, int rank, int kf, int kr, uint8_t* pSquare) {
    int df = SignOf(file - kf), dr = SignOf(rank - kr);
    uint8_t mask = (df == 0 || dr == 0) ? 0x48 : 0x44;
    uint8_t code = FindFirstPieceOnRay(squares, file, rank, df, dr, pSquare);
    return (code & mask) == mask && !(code & COLOR_BLACK);
}

}  // namespace

void CollectPinnedWhitePieces(const TChessboard& position, CSmallSquareSet& set) {
    auto offer = [&](uint8_t square) {
        if (IsWhitePiecePinned(position, int8_t(FileOf(square)), int8_t(RankOf(square)))) set.Insert(square);
    };
    if (position.pieceCacheValid) {
        for (int i = 0; i < position.whiteRooks && i < 2; ++i) offer(position.whiteRookSquares[i]);
        for (int i = 0; i < position.whiteBishops && i < 2; ++i) offer(position.whiteBishopSquares[i]);
        for (int i = 0; i < position.whiteKnights && i < 2; ++i) offer(position.whiteKnightSquares[i]);
        return;
    }
    for (int square = 0; square < 64; ++square) {
        uint8_t code = position.squares[square];
        if (code == WHITE_ROOK || code == WHITE_BISHOP || code == WHITE_KNIGHT) offer(uint8_t(square));
    }
}

bool IsBlackPiecePinnedImmobile(const TChessboard& position, int8_t file, int8_t rank) {
    const uint8_t* sq = position.squares;
    int kf = position.blackKingFile, kr = position.blackKingRank;
    if (!SharesLine(file, rank, kf, kr)) return false;
    uint8_t code = sq[MakeSquare(file, rank)];
    if (file == kf) {
        if (code & KIND_ROOK) return false;
        if (code == BLACK_PAWN && rank > 0 && sq[MakeSquare(file, rank - 1)] == 0) return false;
    } else if (rank == kr) {
        if (code & KIND_ROOK) return false;
    } else if (code & KIND_BISHOP) {
        return false;
    }
    if (!IsPathBetweenEmpty(sq, file, rank, kf, kr)) return false;
    uint8_t beyond = 0;
    return IsWhiteSliderBeyond(sq, file, rank, kf, kr, &beyond);
}

uint8_t GetDiscoveredCheckSquare(TChessboard& position, TMove move) {
    uint8_t* sq = position.squares;
    int kf = position.blackKingFile, kr = position.blackKingRank;
    int af = FileOf(move.from), ar = RankOf(move.from);
    int bf = FileOf(move.to), br = RankOf(move.to);
    int xf = bf, xr = ar;  // the captured pawn
    uint8_t found = 0;
    auto diagonalOf = [&](int f, int r) { return f != kf && AbsOf(f - kf) == AbsOf(r - kr); };
    if (diagonalOf(xf, xr) && IsPathBetweenEmpty(sq, xf, xr, kf, kr)) {
        uint8_t code = FindFirstPieceOnRay(sq, xf, xr, SignOf(xf - kf), SignOf(xr - kr), &found);
        if ((code & 0x44) == 0x44 && !(code & COLOR_BLACK)) return found;
    }
    if (kr == ar && kf != xf) {
        CSquareBlank pawn(position, move.from);
        if (IsPathBetweenEmpty(sq, xf, xr, kf, kr) && IsWhiteSliderBeyond(sq, xf, xr, kf, kr, &found)) return found;
    }
    if ((af == kf || ar == kr) && SharesLine(af, ar, kf, kr)) {
        CSquareBlank taken(position, MakeSquare(xf, xr));
        if (IsPathBetweenEmpty(sq, af, ar, kf, kr) && IsWhiteSliderBeyond(sq, af, ar, kf, kr, &found)) return found;
    }
    if (diagonalOf(af, ar) && !diagonalOf(bf, br)) {
        if (IsPathBetweenEmpty(sq, af, ar, kf, kr) && IsWhiteSliderBeyond(sq, af, ar, kf, kr, &found)) return found;
    }
    return NO_SQUARE;
}

bool HasBlackQueenFewerThanThreeMoves(const TChessboard& position, uint8_t square) {
    if (position.squares[square] != BLACK_QUEEN) return false;
    int count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            for (int f = FileOf(square) + df, r = RankOf(square) + dr; IsOnBoard(f, r); f += df, r += dr) {
                uint8_t code = position.squares[MakeSquare(f, r)];
                if (code == 0) {
                    ++count;
                    continue;
                }
                if (code & COLOR_WHITE) ++count;
                break;
            }
        }
    return count < 3;
}

// ---------------------------------------------------------------------------------------
// En passant lines and the promotion check

bool DoesMoveGiveDiscoveredCheck(TChessboard& position, TMove move) {
    return GetDiscoveredCheckSquare(position, move) != NO_SQUARE;
}

bool DoesWhiteMoveUncoverCheck(TChessboard& position, uint8_t from, uint8_t to) {
    const uint8_t* sq = position.squares;
    const int ff = FileOf(from), fr = RankOf(from), kf = position.blackKingFile, kr = position.blackKingRank;
    if (sq[from] == WHITE_PAWN && ff != FileOf(to) && sq[to] == 0)
        return DoesMoveGiveDiscoveredCheck(position, TMove{from, to, 0, 0});
    if (!SharesLine(ff, fr, kf, kr) || !IsPathBetweenEmpty(sq, ff, fr, kf, kr)) return false;
    // A to-square on the line through the king and the from-square keeps the line shut.
    const int sf = SignOf(ff - kf), sr = SignOf(fr - kr), ef = FileOf(to) - kf, er = RankOf(to) - kr;
    if (ef * sr == er * sf) return false;
    uint8_t beyond = 0;
    return IsWhiteSliderBeyond(sq, ff, fr, kf, kr, &beyond);
}

bool IsMoveAlongDirection(TMove move, int8_t dx, int8_t dy) {
    int fd = FileOf(move.to) - FileOf(move.from), rd = RankOf(move.to) - RankOf(move.from);
    if (fd != 0 && rd != 0 && AbsOf(fd) != AbsOf(rd)) return false;
    int sf = SignOf(fd), sr = SignOf(rd);
    return (sf == dx && sr == dy) || (sf == -dx && sr == -dy);
}

bool DoesWhitePromotionGiveCheck(TChessboard& position, TMove move) {
    uint8_t* sq = position.squares;
    int kf = position.blackKingFile, kr = position.blackKingRank;
    int tf = FileOf(move.to), tr = RankOf(move.to);
    int df = AbsOf(tf - kf), dr = AbsOf(tr - kr);
    {
        CSquareBlank lifted(position, move.from);
        bool straight = (df == 0) != (dr == 0);
        bool diagonal = df != 0 && df == dr;
        bool check = false;
        switch (move.kind & MOVE_KIND_MASK) {
            case KIND_BISHOP: check = diagonal && IsPathBetweenEmpty(sq, tf, tr, kf, kr); break;
            case KIND_ROOK: check = straight && IsPathBetweenEmpty(sq, tf, tr, kf, kr); break;
            case KIND_QUEEN: check = (straight || diagonal) && IsPathBetweenEmpty(sq, tf, tr, kf, kr); break;
            case KIND_KNIGHT: check = df * dr == 2; break;
            default: break;
        }
        if (check) return true;
    }
    return DoesWhiteMoveUncoverCheck(position, move.from, move.to);
}
