#include "search/heuristic_setup_predicates.h"

#include "core/attacks.h"
#include "heuristics/heur_params.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "search/useful_moves.h"

uint8_t CountWhiteAttackedSquaresAround(const TChessboard& b, int8_t file, int8_t rank) {
    uint8_t n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || !IsOnBoard(file + df, rank + dr)) continue;
            if (IsSquareAttackedByWhite(b, int8_t(file + df), int8_t(rank + dr))) ++n;
        }
    return n;
}

uint8_t CountMobileWhitePawns(const TChessboard& b) {
    uint8_t n = 0;
    for (int sq = 0; sq < 56; ++sq) {
        if (b.squares[sq] != WHITE_PAWN) continue;
        const uint8_t front = b.squares[sq + 8];
        if ((front & KIND_MASK) != KIND_PAWN) {
            ++n;
            continue;
        }
        const int f = FileOf(uint8_t(sq));
        if ((f > 0 && (b.squares[sq + 7] & COLOR_BLACK)) || (f < 7 && (b.squares[sq + 9] & COLOR_BLACK))) ++n;
    }
    return n;
}

namespace {

// The single piece strictly between the square and the black king, 0 when there is none
// or more than one.
uint8_t FindSingleMan(const TChessboard& b, uint8_t square) {
    const int f = FileOf(square), r = RankOf(square), kf = b.blackKingFile, kr = b.blackKingRank;
    const int sf = SignOf(kf - f), sr = SignOf(kr - r);
    uint8_t found = 0;
    for (int x = f + sf, y = r + sr; x != kf || y != kr; x += sf, y += sr) {
        const uint8_t code = b.squares[MakeSquare(x, y)];
        if (!code) continue;
        if (found) return 0;
        found = code;
    }
    return found;
}

}  // namespace

bool DoesWhiteLinePiecePinStuckBlackPiece(const TChessboard& b, uint8_t square) {
    const uint8_t piece = b.squares[square];
    if (!(piece & COLOR_WHITE)) return false;
    const int df = b.blackKingFile - FileOf(square), dr = b.blackKingRank - RankOf(square);
    if (df == 0 && dr == 0) return false;
    if ((piece & KIND_BISHOP) && AbsOf(df) == AbsOf(dr)) {
        const uint8_t man = FindSingleMan(b, square);
        if (man > BLACK_BISHOP && man != BLACK_QUEEN) return true;
    }
    if ((piece & KIND_ROOK) && (df == 0 || dr == 0)) {
        const uint8_t man = FindSingleMan(b, square);
        if (man >= BLACK_BISHOP && !(man & KIND_ROOK)) return true;
    }
    return false;
}

bool IsSweepingWhiteRookApplicable(TChessboard& b) {
    if (b.rootPlies < 14) return false;
    if (b.whitePawns && CountMobileWhitePawns(b) != 0) return false;
    if (!(b.whiteRooks == 1 && b.whiteQueens + b.whiteBishops + b.whiteKnights == 0)) {
        if (!b.whiteRooks) return false;
        int free = 0;
        uint8_t freeSquare = NO_SQUARE;
        for (int sq = 0; sq < 64; ++sq) {
            const uint8_t code = b.squares[sq];
            if (code != WHITE_BISHOP && code != WHITE_ROOK && code != WHITE_QUEEN) continue;
            if (!DoesWhiteLinePiecePinStuckBlackPiece(b, uint8_t(sq))) {
                if (++free > 1) return false;
                freeSquare = uint8_t(sq);
            }
        }
        if (free == 1) {
            if (b.squares[freeSquare] != WHITE_ROOK) return false;
            const int f = FileOf(freeSquare);
            if (RankOf(freeSquare) != 0) {
                for (int r = RankOf(freeSquare) - 1; r >= 0; --r)
                    if (b.squares[MakeSquare(f, r)]) return false;
                if (IsSquareAttackedByBlack(b, int8_t(f), 0)) return false;
            }
        }
    }
    if (!b.blackPawns) return false;
    if (b.blackKingRank != 0) {
        uint8_t firstRook = NO_SQUARE;
        for (int sq = 0; sq < 64 && firstRook == NO_SQUARE; ++sq)
            if (b.squares[sq] == WHITE_ROOK) firstRook = uint8_t(sq);
        for (int sq = 0; sq < 8; ++sq)
            if (b.squares[sq] && sq != firstRook) return false;
    }
    return CountBlackPiecesWithUsefulMove(b) < 2;
}

bool AssertSurroundedKingForQueenAndBishop(TChessboard& b) {
    if (!(b.Heur & SH_KEEPKINGONTHEEDGE) || !b.context) return false;
    // The swap is made only under the standard forced-mate settings (no custom level) and
    // while the heuristic parameters are the packed ones of the run.
    const TSearchDataBlock& data = b.context->m_SearchData;
    if (data.m_bFFMCustom != 0 || data.m_bHeurParamsPacked == 0) return false;
    if (b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights != 2 || b.whiteQueens != 1 ||
        b.whiteBishops != 1)
        return false;
    b.Heur = (b.Heur & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    b.HeurParams = ComputeHeurParams(b);
    return true;
}
