#include "search/heuristic_patterns.h"

#include "core/attacks.h"
#include "heuristics/heuristic_setup.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "search/black_king_zone.h"
#include "core/position_snapshot.h"
#include "core/square_geometry.h"

bool IsBlackRookSecureAgainstMinorPieces(const TChessboard& b) {
    uint8_t rook = NO_SQUARE;
    for (int s = 0; s < 64 && rook == NO_SQUARE; ++s)
        if (b.squares[s] == BLACK_ROOK) rook = uint8_t(s);
    if (rook == NO_SQUARE) return false;
    const int rf = FileOf(rook), rr = RankOf(rook), kf = b.blackKingFile, kr = b.blackKingRank;
    const int df = AbsOf(rf - kf), dr = AbsOf(rr - kr);
    if (KingDistance(rf, rr, kf, kr) == 1) return false;
    if (IsSquareAttackedByWhite(b, int8_t(rf), int8_t(rr))) return false;
    if (df == dr) return false;
    if (KingDistance(rf, rr, kf, kr) <= 2) {
        const int wf = b.whiteKingFile, wr = b.whiteKingRank;
        if (AbsOf(wf - kf) == AbsOf(wr - kr) && wf != kf && IsPathBetweenEmpty(b.squares, wf, wr, kf, kr)) {
            uint8_t beyond = 0;
            const uint8_t code = FindFirstPieceOnRay(b.squares, kf, kr, SignOf(kf - wf), SignOf(kr - wr), &beyond);
            if (code == BLACK_BISHOP || code == BLACK_QUEEN) return false;
        }
    }
    if (b.whiteKnights) {
        if (rf == kf) {
            if (dr == 2 || dr == 4) return false;
        } else if (rr == kr) {
            if (df == 2 || df == 4) return false;
        } else if (df == 1 && dr == 3) {
            return false;
        }
    }
    return true;
}

bool IsSquareNextToDLFUFigure(const TChessboard& b, uint8_t square) {
    if (!b.context || square >= 64) return false;
    const TSearchDataBlock& data = b.context->m_SearchData;
    const int n = data.m_nDLFUCount < 8 ? data.m_nDLFUCount : 8;
    const int sf = FileOf(square), sr = RankOf(square);
    for (int i = 0; i < n; ++i) {
        const uint8_t c = data.m_aDLFUHomeSquares[i];
        if (c >= 64 || c == square) continue;
        const uint8_t piece = b.squares[c];
        const int df = AbsOf(FileOf(c) - sf), dr = AbsOf(RankOf(c) - sr);
        if (piece & KIND_KNIGHT) {
            if (df * dr == 2) return true;
            continue;
        }
        if (df > 1 || dr > 1) continue;
        if ((piece & KIND_BISHOP) && df == 1 && dr == 1) return true;
        if ((piece & KIND_ROOK) && df + dr == 1) return true;
    }
    return false;
}

