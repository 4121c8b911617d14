// The predicates against our legal move generator (itself cross-checked with Stockfish)
// over a corpus of random positions, and the rule that every predicate leaves the
// position byte for byte as it found it.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/movegen.h"
#include "core/position_corpus.h"
#include "parallel/position_with_context.h"
#include "search/attack_predicates.h"
#include "search/black_attack_tests.h"
#include "search/capture_predicates.h"
#include "core/exchange.h"
#include "search/gain_predicates.h"
#include "core/lines.h"
#include "search/square_predicates.h"
#include "search/zugzwang_triangles.h"

namespace {

const corpus::TPositionCorpus& Corpus() {
    static corpus::TPositionCorpus c(8, 30, 1500, 20261218);
    return c;
}

int8_t F(uint8_t s) { return int8_t(FileOf(s)); }
int8_t R(uint8_t s) { return int8_t(RankOf(s)); }

bool InCheck(const TChessboard& b) {
    return (corpus::IsWhiteToMove(b) ? b.whiteKingChecker : b.blackKingChecker) != NO_SQUARE;
}

bool IsEnPassant(const TChessboard& b, TMove m) {
    return (b.squares[m.from] & KIND_MASK) == KIND_PAWN && FileOf(m.from) != FileOf(m.to) && b.squares[m.to] == 0;
}

// A legal move of the side to move takes the piece on s (en passant included).
bool LegalCaptureOf(const TChessboard& b, const std::vector<TMove>& moves, uint8_t s,
                    const std::function<bool(uint8_t from)>& byPiece = nullptr) {
    for (TMove m : moves) {
        bool takes = m.to == s || (IsEnPassant(b, m) && MakeSquare(FileOf(m.to), RankOf(m.from)) == s);
        if (takes && (!byPiece || byPiece(m.from))) return true;
    }
    return false;
}

std::string Where(const TChessboard& b, uint8_t s) {
    return corpus::PeerFen(b) + " square " + char('a' + FileOf(s)) + char('1' + RankOf(s));
}

// The white piece other than the one on `moved` that gives check in the child.
bool CheckedByOtherThan(const TChessboard& child, uint8_t moved) {
    uint8_t list[64];
    uint8_t n = ListWhiteNonKingAttackersOfSquareNoPawnBattery(child, child.blackKingFile, child.blackKingRank, list);
    for (int i = 0; i < n; ++i)
        if ((list[i] & 0x3F) != moved) return true;
    return false;
}

}  // namespace

TEST(PredicatesCorpus, BlackCaptureRuleEqualsLegalCaptures) {
    int checked = 0, inCheck = 0;
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        if (corpus::IsWhiteToMove(b)) continue;
        std::vector<TMove> moves = corpus::LegalMoves(b, false);
        inCheck += InCheck(b);
        bool officerTakeable = false, heavyTakeable = false;
        uint8_t heavy = b.whiteQueens ? WHITE_QUEEN : WHITE_ROOK;
        for (int s = 0; s < 64; ++s) {
            uint8_t code = b.squares[s];
            if (!(code & COLOR_WHITE) || code == WHITE_KING) continue;
            bool legal = LegalCaptureOf(b, moves, uint8_t(s));
            ASSERT_EQ(CanBlackCaptureOnSquare(b, F(uint8_t(s)), R(uint8_t(s))), legal) << Where(b, uint8_t(s));
            if (code != WHITE_PAWN) officerTakeable |= legal;
            if (code == heavy) heavyTakeable |= legal;
            ++checked;
            if (InCheck(b)) continue;
            // The kind tests and the guard search, Black not in check.
            auto kindTakes = [&](uint8_t kind) {
                return LegalCaptureOf(b, moves, uint8_t(s), [&](uint8_t from) { return b.squares[from] == kind; });
            };
            ASSERT_EQ(IsSquareAttackedByUnpinnedBlackKnight(b, F(uint8_t(s)), R(uint8_t(s))), kindTakes(BLACK_KNIGHT));
            ASSERT_EQ(IsSquareAttackedByUnpinnedBlackBishop(b, F(uint8_t(s)), R(uint8_t(s))), kindTakes(BLACK_BISHOP));
            ASSERT_EQ(IsSquareAttackedByUnpinnedBlackRook(b, F(uint8_t(s)), R(uint8_t(s))), kindTakes(BLACK_ROOK));
            ASSERT_EQ(IsSquareAttackedByUnpinnedBlackQueen(b, F(uint8_t(s)), R(uint8_t(s))), kindTakes(BLACK_QUEEN));
            uint8_t guard = 0;
            bool kingNext = std::abs(b.blackKingFile - FileOf(uint8_t(s))) <= 1 &&
                            std::abs(b.blackKingRank - RankOf(uint8_t(s))) <= 1;
            bool byOther = false;  // a capture onto the square by a piece other than the king
            for (TMove m : moves) byOther |= m.to == s && b.squares[m.from] != BLACK_KING;
            ASSERT_EQ(FindBlackGuardOfSquare(b, F(uint8_t(s)), R(uint8_t(s)), &guard), kingNext || byOther)
                << Where(b, uint8_t(s));
        }
        ASSERT_EQ(CanBlackCaptureWhiteOfficer(b), officerTakeable) << corpus::PeerFen(b);
        ASSERT_EQ(CanBlackCaptureWhiteQueenOrRook(b, NO_SQUARE), heavyTakeable) << corpus::PeerFen(b);
    }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(inCheck, 50);
}

