#include "search/mate_analysis.h"

#include "search/analysis_moves.h"
#include "core/attackers.h"
#include "core/attacks.h"
#include "core/checkmate.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/move_text.h"
#include "parallel/search_context.h"
#include "search/legal_filters.h"
#include "search/short_solvers.h"

namespace {

// Black's reply D of a candidate threat is mated within the length (3, 5 or 7 plies from
// White's first move).
bool IsReplyMatedInTime(TChessboard& d, uint16_t length) {
    if (length == 3) return WhiteHasMateInOne(d);
    if (length == 5) {
        if (d.pliesLeft == 1) return WhiteHasMateInOne(d);
        if (d.pliesLeft <= 3) return IsMateInTwo(d);
        TChessboard capped = d;
        capped.pliesLeft = 3;
        capped.parent = d.parent;
        return IsMateInTwo(capped);
    }
    return IsMateInThree(d);
}

}  // namespace

uint8_t IsCheckmate(TChessboard& position, bool bGrade) {
    if (!IsCheckmate(position)) return MATE_GRADE_NONE;
    if (!bGrade || position.IsWhiteToMove()) return MATE_GRADE_PLAIN;
    return uint8_t(MATE_GRADE_PLAIN + ClassifyMate(position));
}

uint8_t ClassifyMate(const TChessboard& position) {
    // Work on a copy: pieces are lifted one at a time.
    TChessboard b = position;
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const uint8_t kingSquare = MakeSquare(kf, kr);
    bool participant[64] = {};
    int participants = 0;
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if (!IsOnBoard(f, r)) continue;
            const uint8_t s = MakeSquare(f, r);
            if (s != kingSquare && (b.squares[s] & COLOR_BLACK)) continue;
            uint8_t list[64];
            b.squares[kingSquare] = 0;
            const uint8_t n = ListWhiteAttackersOfSquareNoPawnBattery(b, int8_t(f), int8_t(r), list);
            b.squares[kingSquare] = BLACK_KING;
            if (s != kingSquare && n >= 2) return 0;
            for (uint8_t i = 0; i < n; ++i) {
                const uint8_t a = list[i] & ATTACKER_SQUARE_MASK;
                if (!participant[a]) {
                    participant[a] = true;
                    ++participants;
                }
            }
        }
    }
    const int whitePieces = b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights + b.whitePawns + 1;
    if (participants == whitePieces) return 2;
    if (b.blackKingChecker == MANY_CHECKERS) return 1;

    const uint8_t checker = b.blackKingChecker;
    const bool checkerNear = KingDistance(FileOf(checker), RankOf(checker), kf, kr) <= 1;
    const bool checkerKnight = (b.squares[checker] & KIND_MASK) == KIND_KNIGHT;
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b.squares[s];
        if (!(code & COLOR_WHITE) || participant[s]) continue;
        // An idle piece is allowed only as a slider pinning a black piece it must pin.
        if (!(code & 0x0C) || GetSquarePinnedBySlider(position, uint8_t(s)) == 0) return 1;
        bool needed = false;
        if (checkerNear || checkerKnight) {
            CTemporaryPieceRemoval lifted(&b, uint8_t(s));
            uint8_t entry = 0;
            needed = FindUnpinnedBlackNonKingAttackerOfSquare(b, int8_t(FileOf(checker)), int8_t(RankOf(checker)), &entry);
        } else {
            CTemporaryPieceRemoval lifted(&b, uint8_t(s));
            const int df = SignOf(kf - FileOf(checker)), dr = SignOf(kr - RankOf(checker));
            int f = FileOf(checker), r = RankOf(checker);
            needed = IsSquareAttackedByBlackExceptKing(b, int8_t(f), int8_t(r));
            for (f += df, r += dr; !needed && (f != kf || r != kr); f += df, r += dr) {
                uint8_t pair[2];
                needed = FindBlackBlockerOfSquare(b, int8_t(f), int8_t(r), pair);
            }
        }
        if (!needed) return 1;
    }
    return 2;
}

uint8_t GetSquarePinnedBySlider(const TChessboard& position, uint8_t square) {
    const uint8_t* squares = position.squares;
    const int blackKingFile = position.blackKingFile, blackKingRank = position.blackKingRank;
    const int sf = FileOf(square), sr = RankOf(square);
    const int df = blackKingFile - sf, dr = blackKingRank - sr;
    if (df == 0 && dr == 0) return 0;
    const bool straight = df == 0 || dr == 0;
    const bool diagonal = AbsOf(df) == AbsOf(dr);
    if (!straight && !diagonal) return 0;
    const uint8_t code = squares[square];
    const uint8_t need = straight ? 0x48 : 0x44;
    if ((code & need) != need) return 0;
    const int stepF = SignOf(df), stepR = SignOf(dr);
    int f = sf + stepF, r = sr + stepR;
    for (; f != blackKingFile || r != blackKingRank; f += stepF, r += stepR) {
        const uint8_t c = squares[MakeSquare(f, r)];
        if (!c) continue;
        if (!(c & COLOR_BLACK)) return 0;
        const uint8_t along = straight ? 0x88 : 0x84;
        if ((c & along) == along) return 0;
        const uint8_t pinned = MakeSquare(f, r);
        if (!IsPathBetweenEmpty(squares, f, r, blackKingFile, blackKingRank)) return 0;
        return pinned;
    }
    return 0;  // the king is reached first
}

