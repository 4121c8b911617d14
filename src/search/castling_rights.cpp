#include "search/castling_rights.h"

#include "core/attacks.h"
#include "core/chessboard.h"
#include "parallel/search_context.h"

namespace {

const TChessboard* GetRunRoot(const TChessboard& b) {
    return b.context ? b.context->m_SearchData.m_pRootPos : nullptr;
}

// A move of the line from b up to (not including) the root ended on the square.
bool DidMoveEndOn(const TChessboard& b, const TChessboard* root, uint8_t square) {
    for (const TChessboard* q = &b; q && q != root && q->parent; q = q->parent)
        if (q->lastMove.to == square && q->lastMove.from != q->lastMove.to) return true;
    return false;
}

// The root keeps its rights from its placement alone; a position off the root needs its
// run root to derive them.
bool HasCastlingRightFromRoot(const TChessboard& b, const TChessboard* root, bool white, bool kingSide) {
    const uint8_t k = white ? 4 : 60, r = uint8_t(kingSide ? k + 3 : k - 4);
    const uint8_t king = white ? WHITE_KING : BLACK_KING, rook = white ? WHITE_ROOK : BLACK_ROOK;
    if (b.squares[k] != king || b.squares[r] != rook) return false;
    if (!root || root == &b) return true;
    if (root->squares[k] != king || root->squares[r] != rook) return false;
    return !DidMoveEndOn(b, root, k) && !DidMoveEndOn(b, root, r);
}

}  // namespace

bool HasCastlingRight(const TChessboard& b, bool white, bool kingSide) {
    return HasCastlingRightFromRoot(b, GetRunRoot(b), white, kingSide);
}

uint8_t HasNoCastlingOrEnPassantRights(const TChessboard& b) {
    if (b.playFlags & PLAY_ONE_COLOR_MASK) return 0;
    for (int side = 0; side < 2; ++side) {
        const bool white = side == 0;
        if (HasCastlingRight(b, white, false) || HasCastlingRight(b, white, true)) return 0;
    }
    return CanTakeEnPassantAfterLastMove(b) ? 0 : 1;
}

bool CanTakeEnPassantAfterLastMove(const TChessboard& b) {
    if (!b.parent) return false;
    const uint8_t t = b.lastMove.to, f = b.lastMove.from;
    if (t >= 64 || f >= 64) return false;
    if (b.IsWhiteToMove()) {
        if (!(RankOf(t) == 4 && f == t + 16 && IsBlackPawnCode(b.squares[t]))) return false;
        if (b.whiteKingChecker != NO_SQUARE && b.whiteKingChecker != t) return false;
        return (FileOf(t) > 0 && b.squares[t - 1] == WHITE_PAWN) || (FileOf(t) < 7 && b.squares[t + 1] == WHITE_PAWN);
    }
    if (!(RankOf(t) == 3 && t == f + 16 && b.squares[t] == WHITE_PAWN)) return false;
    if (b.blackKingChecker != NO_SQUARE && b.blackKingChecker != t) return false;
    return (FileOf(t) > 0 && IsBlackPawnCode(b.squares[t - 1])) || (FileOf(t) < 7 && IsBlackPawnCode(b.squares[t + 1]));
}

namespace {

// The king of the other side sees the pawn's start square along a clear line, and the first
// piece beyond it on that line is a slider of the moving side: the double step discovers
// check.
bool DiscoversCheck(const TChessboard& b, uint8_t start, bool white) {
    const int kf = white ? b.blackKingFile : b.whiteKingFile, kr = white ? b.blackKingRank : b.whiteKingRank;
    const int sf = FileOf(start), sr = RankOf(start);
    const int df = sf - kf, dr = sr - kr;
    const uint8_t colour = white ? COLOR_WHITE : COLOR_BLACK;
    const bool straight = dr == 0 && df != 0;
    const bool diagonal = df != 0 && (df == dr || df == -dr);
    if (!straight && !diagonal) return false;
    if (!IsPathBetweenEmpty(b.squares, kf, kr, sf, sr)) return false;
    uint8_t beyondSquare = 0;
    const uint8_t beyond = FindFirstPieceOnRay(b.squares, sf, sr, SignOf(df), SignOf(dr), &beyondSquare);
    if (!(beyond & colour)) return false;
    const uint8_t kind = beyond & KIND_MASK;
    return straight ? (kind == KIND_ROOK || kind == KIND_QUEEN) : (kind == KIND_BISHOP || kind == KIND_QUEEN);
}

}  // namespace

uint8_t ListEnPassantCapturersOfDoubleStep(const TChessboard& b, TMove move, uint8_t* squares) {
    const bool white = b.IsWhiteToMove();
    const uint8_t t = move.to;
    if (t >= 64 || move.from >= 64) return 0;
    if (DiscoversCheck(b, move.from, white)) return 0;
    uint8_t n = 0;
    auto isCapturer = [&](uint8_t s) { return white ? IsBlackPawnCode(b.squares[s]) : b.squares[s] == WHITE_PAWN; };
    if (FileOf(t) > 0 && isCapturer(uint8_t(t - 1))) squares[n++] = uint8_t(t - 1);
    if (FileOf(t) < 7 && isCapturer(uint8_t(t + 1))) squares[n++] = uint8_t(t + 1);
    return n;
}