TEST(PredicatesCorpus, WhiteCaptureTestsEqualLegalCaptures) {
    int checked = 0;
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        if (!corpus::IsWhiteToMove(b) || InCheck(b)) continue;
        std::vector<TMove> moves = corpus::LegalMoves(b, false);
        for (int s = 0; s < 64; ++s) {
            uint8_t code = b.squares[s];
            if (!(code & COLOR_BLACK) || code == BLACK_KING) continue;
            uint8_t sq = uint8_t(s);
            ASSERT_EQ(CanWhiteCaptureOnSquareWithTwoSquaresEmptied(b, F(sq), R(sq), NO_SQUARE, NO_SQUARE),
                      LegalCaptureOf(b, moves, sq))
                << Where(b, sq);
            int pawns = 0;
            uint8_t lastPawn = NO_SQUARE;
            for (TMove m : moves)
                if (m.to == sq && b.squares[m.from] == WHITE_PAWN && m.from != lastPawn &&
                    (lastPawn == NO_SQUARE || m.from != lastPawn))
                    ++pawns, lastPawn = m.from;
            // Promotions list each pawn four times in a row; count pawns, not moves.
            uint8_t found = FindUnpinnedWhitePawnAttackerOfSquare(b, F(sq), R(sq));
            ASSERT_EQ(found == NO_SQUARE ? 0 : found == MANY_CHECKERS ? 2 : 1, pawns) << Where(b, sq);
            ASSERT_EQ(IsSquareAttackedByUnpinnedWhitePawn(b, F(sq), R(sq)), pawns != 0);
            bool bishopTakes = LegalCaptureOf(b, moves, sq, [&](uint8_t from) { return b.squares[from] == WHITE_BISHOP; });
            ASSERT_EQ(IsSquareAttackedByUnpinnedWhiteBishop(b, F(sq), R(sq)), bishopTakes) << Where(b, sq);
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
}

TEST(PredicatesCorpus, ChecksOfWhiteMovesEqualTheMadeMoves) {
    int promotions = 0, enPassants = 0, discovered = 0;
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        if (!corpus::IsWhiteToMove(b)) continue;
        for (TMove m : corpus::LegalMoves(b, false)) {
            if (b.squares[m.from] == WHITE_KING && std::abs(FileOf(m.to) - FileOf(m.from)) == 2) continue;
            TChessboard child;
            corpus::PlayMoveOnCopy(b, m, child);
            bool promotion = (m.kind & MOVE_KIND_MASK) != 0;
            bool expected = promotion ? child.blackKingChecker != NO_SQUARE : CheckedByOtherThan(child, m.to);
            ASSERT_EQ(DoesWhitePromotionGiveCheck(b, m), expected) << corpus::PeerFen(b) << " " << corpus::UciText(m);
            promotions += promotion;
            discovered += !promotion && expected;
            if (IsEnPassant(b, m)) {
                ++enPassants;
                bool byOther = CheckedByOtherThan(child, m.to);
                ASSERT_EQ(DoesMoveGiveDiscoveredCheck(b, m), byOther) << corpus::PeerFen(b) << " " << corpus::UciText(m);
                uint8_t square = GetDiscoveredCheckSquare(b, m);
                ASSERT_EQ(square != NO_SQUARE, byOther);
                if (square != NO_SQUARE) {
                    ASSERT_TRUE(DoesPieceAttackSquare(child, child.GetBlackKingSquare(), square))
                        << corpus::PeerFen(b) << " " << corpus::UciText(m);
                }
            }
        }
    }
    EXPECT_GT(promotions, 50);
    EXPECT_GT(enPassants, 3);
    EXPECT_GT(discovered, 20);
}

