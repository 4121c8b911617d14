#include "search/zugzwang_triangles.h"

#include "core/attacks.h"
#include "core/position_snapshot.h"

bool DoesQueenOnSquareLeaveBlackKingFlight(TChessboard& position, uint8_t square) {
    // The queen moves to the square for the test: its square and the target's content, and
    // the cached queen square, come back on every way out.
    uint8_t* sq = position.squares;
    uint8_t queen = position.whiteQueenSquare;
    CSquareBlank target(position, square);
    CSquareBlank vacated(position, queen);
    struct CCachedQueen {
        TChessboard& m_rBoard;
        uint8_t m_chSquare;
        ~CCachedQueen() { m_rBoard.whiteQueenSquare = m_chSquare; }
    } cachedQueen{position, queen};
    sq[square] = WHITE_QUEEN;
    position.whiteQueenSquare = square;
    for (int i = 0; i < 8; ++i) {
        int f = position.blackKingFile + KingDirectionFile[i], r = position.blackKingRank + KingDirectionRank[i];
        if (!IsOnBoard(f, r) || (sq[MakeSquare(f, r)] & COLOR_BLACK)) continue;
        if (!IsSquareAttackedByWhite(position, int8_t(f), int8_t(r))) return true;
    }
    return false;
}

TZugzwangTriangleReference& BuildZugzwangTriangleReference(TChessboard& position, TZugzwangTriangleReference& ref,
                                                           uint8_t queenSquare) {
    const uint8_t* sq = position.squares;
    int kf = position.blackKingFile, kr = position.blackKingRank;
    int qf = FileOf(queenSquare), qr = RankOf(queenSquare);
    int dq = kf - qf, dr = kr - qr;
    ref.m_aFlags[0] = ref.m_aFlags[1] = 0;
    for (uint8_t& s : ref.m_aQueenSquares) s = NO_SQUARE;
    auto finish = [&]() -> TZugzwangTriangleReference& {
        if (ref.m_aQueenSquares[ZT_C1] == NO_SQUARE && ref.m_aQueenSquares[ZT_C2] == NO_SQUARE)
            ref.m_aQueenSquares[ZT_R] = NO_SQUARE;
        return ref;
    };
    if (dq == 0 || dr == 0 || AbsOf(dq) != AbsOf(dr)) return finish();
    int rf = qf - dq, rr = qr - dr;
    if (!IsOnBoard(rf, rr) || (sq[MakeSquare(rf, rr)] & COLOR_WHITE)) return finish();
    if (!IsPathBetweenEmpty(sq, rf, rr, qf, qr)) return finish();
    uint8_t r = MakeSquare(rf, rr);
    ref.m_aQueenSquares[ZT_Q] = queenSquare;
    // A corner stays when the queen could go there and hold the king and the reflected
    // square along open lines without giving the king a flight.
    auto corner = [&](int cf, int cr) -> uint8_t {
        uint8_t c = MakeSquare(cf, cr);
        if (sq[c] & COLOR_WHITE) return NO_SQUARE;
        if (!IsPathBetweenEmpty(sq, qf, qr, cf, cr)) return NO_SQUARE;
        if (c != r && !IsPathBetweenEmpty(sq, cf, cr, rf, rr)) return NO_SQUARE;
        if (!IsPathBetweenEmpty(sq, cf, cr, kf, kr)) return NO_SQUARE;
        if (DoesQueenOnSquareLeaveBlackKingFlight(position, c)) return NO_SQUARE;
        return c;
    };
    ref.m_aQueenSquares[ZT_C1] = corner(kf, rr);
    ref.m_aQueenSquares[ZT_C2] = corner(rf, kr);
    uint8_t found = 0;
    int sf = SignOf(dq), sr = SignOf(dr);
    for (int f = qf + sf, rk = qr + sr; IsOnBoard(f, rk); f += sf, rk += sr) {
        uint8_t code = sq[MakeSquare(f, rk)];
        if (code & COLOR_BLACK) {
            found = code;
            if (code == BLACK_ROOK) {
                ref.m_aQueenSquares[ZT_R] = r;
                ref.m_aRookSquares[0] = MakeSquare(f, rk);
                ref.m_aRookSquares[1] = MakeSquare(kf, rk);
                ref.m_aRookSquares[2] = MakeSquare(f, kr);
            }
            break;
        }
    }
    if (found != BLACK_ROOK) return ref;
    return finish();
}

bool MatchesZugzwangTrianglePattern(const TChessboard& position, const TZugzwangTriangleReference& ref) {
    if (position.whiteQueens != 1 || position.blackRooks == 0) return false;
    auto isOneOf = [](int i, const uint8_t* list, int n) {
        for (int k = 0; k < n; ++k)
            if (list[k] == i) return true;
        return false;
    };
    for (int i = 0; i < 64; ++i) {
        uint8_t mine = position.squares[i], theirs = ref.m_aSquares[i];
        if (mine == theirs) continue;
        if (mine == BLACK_PAWN && theirs != BLACK_PAWN) continue;
        if (theirs == BLACK_PAWN && mine != WHITE_QUEEN) continue;
        bool oneEmpty = mine == 0 || theirs == 0;
        uint8_t other = mine ? mine : theirs;
        if (oneEmpty && other == WHITE_QUEEN && isOneOf(i, ref.m_aQueenSquares, 4)) continue;
        if (oneEmpty && other == BLACK_ROOK && isOneOf(i, ref.m_aRookSquares, 3)) continue;
        return false;
    }
    return true;
}