uint32_t AnalyseThreat(TChessboard& position, uint16_t maxPlies, TThreatMap& threats) {
    const uint16_t pliesLeft = position.pliesLeft;
    if (pliesLeft == 0 || position.blackKingChecker != NO_SQUARE) return 0;
    uint16_t limit = maxPlies;
    if (pliesLeft < limit) limit = ((limit - pliesLeft) % 2 == 0) ? pliesLeft : uint16_t(pliesLeft - 1);
    TChessboard* pPassed = CopyToNextPlySlot(position);
    if (!pPassed || !pPassed->MakeBlackNullMove()) return 0;
    return FindThreats(*pPassed, limit, threats);
}

uint32_t FindThreats(TChessboard& position, uint16_t maxPlies, TThreatMap& threats) {
    // The problem's temporary register is left at its size: it may serve a running solve.
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = GenerateWhiteMovesForAnalysis(position, moves);
    for (uint16_t length = 1; length <= 7 && length <= maxPlies && length <= position.pliesLeft; length += 2) {
        uint32_t count = 0;
        for (uint8_t i = 0; i < n; ++i) {
            TChessboard* c = CopyToNextPlySlot(position);
            if (!c) return 0;
            TMove m = moves[i];
            if (MakeWhiteMove(*c, m) == MOVE_REFUSED) continue;
            bool counts = false;
            if (length == 1) {
                counts = c->blackKingChecker != NO_SQUARE && !CanBlackEscapeCheck(*c);
            } else {
                TMove replies[ANALYSIS_MOVES];
                uint8_t nr = GenerateBlackMovesForAnalysis(*c, replies);
                nr = FilterLegalBlackMoves(*c, replies, nr);
                bool made = false, refuted = nr == 0;
                for (uint8_t j = 0; j < nr && !refuted; ++j) {
                    TChessboard* d = CopyToNextPlySlot(*c);
                    if (!d) return 0;
                    TMove r = replies[j];
                    const uint8_t result = MakeBlackMoveForAnalysis(*d, r, true);
                    if (result == MOVE_REFUSED) continue;
                    if (result == MOVE_PRUNED) {
                        refuted = true;
                        break;
                    }
                    made = true;
                    refuted = !IsReplyMatedInTime(*d, length);
                }
                counts = !refuted && (made || c->blackKingChecker != NO_SQUARE);
            }
            if (counts) {
                char text[8];
                MoveToTextOnBoard(moves[i], text, position.squares);
                threats[length].push_back({moves[i], text});
                ++count;
            }
        }
        if (count) return count;
    }
    return 0;
}

uint32_t AnalyseMoveThreat(TChessboard& position, TMove move, TThreatMap& threats) {
    if (position.pliesLeft == 1) return 0;
    TChessboard* c = CopyToNextPlySlot(position);
    if (!c) return 0;
    TMove m = move;
    if (MakeWhiteMove(*c, m) == MOVE_REFUSED || IsCheckmate(*c)) return 0;
    return AnalyseThreat(*c, 7, threats);
}

bool HasMateInOneOrSafeQueenPromotion(TChessboard& position) {
    if (WhiteHasMateInOne(position)) return true;
    TMove moves[ANALYSIS_MOVES];
    const uint8_t n = GenerateWhiteMovesForAnalysis(position, moves);
    for (uint8_t i = 0; i < n; ++i) {
        if ((moves[i].kind & MOVE_KIND_MASK) != KIND_QUEEN) continue;
        TChessboard* c = CopyToNextPlySlot(position);
        if (!c) return false;
        TMove m = moves[i];
        if (MakeWhiteMove(*c, m) == MOVE_REFUSED) continue;
        const uint8_t q = m.to;
        const int qf = FileOf(q), qr = RankOf(q);
        const bool kingNear = KingDistance(qf, qr, c->blackKingFile, c->blackKingRank) <= 1;
        if (c->blackKingChecker == NO_SQUARE || c->blackKingChecker == q) {
            uint8_t entry = 0;
            if ((!kingNear || IsSquareAttackedByWhite(*c, int8_t(qf), int8_t(qr))) &&
                !FindUnpinnedBlackNonKingAttackerOfSquare(*c, int8_t(qf), int8_t(qr), &entry))
                return true;
        } else {
            if (!kingNear) return true;
            const uint8_t k = c->GetBlackKingSquare();
            c->squares[k] = 0;
            const bool covered = IsSquareAttackedByWhiteScanningRays(*c, int8_t(qf), int8_t(qr));
            c->squares[k] = BLACK_KING;
            if (covered) return true;
        }
    }
    return false;
}