bool ShouldAssertBlackKingSurrounded(TChessboard& b) {
    const int kf = b.blackKingFile, kr = b.blackKingRank, wf = b.whiteKingFile, wr = b.whiteKingRank;
    const bool onEdge = b.GetBlackKingEdgeDistance() == 0;
    const bool inCorner = (kf == 0 || kf == 7) && (kr == 0 || kr == 7);
    if ((b.Heur & SH_KEYWHITEFIGURE) && onEdge && b.context) {
        const int8_t key = b.context->m_SearchData.m_nKeyWhiteFigureSquare;
        if (key >= 0 && key < 64 && b.squares[key] == WHITE_ROOK) {
            if ((kf == 0 || kf == 7) && kf == FileOf(uint8_t(key))) return false;
            if ((kr == 0 || kr == 7) && kr == RankOf(uint8_t(key))) return false;
        }
    }
    bool strong = b.whiteQueens && (b.whiteKnights || b.whiteBishops);
    if (b.blackRooks == 1 && b.blackQueens + b.blackBishops + b.blackKnights == 0) {
        for (int i = 0; i < 8; ++i) {
            const int f = kf + KingDirectionFile[i], r = kr + KingDirectionRank[i];
            if (IsOnBoard(f, r) && b.squares[MakeSquare(f, r)] == BLACK_ROOK) strong = false;
        }
    }
    if ((b.selectionFlags & 0x2) && !strong) return false;
    const int officers = b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights;
    if (officers < 3) {
        if (!strong) return false;
        if (onEdge) {
            bool innerFree = false;
            for (int i = 0; i < 8 && !innerFree; ++i) {
                const int f = kf + KingDirectionFile[i], r = kr + KingDirectionRank[i];
                innerFree = IsOnBoard(f, r) && !IsEdge(f, r) && !(b.squares[MakeSquare(f, r)] & COLOR_BLACK);
            }
            if (!innerFree) return false;
            if (KingDistance(kf, kr, wf, wr) == 2 && b.blackQueens) {
                if (inCorner) return false;
                if (AbsOf(kf - wf) + AbsOf(kr - wr) < 4) {
                    if (kf == 0 || kf == 7) {
                        if ((kf == 0 && wf == 2) || (kf == 7 && wf == 5)) return false;
                    } else if ((kr == 0 && wr == 2) || (kr == 7 && wr == 5)) {
                        return false;
                    }
                }
            }
        }
    }
    const int whiteMaterial = 3 * (b.whiteKnights + b.whiteBishops) + 9 * b.whiteQueens + 5 * b.whiteRooks + b.whitePawns;
    const int blackMaterial = 3 * (b.blackKnights + b.blackBishops) + 9 * b.blackQueens + 5 * b.blackRooks + b.blackPawns;
    if (b.whiteQueens + b.whiteRooks >= 2 && whiteMaterial > blackMaterial) return false;
    if (inCorner && officers >= 4 && IsWhiteHeavyPieceSafelyBesideBlackKing(b)) return false;
    CSquareBlank lift(b, b.GetBlackKingSquare());
    return CountFreeSquaresAroundBlackKing(b) < 3;
}

bool IsEdgeFirstDefencePattern(TChessboard& b) {
    if (!b.context || !b.context->m_SearchData.m_bEdgeFirst) return false;
    const TChessboard* parent = b.parent;
    if (!parent || !parent->parent) return false;
    const TMove blackMove = parent->lastMove;
    if (blackMove.to >= 64 || parent->squares[blackMove.to] != BLACK_KING) return false;
    const int ff = FileOf(blackMove.from), fr = RankOf(blackMove.from);
    if (ff < 1 || ff > 6 || fr < 1 || fr > 6) return false;
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    // Pattern A: the white king has just come next-but-one to the black king on the first
    // rank, under a black pawn, and the black king has no flight.
    const TMove whiteMove = b.lastMove;
    if (whiteMove.to < 8 && b.squares[whiteMove.to] == WHITE_KING && b.squares[whiteMove.to + 8] == BLACK_PAWN &&
        KingDistance(b.whiteKingFile, b.whiteKingRank, kf, kr) == 2 &&
        KingDistance(parent->whiteKingFile, parent->whiteKingRank, kf, kr) > 2 &&
        !BlackKingHasFlightSquare(b, int8_t(kf), int8_t(kr)))
        return true;
    // Pattern B: minor pieces only, the black king on the edge, Black's bishop (or one-colour
    // play) against at most one white bishop on the other colour.
    if (b.whiteRooks + b.whiteQueens + b.blackRooks + b.blackQueens != 0 || !IsEdge(kf, kr)) return false;
    const bool oneBishop = b.blackBishops == 1 && b.blackKnights == 0;
    const bool oneColour = b.blackBishops + b.blackKnights == 0 && (b.Heur & SH_ONECOLORPLAYPOSSIBLE) &&
                           (b.playFlags & PLAY_ONE_COLOR_MASK);
    if (!(oneBishop || oneColour) || b.whiteBishops > 1 || !b.pieceCacheValid) return false;
    if (b.blackBishops && b.whiteBishops) {
        uint8_t black = NO_SQUARE;
        for (int s = 0; s < 64 && black == NO_SQUARE; ++s)
            if (b.squares[s] == BLACK_BISHOP) black = uint8_t(s);
        if (black == NO_SQUARE || SquareColor(black) == SquareColor(b.whiteBishopSquares[0])) return false;
    }
    return !BlackKingHasFlightSquare(b, int8_t(kf), int8_t(kr));
}
