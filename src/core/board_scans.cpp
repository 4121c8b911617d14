#include "core/board_scans.h"

bool TChessboard::IsRecordSane() const {
    for (uint8_t counter : {whiteQueens, blackQueens, whiteRooks, blackRooks, whiteBishops, blackBishops,
                            whiteKnights, blackKnights})
        if (counter > 64) return false;
    for (int8_t v : {whiteKingFile, whiteKingRank, blackKingFile, blackKingRank})
        if (uint8_t(v) >= 8) return false;
    for (uint8_t checker : {whiteKingChecker, blackKingChecker})
        if (uint8_t(checker + 1) > 65) return false;
    return pieceCacheValid <= 1;
}

uint8_t FindPawnOnPromotionSquare(const uint8_t* squares) {
    uint8_t found = NO_SQUARE;
    auto consider = [&](int sq) {
        if (found != NO_SQUARE) return true;
        found = uint8_t(sq);
        return false;
    };
    for (int sq = 0; sq < 8; ++sq)
        if (squares[sq] == BLACK_PAWN && consider(sq)) return 64;
    for (int sq = 56; sq < 64; ++sq)
        if (squares[sq] == WHITE_PAWN && consider(sq)) return 64;
    return found;
}

int CountBlackMenAroundBlackKing(const TChessboard& position) {
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = position.blackKingFile + df, r = position.blackKingRank + dr;
            if ((df || dr) && IsOnBoard(f, r) && (position.squares[MakeSquare(f, r)] & COLOR_BLACK)) ++n;
        }
    return n;
}

void CollectWhiteKingRegion(const TChessboard& p, CSquareSet& region, int file, int rank, const int8_t* map,
                            uint8_t* path, int depth) {
    const uint8_t s = MakeSquare(file, rank);
    region.Insert(s);
    path[depth] = s;
    auto onPath = [&](int sq) {
        for (int i = 0; i <= depth; ++i)
            if (path[i] == sq) return true;
        return false;
    };
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = file + df, r = rank + dr;
            if (!IsOnBoard(f, r)) continue;
            const int t = MakeSquare(f, r);
            if (region.Contains(uint8_t(t))) continue;
            const int8_t v = map[t];
            if (v == -1) {
                // A black pawn diagonally in front of t from Black's side guards it, unless
                // the walk has already passed over that pawn's square.
                bool guarded = false;
                if (f > 0 && t + 7 < 64 && p.squares[t + 7] == BLACK_PAWN && !onPath(t + 7)) guarded = true;
                if (f < 7 && t + 9 < 64 && p.squares[t + 9] == BLACK_PAWN && !onPath(t + 9)) guarded = true;
                if (guarded) continue;
            } else if (v < 1) {
                continue;
            }
            CollectWhiteKingRegion(p, region, f, r, map, path, depth + 1);
        }
    }
}