TEST(PredicatesCorpus, BlackCaptureAfterWhiteMoveEqualsTheMadeMove) {
    int checked = 0;
    int sample = 0;
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        if (!corpus::IsWhiteToMove(b) || ++sample % 4) continue;
        for (TMove m : corpus::LegalMoves(b, false)) {
            TChessboard child;
            corpus::PlayMoveOnCopy(b, m, child);
            std::vector<TMove> replies = corpus::LegalMoves(child, false);
            for (int s = 0; s < 64; ++s) {
                uint8_t code = child.squares[s];
                // Pawns left out: the reduced move keeps the parent's last move, so the en
                // passant part of the rule does not apply.
                if (!(code & COLOR_WHITE) || code == WHITE_KING || code == WHITE_PAWN) continue;
                ASSERT_EQ(CanBlackCaptureOnSquareAfterWhiteMove(b, uint8_t(s), m), LegalCaptureOf(child, replies, uint8_t(s)))
                    << corpus::PeerFen(b) << " " << corpus::UciText(m) << " square " << s;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 2000);
}

TEST(PredicatesCorpus, ImmobilePinnedPiecesHaveNoLegalMove) {
    int immobile = 0;
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        if (corpus::IsWhiteToMove(b) || InCheck(b)) continue;
        std::vector<TMove> moves = corpus::LegalMoves(b, false);
        for (int s = 0; s < 64; ++s) {
            uint8_t code = b.squares[s];
            if (!(code & COLOR_BLACK) || code == BLACK_KING) continue;
            if (!IsBlackPiecePinnedImmobile(b, F(uint8_t(s)), R(uint8_t(s)))) continue;
            ++immobile;
            bool pawnOnDiagonal = code == BLACK_PAWN && FileOf(uint8_t(s)) != b.blackKingFile &&
                                  RankOf(uint8_t(s)) != b.blackKingRank;
            if (pawnOnDiagonal) continue;  // it may still take its pinner
            for (TMove m : moves) ASSERT_NE(m.from, s) << Where(b, uint8_t(s));
        }
    }
    EXPECT_GT(immobile, 10);
}

