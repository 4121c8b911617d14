#include "search/square_predicates.h"

#include "core/attacks.h"
#include "parallel/search_context.h"
#include "search/king_return.h"

bool IsSquareOnKeyDiagonal(uint8_t a, uint16_t packedPair) {
    int d1 = int8_t(uint8_t(a - uint8_t(packedPair & 0xFF)));
    int d2 = int8_t(uint8_t(a - uint8_t(packedPair >> 8)));
    if (d1 % 9 == 0 && d2 % 9 == 0) return true;
    return d1 % 7 == 0 && d2 % 7 == 0;
}

namespace {

bool ShareLine(int f1, int r1, int f2, int r2) {
    int df = f2 - f1, dr = r2 - r1;
    if (df == 0 && dr == 0) return false;
    return df == 0 || dr == 0 || AbsOf(df) == AbsOf(dr);
}

bool IsBlackSliderAlong(uint8_t code, int df, int dr) {
    uint8_t mask = (df == 0 || dr == 0) ? 0x88 : 0x84;
    return (code & mask) == mask;
}

}  // namespace

bool IsSquareOnBlackLineBeyond(const TChessboard& position, TMove move, uint8_t b) {
    uint8_t t = move.to;
    int tf = FileOf(t), tr = RankOf(t), bf = FileOf(b), br = RankOf(b);
    if (b == t || !ShareLine(tf, tr, bf, br)) return false;
    if (!IsPathBetweenEmpty(position.squares, tf, tr, bf, br)) return false;
    int df = SignOf(bf - tf), dr = SignOf(br - tr);
    uint8_t found = 0;
    return IsBlackSliderAlong(FindFirstPieceOnRay(position.squares, bf, br, df, dr, &found), df, dr);
}

bool IsOnCrossingOfBlackLines(const TChessboard& position, TMove move) {
    uint8_t b = move.to;
    if (position.squares[b] & COLOR_BLACK) return false;
    int bf = FileOf(b), br = RankOf(b);
    uint8_t recorded[8];
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            uint8_t found = 0;
            uint8_t code = FindFirstPieceOnRay(position.squares, bf, br, df, dr, &found);
            if (!IsBlackSliderAlong(code, df, dr)) continue;
            if (IsOnBoard(bf - df, br - dr)) recorded[n++] = MakeSquare(bf - df, br - dr);
        }
    if (n >= 3) return true;
    if (n <= 1) return false;
    int uf = FileOf(recorded[0]), ur = RankOf(recorded[0]), vf = FileOf(recorded[1]), vr = RankOf(recorded[1]);
    if ((uf == vf && uf == bf) || (ur == vr && ur == br)) return false;
    auto diagonal = [](int f1, int r1, int f2, int r2) { return AbsOf(f1 - f2) == AbsOf(r1 - r2); };
    if (diagonal(uf, ur, vf, vr) && diagonal(uf, ur, bf, br) && diagonal(vf, vr, bf, br)) return false;
    return true;
}

bool CanPieceReachSquareViaKingDiagonal(const TChessboard& position, uint8_t s, uint8_t t) {
    const uint8_t* sq = position.squares;
    int kf = position.blackKingFile, kr = position.blackKingRank;
    int sf = FileOf(s), sr = RankOf(s), tf = FileOf(t), tr = RankOf(t);
    if (sf == kf) {
        for (int i = 0; i < 8; ++i) {
            if (AbsOf(i - kf) != AbsOf(sr - kr) || AbsOf(i - tf) != AbsOf(sr - tr)) continue;
            if (IsPathBetweenEmpty(sq, i, sr, sf, sr) && IsPathBetweenEmpty(sq, i, sr, tf, tr)) return true;
        }
        return false;
    }
    if (sr == kr) {
        for (int i = 0; i < 8; ++i) {
            if (AbsOf(i - kr) != AbsOf(sf - kf) || AbsOf(i - tr) != AbsOf(sf - tf)) continue;
            if (IsPathBetweenEmpty(sq, sf, i, sf, sr) && IsPathBetweenEmpty(sq, sf, i, tf, tr)) return true;
        }
    }
    return false;
}

uint8_t* FindImmobilisingWhitePinOnLine(TChessboard& position, uint8_t* out) {
    out[0] = NO_SQUARE, out[1] = 0;
    if (!position.context) return out;
    uint8_t key = position.context->m_chKeyLineSquare;
    bool straightMode = position.context->m_bKeyLineStraight != 0;
    if (key >= 64) return out;
    const uint8_t* sq = position.squares;
    int kf = position.blackKingFile, kr = position.blackKingRank;
    int keyf = FileOf(key), keyr = RankOf(key);
    int df = keyf - kf, dr = keyr - kr;
    bool straight = (df == 0) != (dr == 0);
    bool diagonal = df != 0 && AbsOf(df) == AbsOf(dr);
    if (straight || diagonal) {
        if (straight != straightMode) return out;
        // The first black piece must be the pinned one; then the first white slider of
        // the line's kind beyond it pins it.
        uint8_t pinner = straight ? WHITE_ROOK : WHITE_BISHOP;
        uint8_t pinnedA = straight ? BLACK_KNIGHT : BLACK_ROOK;
        uint8_t pinnedB = straight ? BLACK_BISHOP : BLACK_KNIGHT;
        bool blackMet = false;
        for (int f = kf + SignOf(df), r = kr + SignOf(dr); IsOnBoard(f, r); f += SignOf(df), r += SignOf(dr)) {
            uint8_t code = sq[MakeSquare(f, r)];
            if (code == 0) continue;
            if (!blackMet) {
                if (!(code & COLOR_BLACK)) continue;
                if (code != pinnedA && code != pinnedB) return out;
                blackMet = true;
                continue;
            }
            if (code == pinner) {
                out[0] = MakeSquare(f, r);
                return out;
            }
        }
        return out;
    }
    if (!straightMode || sq[key] != WHITE_ROOK || !position.parent) return out;
    if (position.lastMove.to != position.GetBlackKingSquare()) return out;
    const TChessboard& parent = *position.parent;
    if (parent.blackKingFile != keyf && parent.blackKingRank != keyr) return out;
    TMove moves[256];
    if (ListWhiteMovesAgainstKingReturn(position, moves) == 0) return out;
    out[0] = key, out[1] = 1;
    return out;
}

uint8_t FindWhitePieceOnDiagonals(const TChessboard& position, uint8_t square) {
    static constexpr int8_t kDf[4] = {-1, -1, 1, 1}, kDr[4] = {-1, 1, -1, 1};
    for (int i = 0; i < 4; ++i)
        for (int f = FileOf(square) + kDf[i], r = RankOf(square) + kDr[i]; IsOnBoard(f, r); f += kDf[i], r += kDr[i])
            if (position.squares[MakeSquare(f, r)] & COLOR_WHITE) return MakeSquare(f, r);
    return NO_SQUARE;
}
