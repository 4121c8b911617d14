#include "search/lines.h"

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