TEST(PredicatesCorpus, PinLinesEqualTheLegalMovesOfPinnedPieces) {
    int pinnedBlack = 0, pinnedWhite = 0;
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        if (InCheck(b)) continue;
        bool white = corpus::IsWhiteToMove(b);
        std::vector<TMove> moves = corpus::LegalMoves(b, false);
        auto legalFrom = [&](int s) {
            int n = 0;
            for (TMove m : moves) n += m.from == s;
            return n;
        };
        CSmallSquareSet set;
        if (white) CollectPinnedWhitePieces(b, set);
        for (int s = 0; s < 64; ++s) {
            uint8_t code = b.squares[s];
            TMove pseudo[64];
            if (!white && (code == BLACK_KNIGHT || code == BLACK_BISHOP || code == BLACK_ROOK || code == BLACK_QUEEN)) {
                // A black officer on a pin line keeps exactly its moves along the line;
                // off it, every move is legal.
                uint8_t n = GenerateBlackPieceMoves(b, uint8_t(s), pseudo);
                bool pinned = IsOnPinLineToBlackKing(b, uint8_t(s));
                int kf = b.blackKingFile, kr = b.blackKingRank;
                int expected = 0;
                for (int i = 0; i < n; ++i) {
                    int df = FileOf(uint8_t(s)) - kf, dr = RankOf(uint8_t(s)) - kr;
                    int tf = FileOf(pseudo[i].to) - kf, tr = RankOf(pseudo[i].to) - kr;
                    expected += !pinned || df * tr == dr * tf;
                }
                ASSERT_EQ(legalFrom(s), expected) << Where(b, uint8_t(s));
                pinnedBlack += pinned;
            }
            if (white && set.Contains(uint8_t(s))) {
                // A rook, bishop or knight pinned off its lines cannot move at all.
                ASSERT_EQ(legalFrom(s), 0) << Where(b, uint8_t(s));
                ++pinnedWhite;
            }
            if (white && code == WHITE_KNIGHT && !set.Contains(uint8_t(s)) &&
                GenerateWhitePieceMoves(b, uint8_t(s), pseudo) > 0) {
                ASSERT_GT(legalFrom(s), 0) << Where(b, uint8_t(s));
            }
        }
    }
    EXPECT_GT(pinnedBlack, 10);
    EXPECT_GT(pinnedWhite, 3);
}

TEST(PredicatesCorpus, XRayTestCoversTheDirectAttacks) {
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        for (int s = 0; s < 64; ++s) {
            int8_t f = F(uint8_t(s)), r = R(uint8_t(s));
            if (IsSquareAttackedByWhite(b, f, r)) {
                ASSERT_TRUE(IsSquareAttackedByWhiteIncludingXRay(b, f, r)) << Where(b, uint8_t(s));
            }
        }
    }
}

TEST(PredicatesCorpus, ImmediateGainAgreesWithLegalCaptures) {
    for (TChessboard* pb : Corpus().m_vPositions) {
        TChessboard& b = *pb;
        bool white = corpus::IsWhiteToMove(b);
        std::vector<TMove> moves = corpus::LegalMoves(b, false);
        uint8_t best = 0;
        bool promotes = false;
        for (TMove m : moves) {
            promotes |= (m.kind & MOVE_KIND_MASK) != 0;
            uint8_t taken = b.squares[m.to];
            if (IsEnPassant(b, m)) taken = white ? BLACK_PAWN : WHITE_PAWN;
            if (!taken) continue;
            uint8_t kind = taken & KIND_MASK;
            uint8_t value = kind == KIND_QUEEN ? 9 : kind == KIND_ROOK ? 5 : kind == KIND_PAWN ? 1 : 3;
            if (value > best) best = value;
        }
        uint8_t gain = GetImmediateGainOfSideToMove(b);
        if (gain == 9 && best < 9) {
            ASSERT_TRUE(promotes) << corpus::PeerFen(b);
        } else {
            ASSERT_EQ(gain, best) << corpus::PeerFen(b);
        }
    }
}

TEST(PredicatesCorpus, EveryPredicateLeavesThePositionUnchanged) {
    TPositionWithContext context;
    int n = 0;
    for (TChessboard* pb : Corpus().m_vPositions) {
        // A copy with a search context of its own, so that the context-reading predicates
        // and the king capture on the next ply slot run their full paths.
        TChessboard b = *pb;
        b.context = context->context;
        if (++n % 3 == 0) b.pieceCacheValid = 0;  // the scanning paths too
        const TChessboard before = b;
        auto same = [&](const char* what, int s) {
            ASSERT_EQ(std::memcmp(&b, &before, sizeof b), 0) << what << " " << Where(before, uint8_t(s));
        };
        std::vector<TMove> moves = corpus::LegalMoves(b, false);
        ASSERT_EQ(std::memcmp(&b, &before, sizeof b), 0);
        uint8_t out[2], entry = 0, list[64];
        CSmallSquareSet set;
        GetImmediateGainOfSideToMove(b), same("GetImmediateGainOfSideToMove", 0);
        IsLastMovedPieceEnPrise(b), same("IsLastMovedPieceEnPrise", 0);
        CanWhiteWinLastMovedPiece(b), same("CanWhiteWinLastMovedPiece", 0);
        CanBlackWinLastMovedPiece(b), same("CanBlackWinLastMovedPiece", 0);
        DoesLastBlackMovePinWhitePiece(b), same("DoesLastBlackMovePinWhitePiece", 0);
        IsBlackQueenCheckingRepeatedly(b), same("IsBlackQueenCheckingRepeatedly", 0);
        IsQueenAndPawnMateNetOnSeventh(b), same("IsQueenAndPawnMateNetOnSeventh", 0);
        CanBlackCaptureWhiteOfficer(b), same("CanBlackCaptureWhiteOfficer", 0);
        CanBlackCaptureLoneWhiteHeavyPiece(b), same("CanBlackCaptureLoneWhiteHeavyPiece", 0);
        CanWhiteCaptureCheckingPiece(b), same("CanWhiteCaptureCheckingPiece", 0);
        DidBlackMinorPieceLeaveEdge(b), same("DidBlackMinorPieceLeaveEdge", 0);
        CanWhiteWinBlackQueenOnVacatedDiagonal(b), same("CanWhiteWinBlackQueenOnVacatedDiagonal", 0);
        CollectPinnedWhitePieces(b, set), same("CollectPinnedWhitePieces", 0);
        FindImmobilisingWhitePinOnLine(b, out), same("FindImmobilisingWhitePinOnLine", 0);
        GetWhiteQueenOrRookSquare(b), same("GetWhiteQueenOrRookSquare", 0);
        // GetBlackGainAgainstLastWhiteMove writes the context's heavy-piece square only.
        if (!corpus::IsWhiteToMove(b)) {
            GetBlackGainAgainstLastWhiteMove(b, 1), same("GetBlackGainAgainstLastWhiteMove", 0);
            GetWinnableWhiteQueenOrRookValue(b), same("GetWinnableWhiteQueenOrRookValue", 0);
        }
        GetValueLeftHangingByKingMove(b), same("GetValueLeftHangingByKingMove", 0);
        for (int si = 0; si < 64; ++si) {
            uint8_t s = uint8_t(si);
            int8_t f = F(s), r = R(s);
            DoesPieceAttackSquare(b, uint8_t((s * 7) & 63), s), same("DoesPieceAttackSquare", s);
            CanBlackCaptureOnSquare(b, f, r), same("CanBlackCaptureOnSquare", s);
            CanBlackCaptureOnSquareWithSquareEmptied(b, f, r, uint8_t((s * 5 + 3) & 63)),
                same("CanBlackCaptureOnSquareWithSquareEmptied", s);
            CanBlackCaptureWhiteOfficerExcept(b, s), same("CanBlackCaptureWhiteOfficerExcept", s);
            CanBlackCaptureWhiteQueenOrRook(b, s), same("CanBlackCaptureWhiteQueenOrRook", s);
            DoesBlackPieceThreatenWhitePiece(b, s), same("DoesBlackPieceThreatenWhitePiece", s);
            IsSquareAttackedByWhiteWithSquareEmptied(b, f, r, uint8_t((s * 3 + 1) & 63)),
                same("IsSquareAttackedByWhiteWithSquareEmptied", s);
            IsSquareAttackedByWhiteIncludingXRay(b, f, r), same("IsSquareAttackedByWhiteIncludingXRay", s);
            CanWhiteCaptureOnSquare(b, f, r), same("CanWhiteCaptureOnSquare", s);
            CanWhiteBishopOrQueenCaptureSafely(b, f, r), same("CanWhiteBishopOrQueenCaptureSafely", s);
            CanWhiteRookOrQueenCaptureSafely(b, f, r), same("CanWhiteRookOrQueenCaptureSafely", s);
            HasSquareAroundAttackedByQueenAndSupport(b, f, r), same("HasSquareAroundAttackedByQueenAndSupport", s);
            FindWhiteCapturersOfSquare(b, f, r, &entry), same("FindWhiteCapturersOfSquare", s);
            IsBlackPiecePinnedImmobile(b, f, r), same("IsBlackPiecePinnedImmobile", s);
            HasBlackQueenFewerThanThreeMoves(b, s), same("HasBlackQueenFewerThanThreeMoves", s);
            IsOnPinLineToBlackKing(b, s), same("IsOnPinLineToBlackKing", s);
            IsSquareOnBlackLineBeyond(b, {0, s, 0, 0}, uint8_t((s + 9) & 63)), same("IsSquareOnBlackLineBeyond", s);
            IsOnCrossingOfBlackLines(b, {0, s, 0, 0}), same("IsOnCrossingOfBlackLines", s);
            CanPieceReachSquareViaKingDiagonal(b, s, uint8_t((s * 11) & 63)), same("CanPieceReachSquareViaKingDiagonal", s);
            FindWhitePieceOnDiagonals(b, s), same("FindWhitePieceOnDiagonals", s);
            IsSquareAttackedByUnpinnedWhitePawn(b, f, r), same("IsSquareAttackedByUnpinnedWhitePawn", s);
            IsSquareAttackedByUnpinnedWhiteBishop(b, f, r), same("IsSquareAttackedByUnpinnedWhiteBishop", s);
            CountWhiteBishopMobility(b, s), CountBlackRookMobility(b, s), same("mobility", s);
            FindBlackGuardOfSquare(b, f, r, &entry), same("FindBlackGuardOfSquare", s);
            ListUnpinnedWhiteAttackersOfSquareWithBatteries(b, f, r, list), same("batteries", s);
            CanWhiteCaptureOnSquareWithTwoSquaresEmptied(b, f, r, uint8_t((s * 13 + 5) & 63), uint8_t((s * 7 + 2) & 63)),
                same("CanWhiteCaptureOnSquareWithTwoSquaresEmptied", s);
            GetLossOfBlackKingEdgeCapture(b, f, r), same("GetLossOfBlackKingEdgeCapture", s);
            if (b.whiteQueens == 1 && b.pieceCacheValid)
                DoesQueenOnSquareLeaveBlackKingFlight(b, s), same("DoesQueenOnSquareLeaveBlackKingFlight", s);
            if (b.squares[s] == WHITE_QUEEN) {
                TZugzwangTriangleReference ref;
                BuildZugzwangTriangleReference(b, ref, s), same("BuildZugzwangTriangleReference", s);
            }
        }
        for (TMove m : moves) {
            if (corpus::IsWhiteToMove(b)) {
                DoesWhitePromotionGiveCheck(b, m), same("DoesWhitePromotionGiveCheck", m.from);
                CanBlackCaptureOnSquareAfterWhiteMove(b, uint8_t((m.to + 3) & 63), m),
                    same("CanBlackCaptureOnSquareAfterWhiteMove", m.to);
                CanBlackCaptureWhiteOfficerAfterWhiteMove(b, m.from, m.to),
                    same("CanBlackCaptureWhiteOfficerAfterWhiteMove", m.to);
                IsWhiteCaptureGoodAfterMove(b, F(uint8_t((m.to + 9) & 63)), R(uint8_t((m.to + 9) & 63)), m.from, m.to),
                    same("IsWhiteCaptureGoodAfterMove", m.to);
                if (IsEnPassant(b, m)) {
                    GetDiscoveredCheckSquare(b, m), same("GetDiscoveredCheckSquare", m.to);
                    DoesMoveGiveDiscoveredCheck(b, m), same("DoesMoveGiveDiscoveredCheck", m.to);
                }
            }
        }
    }
}
