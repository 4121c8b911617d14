#include "core/make_move.h"

#include <algorithm>

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/board_scans.h"
#include "core/endgame_probes.h"
#include "core/evasions.h"
#include "heuristics/heur_params.h"
#include "core/line_trace.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "heuristics/heuristic_setup.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "problems/settings.h"
#include "registers/global/global_register_lookup.h"
#include "registers/global/position_type.h"
#include "search/precalc/register_move_makers.h"
#include "search/capture_predicates.h"
#include "search/move_trial.h"
#include "search/node_tests.h"
#include "search/position_predicates.h"
#include "search/root_lookups.h"
#include "search/short_solvers.h"

namespace {

constexpr uint8_t A1 = 0, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr uint8_t A8 = 56, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

// The longest parent chain a walk follows (the ply slots of a context and a root line).
constexpr int kMaxChain = 700;


inline void RecomputeHeurParams(TChessboard& b) { b.HeurParams = ComputeHeurParams(b); }

// pliesLeft never wraps: a move made at 0 plies left keeps the 0.
inline void DecrementPlies(TChessboard& b) {
    if (b.pliesLeft) --b.pliesLeft;
}

// The search context's root position, else the top of the line.
const TChessboard* GetLineRootPosition(const TChessboard& b) {
    if (b.context && b.context->m_SearchData.m_pRootPos) return b.context->m_SearchData.m_pRootPos;
    return &GetRootPosition(b);
}

// No record from `from` up to (not including) the root arrived by a move ending on the
// square; records without a parent carry no move.
bool NoLineMoveEndsOn(const TChessboard* q, const TChessboard* root, uint8_t square) {
    for (int n = 0; q && q != root && q->parent && n < kMaxChain; ++n, q = q->parent)
        if (q->lastMove.to == square) return false;
    return true;
}

// Castling of the side: the king on its home square in the parent (not in check there),
// the rook in its corner in the parent and in the root, the king on its home square in the
// root, no move of the line ended on the corner, the squares between king and rook empty
// (in the copy, whose king and rook have not moved yet), and the king's crossing square not
// attacked. The arrival square is tested by the caller.
template <bool White>
bool IsCastlingAllowed(const TChessboard& b, uint8_t to) {
    const TChessboard* parent = b.parent ? b.parent : &b;
    const TChessboard* root = GetLineRootPosition(*parent);
    constexpr uint8_t king = White ? WHITE_KING : BLACK_KING;
    constexpr uint8_t rook = White ? WHITE_ROOK : BLACK_ROOK;
    constexpr uint8_t home = White ? E1 : E8;
    bool shortSide = FileOf(to) == 6;
    uint8_t corner = White ? (shortSide ? H1 : A1) : (shortSide ? H8 : A8);
    if (parent->squares[home] != king || parent->squares[corner] != rook) return false;
    if (root->squares[corner] != rook || root->squares[home] != king) return false;
    if (!NoLineMoveEndsOn(parent, root, corner) || !NoLineMoveEndsOn(parent, root, home)) return false;
    if ((White ? parent->whiteKingChecker : parent->blackKingChecker) != NO_SQUARE) return false;
    int step = shortSide ? 1 : -1;
    for (int s = home + step; s != corner; s += step)
        if (parent->squares[s]) return false;
    int8_t crossFile = int8_t(FileOf(home) + step), rank = int8_t(RankOf(home));
    return White ? !IsSquareAttackedByBlack(*parent, crossFile, rank) : !IsSquareAttackedByWhite(*parent, crossFile, rank);
}

// ---------------------------------------------------------------------------------------
// Lines from a king through a square: the squares a move vacates, the checks it uncovers.

// The first piece on the line from the king on (kf, kr) through `through`, when it is a
// slider of the side SliderWhite that moves along that line: its square; else NO_SQUARE,
// also when the two squares share no line or the side has no slider of the line's kind.
template <bool SliderWhite>
uint8_t FindSliderOnLineThrough(const TChessboard& b, int kf, int kr, uint8_t through) {
    int df = FileOf(through) - kf, dr = RankOf(through) - kr;
    bool straight = df == 0 || dr == 0;
    if (!straight && AbsOf(df) != AbsOf(dr)) return NO_SQUARE;
    if (straight ? (SliderWhite ? b.whiteRooks + b.whiteQueens : b.blackRooks + b.blackQueens) == 0
                 : (SliderWhite ? b.whiteBishops + b.whiteQueens : b.blackBishops + b.blackQueens) == 0)
        return NO_SQUARE;
    uint8_t s;
    uint8_t code = FindFirstPieceOnRay(b.squares, kf, kr, SignOf(df), SignOf(dr), &s);
    uint8_t mask = SliderWhite ? (straight ? 0x48 : 0x44) : (straight ? 0x88 : 0x84);
    return (code & mask) == mask ? s : NO_SQUARE;
}

// The moving side's king after a non-king move.
template <bool White>
bool IsLineOpenToEnemySlider(const TChessboard& b, int kf, int kr, uint8_t vacated) {
    return FindSliderOnLineThrough<!White>(b, kf, kr, vacated) != NO_SQUARE;
}

// True when the move leaves the king attacked (the move is then refused).
template <bool White>
bool IsOwnKingExposed(const TChessboard& b, uint8_t vacated1, uint8_t vacated2) {
    int kf = White ? b.whiteKingFile : b.blackKingFile;
    int kr = White ? b.whiteKingRank : b.blackKingRank;
    if ((White ? b.whiteKingChecker : b.blackKingChecker) != NO_SQUARE)
        return White ? IsSquareAttackedByBlack(b, int8_t(kf), int8_t(kr))
                     : IsSquareAttackedByWhite(b, int8_t(kf), int8_t(kr));
    if (IsLineOpenToEnemySlider<White>(b, kf, kr, vacated1)) return true;
    return vacated2 != NO_SQUARE && IsLineOpenToEnemySlider<White>(b, kf, kr, vacated2);
}

// ---------------------------------------------------------------------------------------
// The checker field of the opponent's king after the mover's move.

struct TCheckerAccumulator {
    uint8_t value = NO_SQUARE;
    void Add(uint8_t square) {
        if (value == NO_SQUARE)
            value = square;
        else if (value != square)
            value = MANY_CHECKERS;
    }
};

// A slider of the mover met first on the ray from the king through `through`.
template <bool White>
void AddDiscoveredChecker(const TChessboard& b, int kf, int kr, uint8_t through, TCheckerAccumulator& acc) {
    const uint8_t s = FindSliderOnLineThrough<White>(b, kf, kr, through);
    if (s != NO_SQUARE) acc.Add(s);
}

// The piece on `square` (of the mover) gives check directly to the king on (kf, kr).
template <bool White>
bool GivesDirectCheck(const TChessboard& b, uint8_t square, uint8_t code, int kf, int kr) {
    int f = FileOf(square), r = RankOf(square);
    int df = kf - f, dr = kr - r;
    switch (code & KIND_MASK) {
        case KIND_PAWN: return AbsOf(df) == 1 && dr == (White ? 1 : -1);
        case KIND_KNIGHT: return AbsOf(df * dr) == 2;
        case KIND_BISHOP:
            return AbsOf(df) == AbsOf(dr) && df != 0 && IsPathBetweenEmpty(b.squares, f, r, kf, kr);
        case KIND_ROOK: return (df == 0) != (dr == 0) && IsPathBetweenEmpty(b.squares, f, r, kf, kr);
        case KIND_QUEEN:
            return ((df == 0) != (dr == 0) || (AbsOf(df) == AbsOf(dr) && df != 0)) &&
                   IsPathBetweenEmpty(b.squares, f, r, kf, kr);
        default: return false;
    }
}

// Every checker is found: the piece on `to` (the castled rook for castling), and discovered
// checks through the vacated squares (the from-square and, after en passant, the captured
// pawn's square). Two different checkers give 64.
template <bool White>
uint8_t ComputeCheckerAfterMove(const TChessboard& b, uint8_t from, uint8_t to, uint8_t epSquare, uint8_t rookSquare) {
    int kf = White ? b.blackKingFile : b.whiteKingFile;
    int kr = White ? b.blackKingRank : b.whiteKingRank;
    TCheckerAccumulator acc;
    uint8_t code = b.squares[to];
    if ((code & KIND_MASK) == KIND_KING) {
        if (rookSquare != NO_SQUARE && GivesDirectCheck<White>(b, rookSquare, KIND_ROOK, kf, kr)) acc.Add(rookSquare);
    } else if (GivesDirectCheck<White>(b, to, code, kf, kr)) {
        acc.Add(to);
    }
    if (epSquare != NO_SQUARE) AddDiscoveredChecker<White>(b, kf, kr, epSquare, acc);
    // Discovered check through the from-square when the mover left the king's line.
    int df = FileOf(from) - kf, dr = RankOf(from) - kr;
    int tf = FileOf(to) - kf, tr = RankOf(to) - kr;
    if (df * tr != dr * tf || (df * tf + dr * tr) < 0) AddDiscoveredChecker<White>(b, kf, kr, from, acc);
    return acc.value;
}

// ---------------------------------------------------------------------------------------
// Counters and the capture records.

template <bool White>
void RecordCapture(TChessboard& b, uint8_t captured, uint8_t square) {
    switch (captured & KIND_MASK) {
        case KIND_PAWN: White ? --b.blackPawns : --b.whitePawns; break;
        case KIND_BISHOP: White ? --b.blackBishops : --b.whiteBishops; break;
        case KIND_ROOK: White ? --b.blackRooks : --b.whiteRooks; break;
        case KIND_QUEEN: White ? --b.blackQueens : --b.whiteQueens; break;
        case KIND_KNIGHT: White ? --b.blackKnights : --b.whiteKnights; break;
        default: break;
    }
    constexpr int shift = White ? 4 : 2;
    int count = (b.playFlags >> shift) & 3;
    if (count < 3) {
        if (b.context) {
            b.context->m_CapturedPieces[White ? 1 : 0][count] = captured;
            b.context->m_CaptureSquares[White ? 1 : 0][count] = square;
        }
        b.playFlags = uint8_t((b.playFlags & ~(3 << shift)) | ((count + 1) << shift));
    }
}

// All White's bishops on squares of one colour; *pSquare: the first bishop's square
// (cached first entry when the cache is valid, else the first found a1..h8).
bool AreWhiteBishopsOfOneColour(const TChessboard& b, uint8_t* pSquare) {
    if (b.whiteBishops == 0) return false;
    if (b.pieceCacheValid) {
        *pSquare = b.whiteBishopSquares[0];
        // The cache holds at most two bishops, of different colours.
        return b.whiteBishops == 1;
    }
    int colour = -1;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.squares[sq] != WHITE_BISHOP) continue;
        if (colour < 0) {
            colour = SquareColor(uint8_t(sq));
            *pSquare = uint8_t(sq);
        } else if (SquareColor(uint8_t(sq)) != colour) {
            return false;
        }
    }
    return colour >= 0;
}

inline bool BlackHasOnlyKing(const TChessboard& b) {
    return (b.blackPawns | b.blackQueens | b.blackRooks | b.blackBishops | b.blackKnights) == 0;
}

// The bare-king material after White's capture; false refuses (a bare king against
// bishops of one colour, or fewer than two bishops, and nothing else: no mate is possible
// any more).
template <bool Refuses>
bool CheckBareKingMaterial(TChessboard& b) {
    if (!BlackHasOnlyKing(b)) return true;
    if constexpr (Refuses) {
        if ((b.whiteQueens | b.whiteRooks | b.whiteKnights | b.whitePawns) == 0) {
            uint8_t sq;
            if (b.whiteBishops < 2 || AreWhiteBishopsOfOneColour(b, &sq)) return false;
        }
    }
    b.selectionFlags |= SELECTION_BLACK_BARE_KING;
    return true;
}

// The SH_KEYSQUARE test after a capture next to the key square.
void TestKeySquareRelease(TChessboard& b, uint8_t nearSquare, uint8_t piece) {
    if (!(b.Heur & SH_KEYSQUARE) || !b.context) return;
    uint8_t key = b.context->m_KeySquare;
    if (key < 64 && KingDistance(key, nearSquare) == 1 && (piece & KIND_ROOK)) {
        b.Heur &= ~SH_KEYSQUARE;
        b.stateFlags &= ~STATE_KEY_SQUARE;
        RecomputeHeurParams(b);
    }
}

void UpdateDLFUOnWhiteCapture(TChessboard& b, uint8_t capturedSquare, uint8_t to) {
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK)) return;
    for (uint8_t& s : b.dlfuSquares)
        if (s == capturedSquare) {
            s = NO_SQUARE;
            break;
        }
    if (b.parent) TestKeySquareRelease(b, to, b.parent->squares[to]);
}

void UpdateDLFUOnBlackMove(TChessboard& b, uint8_t from, uint8_t to) {
    if (!(b.Heur & SH_DONTLETFIGUREUNBLOCK)) return;
    for (uint8_t& s : b.dlfuSquares)
        if (s == from) {
            s = to;
            break;
        }
    TestKeySquareRelease(b, from, b.squares[to]);
}

// Whether precalculated data covers the position (bit 0x800 of selectionFlags).
void ProbeGlobalRegisterMembership(TChessboard& b, bool bCapture) {
    auto set = [&](bool covered) {
        if (covered)
            b.selectionFlags |= SELECTION_PRECALC_COVERED;
        else
            b.selectionFlags &= ~SELECTION_PRECALC_COVERED;
    };
    int total = b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights + b.whitePawns + b.blackQueens +
                b.blackRooks + b.blackBishops + b.blackKnights + b.blackPawns;
    int plies = b.pliesLeft;
    bool quicker = b.context && b.context->m_SearchData.m_nQuickerMateNesting && b.context->m_QuickerMateBound;
    uint8_t share = g_Settings.MaxMemRatioForPrecalculatedData;
    bool fallback = share == 0 || (!quicker && plies < 11);
    if (!fallback) {
        if (total == 0) return set(false);
        if (total > 5) {
            if (!(b.Heur & SH_SINGLEQUEENMATE)) {
                bool promotion = (b.lastMove.kind & MOVE_KIND_MASK) != 0;
                if ((plies != b.rootPlies && !bCapture && !promotion) ||
                    (!IsBlackBlockedExceptForWhiteQueen(b, 0) && !IsBlackBlockedExceptForWhiteQueen(b, 1)))
                    fallback = true;
            }
            if (!fallback && plies != b.rootPlies) {
                if (b.whiteQueens == 0) return set(false);
                if (bCapture && b.context && b.context->m_SqmFixedSquares.Contains(b.lastMove.to) &&
                    !b.context->m_SqmPawnSquares.Contains(b.lastMove.to))
                    return set(false);
            }
        }
    }
    if (!fallback) {
        TGlobalRegister* reg = quicker ? GetGlobalRegisterForPosition(nullptr, b) : GetGlobalRegisterForBoard(nullptr, b);
        if (reg) {
            bool covered = quicker || !(IsGlobalRegisterReadFromDisk(reg) && plies < 13);
            MarkGlobalRegisterUsed(nullptr, reg, false);
            return set(covered);
        }
    }
    if (plies < 3 || (plies < 5 && b.whiteQueens == 0)) return set(false);
    uint64_t code = GetPositionTypeCode(b);
    set(code != 0 && IsTypeLoadedInMemory(code));
}

// The wrong-rook-pawn conditions (bit 0x800 of stateFlags): White has only bishops of one
// colour besides pawns that all stand on one rook file.
bool HasWrongRookPawnMaterial(const TChessboard& b, uint8_t* pBishop) {
    if (b.whiteKnights | b.whiteRooks | b.whiteQueens) return false;
    if (b.whitePawns == 0 || b.whiteBishops == 0) return false;
    return AreWhiteBishopsOfOneColour(b, pBishop) && AreAllWhitePawnsOnOneRookFile(b);
}

// The wrong-rook-pawn bit after White's move.
void UpdateWrongRookPawnAfterWhiteMove(TChessboard& b, uint8_t moved, uint8_t to) {
    if (moved == WHITE_PAWN) {
        int file = FileOf(to);
        if (b.stateFlags & STATE_WRONG_ROOK_PAWN) {
            if (file != 0 && file != 7) b.stateFlags &= ~STATE_WRONG_ROOK_PAWN;
            return;
        }
        if ((b.whiteKnights | b.whiteRooks | b.whiteQueens) || b.whiteBishops == 0 || (file != 0 && file != 7)) return;
        uint8_t bishop;
        if (AreWhiteBishopsOfOneColour(b, &bishop) && IsWrongBishopFor(bishop, file) && AreAllWhitePawnsOnOneRookFile(b))
            b.stateFlags |= STATE_WRONG_ROOK_PAWN;
        return;
    }
    if ((b.whiteKnights | b.whiteRooks | b.whiteQueens) || b.whitePawns == 0 || b.whiteBishops == 0) return;
    uint8_t bishop;
    if (!AreWhiteBishopsOfOneColour(b, &bishop)) return;
    uint8_t pawn = FindFirstWhitePawn(b);
    if (pawn == NO_SQUARE) return;
    uint8_t corner = uint8_t(FileOf(pawn) + 56);
    if (SquareColor(corner) != SquareColor(bishop) && AreAllWhitePawnsOnOneRookFile(b))
        b.stateFlags |= STATE_WRONG_ROOK_PAWN;
}

// The edge heuristics relax themselves once Black's defence has thinned out.
void RelaxEdgeHeuristicsOnCapture(TChessboard& b, uint8_t captured) {
    TSearchContext& c = *b.context;
    if (!(b.Heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED))) {
        if ((b.Heur & SH_CAPTUREKNIGHT) && captured == BLACK_KNIGHT) {
            b.Heur &= ~SH_KEEPKINGWITHINEXTEDGE;
            b.Heur &= ~SH_CAPTUREKNIGHT;
            RecomputeHeurParams(b);
        }
        return;
    }
    if (b.pliesLeft <= 9) return;
    if ((b.Heur & SH_KEEPKINGONTHEEDGE) && c.m_SearchData.m_bDontLetKingMove) return;
    if ((b.whiteQueens | b.whiteRooks) == 0) return;
    int heavy = b.blackQueens + b.blackRooks;
    int officers = heavy + b.blackKnights + b.blackBishops;
    bool relax = false;
    if ((officers == 0 || (officers == 1 && heavy == 0 && b.whiteQueens)) && c.m_RootBlackUnitCount) {
        relax = !(b.Heur & SH_ASSERTBLACKKINGSURROUNDED) &&
                (b.whiteQueens || (b.blackPawns < 5 && CountBlackPawnsNearBlackKing(b) < 3));
    } else if (c.m_RootBlackHeavyPieces) {
        relax = b.whiteKnights + b.whiteBishops + b.whiteQueens + b.whiteRooks > 1 ||
                (b.whiteQueens && KingDistance(b.GetWhiteKingSquare(), b.GetBlackKingSquare()) < 4);
    }
    if (!relax || CanBlackCaptureWhiteQueenOrRook(b, NO_SQUARE)) return;
    for (int sq = 0; sq < 16; ++sq)
        if (IsBlackPawnCode(b.squares[sq])) return;
    if (!(b.Heur & SH_ASSERTBLACKKINGSURROUNDED)) {
        if (b.Heur & SH_KEEPKINGONTHEEDGE) b.Heur = (b.Heur & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
    } else {
        b.Heur &= ~SH_KEEPKINGONTHEEDGE;
    }
    if (b.whiteQueens + b.whiteRooks == 1) b.Heur |= SH_SAVEQUEENROOK;
    RecomputeHeurParams(b);
}

// Endings in which White keeps nothing but knights. Only the bare-king case is a
// proof for every pass (two knights force no mate against a bare king beyond a mate at
// once); the cases against queens and rooks hold only under special heuristics, whose
// results a pass without heuristics confirms.
bool PassesKnightEndingTest(TChessboard& b) {
    if (b.pliesLeft <= 1 || b.whitePawns || b.blackPawns) return true;
    if (b.whiteBishops | b.whiteRooks | b.whiteQueens) return true;
    if (b.whiteKnights > 2) return true;
    int heavy = b.blackQueens + b.blackRooks;
    int officers = heavy + b.blackBishops + b.blackKnights;
    if (!(officers < 2 || officers == heavy)) return true;
    bool inCheck = b.blackKingChecker != NO_SQUARE;
    int kf = b.blackKingFile, kr = b.blackKingRank;
    if (officers == 0)
        return b.whiteKnights == 2 && b.GetBlackKingEdgeDistance() == 0 && inCheck &&
               !BlackKingHasFlightSquare(b, int8_t(kf), int8_t(kr));
    if (b.Heur == 0) return true;
    bool singleChecker = inCheck && b.blackKingChecker != MANY_CHECKERS;
    if (b.blackRooks == 0) {  // queens only
        if (IsCornerSquare(kf, kr) && inCheck) return true;
        if (!inCheck || BlackKingHasFlightSquare(b, int8_t(kf), int8_t(kr))) return false;
        return !(singleChecker && CanBlackTakeChecker(b, b.blackKingChecker));
    }
    if (b.blackRooks && heavy == officers) {
        if (IsCornerSquare(kf, kr) && !BlackKingHasFlightSquare(b, int8_t(kf), int8_t(kr))) return true;
        if (!inCheck || BlackKingHasFlightSquare(b, int8_t(kf), int8_t(kr))) return false;
        return !(singleChecker && CanBlackTakeChecker(b, b.blackKingChecker));
    }
    return true;  // a single black bishop or knight
}

}  // namespace

// ---------------------------------------------------------------------------------------
// White's move

template <EMovePolicy Policy>
uint8_t MakeWhiteMoveWithPolicy(TChessboard& b, TMove& move) {
    constexpr bool kSearch = Policy == EMovePolicy::Search;
    constexpr bool kFullTail = Policy == EMovePolicy::Search || Policy == EMovePolicy::Play;
    constexpr bool kLiftsSeparatedBishop = Policy == EMovePolicy::Search || Policy == EMovePolicy::MateTest;
    constexpr bool kSqmKingRefusal = kLiftsSeparatedBishop;
    constexpr bool kBareKingRefuses = kLiftsSeparatedBishop;
    // The precalculated data's move maker keeps no heuristic state and ends in its own tail.
    constexpr bool kRegister = Policy == EMovePolicy::GlobalRegister;
    static_assert(Policy != EMovePolicy::VariantPlay, "a black-only policy");

    const uint8_t from = move.from, to = move.to;
    if (from >= 64 || to >= 64 || from == to) return MOVE_REFUSED;
    TSearchContext* ctx = b.context;

    // One-colour play.
    uint8_t mode = kRegister ? 0 : b.playFlags & PLAY_ONE_COLOR_MASK;
    if (mode == 1 || mode == 2) {
        if (SquareColor(to) != (mode & 1)) return MOVE_REFUSED;
        if (b.squares[from] == WHITE_PAWN && to == from + 16) return MOVE_REFUSED;
    } else if (mode == 3 && ctx) {
        if constexpr (kLiftsSeparatedBishop) {
            if (b.pliesLeft == b.rootPlies) {
                for (int sq = 0; sq < 64; ++sq)
                    if (b.squares[sq] == BLACK_BISHOP) {
                        b.squares[sq] = 0;
                        --b.blackBishops;
                        break;
                    }
            }
        }
        if (ctx->m_SepBishopWalls.Contains(to) || ctx->m_SepBishopRegion.Contains(to)) return MOVE_REFUSED;
        if (b.parent && b.parent->parent && ctx->m_SepBishopWalls.Contains(b.lastMove.from)) return MOVE_REFUSED;
        uint8_t piece = b.squares[from] & KIND_MASK;
        if (piece != KIND_KING && piece != KIND_KNIGHT) {
            int df = SignOf(FileOf(to) - FileOf(from)), dr = SignOf(RankOf(to) - RankOf(from));
            for (int f = FileOf(from) + df, r = RankOf(from) + dr; f != FileOf(to) || r != RankOf(to); f += df, r += dr)
                if (ctx->m_SepBishopRegion.Contains(MakeSquare(f, r))) return MOVE_REFUSED;
        }
    }

    // A white piece moves; it takes no white piece and never the black king.
    const uint8_t moving = b.squares[from];
    uint8_t captured = b.squares[to];
    if (!(moving & COLOR_WHITE) || (captured & COLOR_WHITE) || captured == BLACK_KING) return MOVE_REFUSED;
    const bool enPassant = moving == WHITE_PAWN && captured == 0 && FileOf(from) != FileOf(to);
    move.score = enPassant ? 1 : 0;

    // The piece arrives; a pawn reaches the last rank only by promotion.
    const uint8_t promotion = move.kind & MOVE_KIND_MASK;
    if (promotion) {
        if (moving != WHITE_PAWN || RankOf(to) != 7) return MOVE_REFUSED;
        b.squares[to] = uint8_t(promotion | COLOR_WHITE);
        // The captured piece leaves the counters first; the promotion then adds the new one.
        b.UpdateCountersOnWhitePromotion(move);
        if constexpr (!kRegister) {
            if (promotion == KIND_QUEEN) b.stateFlags |= STATE_WHITE_QUEEN_PROMOTED;
            if (promotion & KIND_ROOK)
                b.selectionFlags &= ~SELECTION_PAWN_ENDING_FREE_KING;
            else if ((b.selectionFlags & SELECTION_PAWN_ENDING_FREE_KING) && !IsPawnEndingWithFreeBlackKing(b))
                b.selectionFlags &= ~SELECTION_PAWN_ENDING_FREE_KING;
        }
    } else {
        if (moving == WHITE_PAWN && RankOf(to) == 7) return MOVE_REFUSED;
        b.squares[to] = moving;
    }
    b.squares[from] = 0;

    uint8_t epSquare = NO_SQUARE, rookSquare = NO_SQUARE;
    if (moving == WHITE_KING) {
        // King: castling, the step, never onto an attacked square.
        if (AbsOf(FileOf(to) - FileOf(from)) == 2 && FileOf(from) == 4) {
            if (from != E1 || (to != G1 && to != C1)) return MOVE_REFUSED;
            // The copy still holds the parent's squares but for the king: put it back for the
            // castling test, then move the rook.
            b.squares[from] = moving;
            b.squares[to] = captured;
            bool allowed = captured == 0 && IsCastlingAllowed<true>(b, to);
            b.squares[from] = 0;
            b.squares[to] = moving;
            if (!allowed) return MOVE_REFUSED;
            uint8_t corner = to == G1 ? H1 : A1;
            rookSquare = to == G1 ? F1 : D1;
            b.squares[rookSquare] = b.squares[corner];
            b.squares[corner] = 0;
            if (b.whiteRookSquares[0] == corner)
                b.whiteRookSquares[0] = rookSquare;
            else
                b.whiteRookSquares[1] = rookSquare;
        } else if (AbsOf(FileOf(to) - FileOf(from)) > 1 || AbsOf(RankOf(to) - RankOf(from)) > 1) {
            return MOVE_REFUSED;
        }
        if constexpr (kSqmKingRefusal) {
            if ((b.Heur & SH_SINGLEQUEENMATE) && ctx && ctx->m_SqmFixedSquares.Contains(from)) return MOVE_REFUSED;
        }
        if (IsSquareAttackedByBlack(b, int8_t(FileOf(to)), int8_t(RankOf(to)))) return MOVE_REFUSED;
        b.whiteKingFile = int8_t(FileOf(to));
        b.whiteKingRank = int8_t(RankOf(to));
    } else if (moving == WHITE_PAWN) {
        // Pawn: an en passant capture takes the pawn beside; the own king stays covered.
        if (enPassant) {
            epSquare = MakeSquare(FileOf(to), RankOf(from));
            if (!IsBlackPawnCode(b.squares[epSquare])) return MOVE_REFUSED;
            b.squares[epSquare] = 0;
            captured = BLACK_PAWN;
            if (IsOwnKingExposed<true>(b, epSquare, from)) return MOVE_REFUSED;
        } else if (IsOwnKingExposed<true>(b, from, NO_SQUARE)) {
            return MOVE_REFUSED;
        }
    } else {
        // Officers: the cached square follows the piece.
        switch (moving) {
            case WHITE_BISHOP: b.whiteBishopSquares[b.whiteBishopSquares[0] == from ? 0 : 1] = to; break;
            case WHITE_ROOK: b.whiteRookSquares[b.whiteRookSquares[0] == from ? 0 : 1] = to; break;
            case WHITE_KNIGHT: b.whiteKnightSquares[b.whiteKnightSquares[0] == from ? 0 : 1] = to; break;
            case WHITE_QUEEN: b.whiteQueenSquare = to; break;
            default: break;
        }
        if (IsOwnKingExposed<true>(b, from, NO_SQUARE)) return MOVE_REFUSED;
    }

    // A capture: counters and records, the promoted black pawns, the bare-king material.
    if (captured) {
        RecordCapture<true>(b, captured, enPassant ? epSquare : to);
        if constexpr (!kRegister) {
            uint8_t promoted = b.stateFlags & STATE_BLACK_PROMOTED_MASK;
            if (captured != BLACK_PAWN && (promoted == 1 || promoted == 2) && b.parent &&
                CameFromBlackPawnMove(*b.parent, to))
                --b.stateFlags;
            if (!CheckBareKingMaterial<kBareKingRefuses>(b)) return MOVE_REFUSED;
        }
    }

    // The wrong-rook-pawn bit.
    if constexpr (!kRegister) UpdateWrongRookPawnAfterWhiteMove(b, moving, to);

    // The move, the black king's checker and the plies.
    b.lastMove = move;
    if (b.pliesLeft != 0) {
        b.blackKingChecker = ComputeCheckerAfterMove<true>(b, from, to, epSquare, rookSquare);
        --b.pliesLeft;
    }

    if constexpr (kFullTail) {
        if (captured) {
            // The DLFU squares and the precalculated-data membership.
            UpdateDLFUOnWhiteCapture(b, enPassant ? epSquare : to, to);
            ProbeGlobalRegisterMembership(b, true);
            // Endings with knights only.
            if constexpr (kSearch) {
                if (!PassesKnightEndingTest(b)) return MOVE_REFUSED;
            }
            // The edge heuristics after a capture of a black officer.
            if (ctx && ctx->m_bDynamicRelaxation && captured != BLACK_PAWN) RelaxEdgeHeuristicsOnCapture(b, captured);
        }
        // The marked line ends with a move that does not carry the mark.
        if ((b.stateFlags & STATE_WHITE_MARKED_LINE) && !(move.kind & 0x80)) b.stateFlags &= ~STATE_WHITE_MARKED_LINE;
        if (promotion) {
            // A promotion: the membership probe, the edge heuristics after a checking queen,
            // the wrong-rook-pawn bit.
            ProbeGlobalRegisterMembership(b, captured != 0);
            constexpr uint32_t kEdgeHeur = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
            if (promotion == KIND_QUEEN && (b.Heur & kEdgeHeur) && ctx &&
                (!ctx->m_SearchData.m_bDontLetKingMove ||
                 (b.Heur & (SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED))) &&
                b.whiteKnights + b.whiteBishops + b.whiteRooks + b.whiteQueens > 1 && !ctx->m_bNoQueenPromotionRelax &&
                b.blackKingChecker == to &&
                (FileOf(to) == b.blackKingFile || RankOf(to) == b.blackKingRank) && !CanBlackTakeChecker(b, to)) {
                b.Heur &= ~kEdgeHeur;
                RecomputeHeurParams(b);
            }
            if (!(b.whiteBishops == 1 && b.whitePawns >= 1)) b.stateFlags &= ~STATE_WRONG_ROOK_PAWN;
        }
        // The ply's repetition mark.
        ClearPlyMark(b);
    }
    if constexpr (kRegister) {
        if (!PassesWhiteRegisterEndgameTail(b, captured != 0)) return MOVE_REFUSED;
    }
    b.whiteKingChecker = NO_SQUARE;
    return MOVE_MADE;
}

// ---------------------------------------------------------------------------------------
// Black's move

uint8_t TryRemoveLoneWhiteMinorPiece(TChessboard& b, uint8_t* pSquare) {
    if (b.whiteBishops + b.whiteKnights != 1) return 0;
    for (int sq = 0; sq < 64; ++sq) {
        uint8_t code = b.squares[sq];
        if (code != WHITE_BISHOP && code != WHITE_KNIGHT) continue;
        int kf = b.blackKingFile, kr = b.blackKingRank;
        int df = FileOf(uint8_t(sq)) - kf, dr = RankOf(uint8_t(sq)) - kr;
        bool straight = df == 0 || dr == 0;
        bool diagonal = AbsOf(df) == AbsOf(dr);
        bool lineToCheck = straight || (code == WHITE_KNIGHT && diagonal);
        if (lineToCheck && IsPathBetweenEmpty(b.squares, kf, kr, FileOf(uint8_t(sq)), RankOf(uint8_t(sq)))) {
            uint8_t s;
            uint8_t beyond = FindFirstPieceOnRay(b.squares, FileOf(uint8_t(sq)), RankOf(uint8_t(sq)), SignOf(df),
                                                 SignOf(dr), &s);
            uint8_t mask = straight ? 0x48 : 0x44;
            if ((beyond & mask) == mask) return 0;
        }
        b.squares[sq] = 0;
        if (code == WHITE_BISHOP)
            --b.whiteBishops;
        else
            --b.whiteKnights;
        *pSquare = uint8_t(sq);
        return code;
    }
    return 0;
}

bool AreTwoWhiteBishopsOnSameColour(const TChessboard& b) {
    if (b.whiteBishops < 2) return false;
    int first = -1;
    for (int sq = 0; sq < 64; ++sq) {
        if (b.squares[sq] != WHITE_BISHOP) continue;
        if (first < 0)
            first = sq;
        else
            return SquareColor(uint8_t(first)) == SquareColor(uint8_t(sq));
    }
    return false;
}

void RefreshCachedWhitePieceSquares(TChessboard& b) {
    uint8_t rooks[2] = {NO_SQUARE, NO_SQUARE}, bishops[2] = {NO_SQUARE, NO_SQUARE}, knights[2] = {NO_SQUARE, NO_SQUARE};
    int nr = 0, nb = 0, nn = 0;
    uint8_t queen = NO_SQUARE;
    for (int sq = 0; sq < 64; ++sq) {
        switch (b.squares[sq]) {
            case WHITE_QUEEN:
                if (queen == NO_SQUARE) queen = uint8_t(sq);
                break;
            case WHITE_ROOK:
                if (nr < 2) rooks[nr++] = uint8_t(sq);
                break;
            case WHITE_BISHOP:
                if (nb < 2) bishops[nb++] = uint8_t(sq);
                break;
            case WHITE_KNIGHT:
                if (nn < 2) knights[nn++] = uint8_t(sq);
                break;
            default: break;
        }
    }
    if (b.whiteQueens) b.whiteQueenSquare = queen;
    if (b.whiteRooks) b.whiteRookSquares[0] = rooks[0], b.whiteRookSquares[1] = rooks[1];
    if (b.whiteBishops) b.whiteBishopSquares[0] = bishops[0], b.whiteBishopSquares[1] = bishops[1];
    if (b.whiteKnights) b.whiteKnightSquares[0] = knights[0], b.whiteKnightSquares[1] = knights[1];
    b.pieceCacheValid = 1;
}

bool ProbeMateInTwo(TChessboard& b) {
    if (b.pliesLeft == 1) return WhiteHasMateInOne(b);
    if (b.pliesLeft <= 3) {
        uint16_t saved = b.pliesLeft;
        b.pliesLeft = 3;
        bool mate = IsMateInTwo(b);
        b.pliesLeft = saved;
        return mate;
    }
    TChessboard* copy = GetNextPlySlot(b);
    if (!copy) return true;  // no room to look: assume the mate, prune nothing
    *copy = b;
    copy->pliesLeft = 3;
    return IsMateInTwo(*copy);
}

namespace {

// Material probes after Black's move (White to move). Returns true to prune. Rules
// that prove "no forced mate" apply in every pass; the others only under special
// heuristics, where a pass without heuristics confirms what they cut.
template <bool Prunes>
bool ProbeMaterialAfterBlackMove(TChessboard& b, bool bBlackCaptured) {
    if (b.pliesLeft <= 2 || b.whiteQueens || b.whiteRooks) return false;
    const bool heuristic = b.Heur != 0;
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const bool offEdge = b.GetBlackKingEdgeDistance() != 0;
    int minor = b.whiteKnights + b.whiteBishops;
    if (b.whiteKnights == 2 && b.whiteBishops == 0 && b.whitePawns == 0) {
        if (b.blackPawns == 0) {
            int heavy = b.blackQueens + b.blackRooks;
            int officers = heavy + b.blackBishops + b.blackKnights;
            if (officers == 0) {
                // Two knights mate a bare king only at once, and only on the edge.
                if (offEdge) return Prunes;
                bool whiteCaptured = b.parent && b.parent->lastMove.from != b.parent->lastMove.to && b.parent->parent &&
                                     b.parent->parent->squares[b.parent->lastMove.to];
                if (!bBlackCaptured && !whiteCaptured && !WhiteHasMateInOne(b)) return Prunes;
            } else if (heuristic) {
                if (officers == 1 && b.blackRooks == 1) {
                    if (offEdge || !ProbeMateInTwo(b)) return Prunes;
                } else if (officers == b.blackQueens) {
                    if (offEdge || !WhiteHasMateInOne(b)) return Prunes;
                } else if (officers == heavy && officers >= 2) {
                    if (offEdge || !ProbeMateInTwo(b)) return Prunes;
                }
            }
        }
        b.stateFlags |= STATE_MATERIAL_PROBED;
        return false;
    }
    if (minor == 0) {
        // A bare white king gives no check.
        if (b.whitePawns == 0) return Prunes;
        if (heuristic && AreWhitePawnsTooSlowToHelp(b)) return Prunes;
        return false;
    }
    if (minor == 1 && b.whiteBishops == 1 && b.whitePawns == 0) {
        b.stateFlags |= STATE_MATERIAL_PROBED;
        if (!heuristic) return false;
        int around = CountBlackMenAroundBlackKing(b);
        if (around == 0) return Prunes;
        uint8_t k = b.GetBlackKingSquare();
        if (!IsCornerSquare(kf, kr) && around == 1 && k != G8 && k != MakeSquare(1, 7)) return Prunes;
        return false;
    }
    if (minor == 1 && b.whiteKnights == 1 && b.whitePawns == 0) {
        b.stateFlags |= STATE_MATERIAL_PROBED;
        if (!heuristic) return false;
        int units = b.blackPawns + b.blackKnights + b.blackBishops + b.blackRooks + b.blackQueens;
        if (((kf != 0 && kf != 7) || !HasBlackPawnOnFile(b, kf)) && units <= 1) return Prunes;
        if (b.blackPawns == 0) {
            int n = CountBlackMenAroundBlackKing(b);
            int e = offEdge ? 0 : 3;
            int c = IsCornerSquare(kf, kr) ? 2 : 0;
            int d = KingDistance(b.GetWhiteKingSquare(), b.GetBlackKingSquare());
            if (c + e + n < 4 + (d > 2 ? 1 : 0)) return Prunes;
        }
    }
    return false;
}

// The wrong-rook-pawn bit and its fortress test (a prune only under heuristics).
template <bool Prunes>
bool UpdateWrongRookPawnAfterBlackMove(TChessboard& b) {
    uint8_t bishop = NO_SQUARE;
    bool conditions = HasWrongRookPawnMaterial(b, &bishop);
    uint8_t pawn = conditions ? FindFirstWhitePawn(b) : NO_SQUARE;
    if (!(b.stateFlags & STATE_WRONG_ROOK_PAWN)) {
        if (!conditions) return false;
        int pf = FileOf(pawn);
        if ((pf != 0 && pf != 7) || !IsWrongBishopFor(bishop, pf)) return false;
        b.stateFlags |= STATE_WRONG_ROOK_PAWN;
    } else if (!conditions) {
        b.stateFlags &= ~STATE_WRONG_ROOK_PAWN;
        return false;
    }
    if constexpr (!Prunes) return false;
    if (b.Heur == 0) return false;
    int kf = b.blackKingFile, kr = b.blackKingRank;
    if (kr >= 6 && AbsOf(kf - FileOf(pawn)) <= 1 && CountBlackMenAroundBlackKing(b) == 0 && !CanWhitePawnCapture(b)) {
        if (!(kr == 7 && b.blackPawns >= 2 && CanBlackPawnsReachFileBesideRookPawn(b, pawn))) return true;
    }
    return false;
}

// A black pawn may take the piece on the square (pin-free), when it is not on the
// seventh or eighth rank.
bool IsTakeableByBlackPawn(const TChessboard& b, uint8_t square) {
    int f = FileOf(square), r = RankOf(square);
    if (r >= 6 || b.blackPawns == 0) return false;
    for (int df : {-1, 1}) {
        if (!IsOnBoard(f + df, r + 1)) continue;
        uint8_t p = MakeSquare(f + df, r + 1);
        if (IsBlackPawnCode(b.squares[p]) && IsMoveFreeOfPin<false>(b, p, square)) return true;
    }
    return false;
}

}  // namespace

bool CanBlackTakeChecker(TChessboard& b, uint8_t c) {
    if (KingDistance(c, b.GetBlackKingSquare()) == 1 && !IsSquareAttackedByWhite(b, int8_t(FileOf(c)), int8_t(RankOf(c))))
        return true;
    uint8_t entry;
    return FindUnpinnedBlackNonKingAttackerOfSquare(b, int8_t(FileOf(c)), int8_t(RankOf(c)), &entry);
}

template <EMovePolicy Policy>
uint8_t MakeBlackMoveWithPolicy(TChessboard& b, TMove& move, bool bKnownLegal) {
    constexpr bool kSearch = Policy == EMovePolicy::Search;
    constexpr bool kVariant = Policy == EMovePolicy::VariantPlay;
    constexpr bool kRegister = Policy == EMovePolicy::GlobalRegister;
    static_assert(Policy == EMovePolicy::Search || Policy == EMovePolicy::Play || kVariant || kRegister,
                  "a white-only policy");
    const bool skipSafety = kSearch && bKnownLegal;
    const uint8_t from = move.from, to = move.to;
    if (from >= 64 || to >= 64) return MOVE_REFUSED;
    TSearchContext* ctx = b.context;

    // Null move.
    if (from == to) {
        DecrementPlies(b);
        if constexpr (!kRegister) ClearPlyMark(b);
        b.lastMove = move;
        b.whiteKingChecker = NO_SQUARE;
        return MOVE_MADE;
    }

    // A black piece moves; it takes no black piece and never the white king.
    const uint8_t moving = b.squares[from];
    uint8_t captured = b.squares[to];
    if (!(moving & COLOR_BLACK) || (captured & COLOR_BLACK) || captured == WHITE_KING) return MOVE_REFUSED;
    const bool pawn = IsBlackPawnCode(moving);
    uint8_t epSquare = NO_SQUARE;
    bool enPassant = false;
    if (pawn) {
        if constexpr (!kRegister) {
            if ((moving & PAWN_MARK) && FileOf(from) == FileOf(to)) return MOVE_REFUSED;
            if ((b.Heur & SH_USEBLOCKBLACKPAWNSLEVEL) && ctx && b.pliesLeft == uint16_t(ctx->m_BlockBlackPawnsPly))
                return MOVE_REFUSED;
        }
        if (captured == 0 && FileOf(from) != FileOf(to)) {
            enPassant = true;
            epSquare = MakeSquare(FileOf(to), RankOf(from));
            if (b.squares[epSquare] != WHITE_PAWN) return MOVE_REFUSED;
            captured = WHITE_PAWN;
            b.squares[epSquare] = 0;
            if (b.Heur & SH_DONTLETFIGUREUNBLOCK)
                for (uint8_t& s : b.dlfuSquares)
                    if (s == epSquare) s = NO_SQUARE;
        }
    }
    move.score = enPassant ? 1 : 0;

    // The piece arrives; a pawn reaches the first rank only by promotion.
    const uint8_t promotion = move.kind & MOVE_KIND_MASK;
    if (promotion) {
        if (!pawn || RankOf(to) != 0) return MOVE_REFUSED;
        b.squares[to] = uint8_t(promotion | COLOR_BLACK);
        b.UpdateCountersOnBlackPromotion(move);
        if (ctx) ctx->m_bBaseSearchMark = 0;
        if constexpr (!kRegister) {
            if ((b.stateFlags & STATE_BLACK_PROMOTED_MASK) != 3) ++b.stateFlags;
        }
    } else {
        if (pawn && RankOf(to) == 0) return MOVE_REFUSED;
        b.squares[to] = moving;
    }
    b.squares[from] = 0;

    // Castling.
    uint8_t rookSquare = NO_SQUARE;
    const bool king = moving == BLACK_KING;
    if (king) {
        if (AbsOf(FileOf(to) - FileOf(from)) >= 2) {
            if (from != E8 || (to != G8 && to != C8)) return MOVE_REFUSED;
            b.squares[from] = moving;
            b.squares[to] = captured;
            bool allowed = captured == 0 && IsCastlingAllowed<false>(b, to);
            b.squares[from] = 0;
            b.squares[to] = moving;
            if (!allowed) return MOVE_REFUSED;
            uint8_t corner = to == G8 ? H8 : A8;
            rookSquare = to == G8 ? F8 : D8;
            b.squares[rookSquare] = BLACK_ROOK;
            b.squares[corner] = 0;
            if (b.Heur & SH_DONTLETFIGUREUNBLOCK)
                for (uint8_t& s : b.dlfuSquares)
                    if (s == corner) s = rookSquare;
        } else if (AbsOf(RankOf(to) - RankOf(from)) > 1) {
            return MOVE_REFUSED;
        }
    }

    // A capture: counters and records, the white officer cache, the heuristic events.
    if (captured) {
        RecordCapture<false>(b, captured, enPassant ? epSquare : to);
        if (captured > 0x43) {
            if (!b.pieceCacheValid) {
                if (b.whiteQueens <= 1 && b.whiteRooks <= 2 && b.whiteBishops <= 2 && b.whiteKnights <= 2 &&
                    !AreTwoWhiteBishopsOnSameColour(b))
                    RefreshCachedWhitePieceSquares(b);
            } else {
                auto shift = [&](uint8_t* cache, uint8_t remaining) {
                    if (remaining && cache[0] == to) cache[0] = cache[1];
                };
                if (captured == WHITE_BISHOP) shift(b.whiteBishopSquares, b.whiteBishops);
                if (captured == WHITE_ROOK) shift(b.whiteRookSquares, b.whiteRooks);
                if (captured == WHITE_KNIGHT) shift(b.whiteKnightSquares, b.whiteKnights);
            }
            if (!kRegister && (captured & KIND_ROOK) && (move.kind & 0x20) && (b.Heur & SH_SAVEQUEENROOK) && ctx) {
                b.stateFlags |= ctx->m_SaveQueenRookState == 0 ? STATE_SAVE_ROOK_EVENT : STATE_SAVE_QUEEN_EVENT;
                RecomputeHeurParams(b);
            }
            if (!kRegister && !(b.selectionFlags & SELECTION_PAWN_ENDING_FREE_KING) && IsPawnEndingWithFreeBlackKing(b))
                b.selectionFlags |= SELECTION_PAWN_ENDING_FREE_KING;
        }
    }

    if (!king) {
        // A piece other than the king: the own king stays covered.
        if (!skipSafety && IsOwnKingExposed<false>(b, enPassant ? epSquare : from, enPassant ? from : NO_SQUARE))
            return MOVE_REFUSED;
    } else {
        // The king: its square, edge distance and safety, then the heuristic events.
        b.blackKingFile = int8_t(FileOf(to));
        b.blackKingRank = int8_t(RankOf(to));
        int d = std::min(EdgeDistance[FileOf(to)], EdgeDistance[RankOf(to)]);
        b.stateFlags = uint16_t((b.stateFlags & ~STATE_EDGE_DISTANCE_MASK) | (d << STATE_EDGE_DISTANCE_SHIFT));
        if (!skipSafety && IsSquareAttackedByWhite(b, int8_t(FileOf(to)), int8_t(RankOf(to)))) return MOVE_REFUSED;
        if (!kRegister && (b.Heur & SH_KEYWHITEFIGURE) && ctx && !ctx->m_bKeyFigureProbeActive) {
            ctx->m_bKeyFigureProbeActive = 1;
            int8_t key = ctx->m_SearchData.m_nKeyWhiteFigureSquare;
            bool onLine = false;
            if (key >= 0 && key < 64) {
                int df = FileOf(uint8_t(key)) - FileOf(to), dr = RankOf(uint8_t(key)) - RankOf(to);
                onLine = ctx->m_bKeyWhiteFigureOrthogonal ? (df == 0 || dr == 0) : AbsOf(df) == AbsOf(dr);
            }
            if (!onLine) {
                b.lastMove = move;
                b.whiteKingChecker = ComputeCheckerAfterMove<false>(b, from, to, NO_SQUARE, rookSquare);
                uint16_t saved = b.pliesLeft;
                DecrementPlies(b);
                uint8_t savedChecker = b.blackKingChecker;
                b.blackKingChecker = NO_SQUARE;
                TMove continuations[256];
                if (b.pliesLeft < 3 || CollectKeyFigureContinuations(b, continuations) == 0) {
                    b.Heur &= ~SH_KEYWHITEFIGURE;
                    RecomputeHeurParams(b);
                }
                b.pliesLeft = saved;
                b.blackKingChecker = savedChecker;
            }
            ctx->m_bKeyFigureProbeActive = 0;
        }
        if (!kRegister && (move.kind & 0x20)) {
            bool strict = ctx && ctx->m_SearchData.m_bDontLetKingMove;
            if (b.Heur & SH_KEEPKINGONTHEEDGE) {
                if ((d != 0 && !strict) || (strict && !IsCornerSquare(FileOf(to), RankOf(to)))) b.stateFlags |= STATE_EDGE_EVENT;
            }
            if ((b.Heur & SH_KEEPKINGWITHINEXTEDGE) && d > 1) b.stateFlags |= STATE_EDGE_EVENT;
            if (b.stateFlags & STATE_EDGE_EVENT) {
                RecomputeHeurParams(b);
                if (ctx) ctx->m_EdgeDeferMark = uint16_t(std::max(1, int(b.pliesLeft) - 2 * int(ctx->m_EdgeDeferMoves)));
            }
        }
        if constexpr (kSearch) {
            // King and pawn (and bishop) against the bare king: the draw recognisers cut only
            // under special heuristics.
            if ((b.selectionFlags & SELECTION_BLACK_BARE_KING) && b.whitePawns == 1 &&
                (b.whiteKnights | b.whiteRooks | b.whiteQueens) == 0 && b.Heur != 0) {
                if (b.whiteBishops == 0 && IsKPvKDrawn(b)) return MOVE_PRUNED;
                if (b.whiteBishops == 1 && IsKBPvKDrawn(b)) return MOVE_PRUNED;
            }
        }
    }

    // The move, the white king's checker and the plies.
    b.lastMove = move;
    b.whiteKingChecker = ComputeCheckerAfterMove<false>(b, from, to, epSquare, rookSquare);
    DecrementPlies(b);
    if constexpr (kRegister) {
        b.blackKingChecker = NO_SQUARE;
        return ApplyBlackRegisterEndgameTail(b, captured != 0);
    }
    UpdateDLFUOnBlackMove(b, from, to);
    b.blackKingChecker = NO_SQUARE;

    if constexpr (!kVariant) {
        // Whether the material and precalculated-data probes are due.
        bool probe = captured || (b.stateFlags & (STATE_MATERIAL_PROBED | STATE_WRONG_ROOK_PAWN));
        if (!probe && b.parent) {
            uint8_t k = b.parent->lastMove.kind & MOVE_KIND_MASK;
            if (k && !(k & KIND_ROOK)) probe = true;
        }
        if (!probe) {
            if (promotion) ProbeGlobalRegisterMembership(b, false);
        } else {
            // Material probes, the wrong-rook-pawn bit, the membership probe.
            if constexpr (kSearch) {
                if (ProbeMaterialAfterBlackMove<true>(b, captured != 0)) return MOVE_PRUNED;
            }
            if (UpdateWrongRookPawnAfterBlackMove<kSearch>(b)) return MOVE_PRUNED;
            ProbeGlobalRegisterMembership(b, captured != 0);
        }
    }

    // Single-queen mate.
    if (b.pliesLeft >= 10 && b.pass == 1 && b.whiteQueens == 1 && b.whiteRooks == 0 && b.whitePawns == 0 && ctx &&
        ctx->m_SearchData.m_nQuickerMateNesting == 0 && ctx->m_SearchData.m_nIncreasingDepthNesting == 0) {
        bool whiteTook = false;
        if (b.parent) {
            const TMove& w = b.parent->lastMove;
            whiteTook = (w.kind & MOVE_KIND_MASK) ||
                        (b.parent->parent && w.from != w.to && b.parent->parent->squares[w.to]);
        }
        if (captured || whiteTook) {
            if (b.Heur & SH_SINGLEQUEENMATE) {
                ProbeGlobalRegisterMembership(b, captured != 0);
            } else if (!(b.Heur & SH_FINDFORCEDMATE)) {
                uint8_t liftedSquare = NO_SQUARE, lifted = 0;
                bool eligible = b.whiteBishops + b.whiteKnights == 0;
                if (!eligible) {
                    lifted = TryRemoveLoneWhiteMinorPiece(b, &liftedSquare);
                    eligible = lifted != 0;
                }
                if (eligible && DetectSingleQueenMate(b)) {
                    if (!lifted) {
                        FillSingleQueenMateSquares(b, ctx->m_SqmFixedSquares, ctx->m_SqmPawnSquares);
                        ProbeGlobalRegisterMembership(b, captured != 0);
                        RecomputeHeurParams(b);
                    } else {
                        b.Heur &= ~SH_SINGLEQUEENMATE;
                        b.stateFlags |= STATE_SINGLE_QUEEN_EXTRA_MINOR;
                        uint8_t queen = NO_SQUARE;
                        for (int sq = 0; sq < 64; ++sq)
                            if (b.squares[sq] == WHITE_QUEEN) queen = uint8_t(sq);
                        if (!(queen != NO_SQUARE && IsTakeableByBlackPawn(b, queen) &&
                              IsTakeableByBlackPawn(b, liftedSquare)))
                            b.Heur |= SH_DONTLOSEANYFIGURES;
                        RecomputeHeurParams(b);
                    }
                }
                if (lifted) PutPieceOnSquare(b, liftedSquare, lifted);
            }
        }
    }

    // The ply's repetition mark.
    if constexpr (kSearch) ClearPlyMark(b);
    return MOVE_MADE;
}

template uint8_t MakeWhiteMoveWithPolicy<EMovePolicy::Search>(TChessboard&, TMove&);
template uint8_t MakeWhiteMoveWithPolicy<EMovePolicy::Play>(TChessboard&, TMove&);
template uint8_t MakeWhiteMoveWithPolicy<EMovePolicy::MateTest>(TChessboard&, TMove&);
template uint8_t MakeWhiteMoveWithPolicy<EMovePolicy::LeanPlay>(TChessboard&, TMove&);
template uint8_t MakeBlackMoveWithPolicy<EMovePolicy::Search>(TChessboard&, TMove&, bool);
template uint8_t MakeBlackMoveWithPolicy<EMovePolicy::Play>(TChessboard&, TMove&, bool);
template uint8_t MakeBlackMoveWithPolicy<EMovePolicy::VariantPlay>(TChessboard&, TMove&, bool);
template uint8_t MakeWhiteMoveWithPolicy<EMovePolicy::GlobalRegister>(TChessboard&, TMove&);
template uint8_t MakeBlackMoveWithPolicy<EMovePolicy::GlobalRegister>(TChessboard&, TMove&, bool);

uint8_t MakeWhiteMove(TChessboard& p, TMove& m) { return MakeWhiteMoveWithPolicy<EMovePolicy::Search>(p, m); }
uint8_t MakeBlackMove(TChessboard& p, TMove& m, bool k) { return MakeBlackMoveWithPolicy<EMovePolicy::Search>(p, m, k); }
uint8_t PlayWhiteMove(TChessboard& p, TMove& m) { return MakeWhiteMoveWithPolicy<EMovePolicy::Play>(p, m); }
uint8_t PlayBlackMove(TChessboard& p, TMove& m, bool k) { return MakeBlackMoveWithPolicy<EMovePolicy::Play>(p, m, k); }
uint8_t PlayVariantBlackMove(TChessboard& p, TMove& m, bool k) {
    return MakeBlackMoveWithPolicy<EMovePolicy::VariantPlay>(p, m, k);
}
uint8_t MakeWhiteMoveForMateTest(TChessboard& p, TMove& m) { return MakeWhiteMoveWithPolicy<EMovePolicy::MateTest>(p, m); }
uint8_t PlayWhiteMoveLean(TChessboard& p, TMove& m) { return MakeWhiteMoveWithPolicy<EMovePolicy::LeanPlay>(p, m); }

void ClearPlyMark(TChessboard& b) {
    if (b.context && b.pliesLeft < TSearchData::PLY_SLOTS) b.context->m_SearchData.m_aRepetitionMark[b.pliesLeft] = 0;
}

TChessboard* GetNextPlySlot(TChessboard& p) {
    if (!p.context || p.pliesLeft >= TSearchData::PLY_SLOTS) return nullptr;
    return p.context->GetChildSlot(p.pliesLeft);
}

TChessboard* CopyToNextPlySlot(TChessboard& p) {
    TChessboard* slot = GetNextPlySlot(p);
    if (!slot || slot == &p) return nullptr;
    *slot = p;
    slot->parent = &p;
    return slot;
}

bool TChessboard::IsLegalMove(TMove move) {
    if (move.from >= 64 || move.to >= 64) return false;
    uint8_t piece = squares[move.from];
    if (piece == 0) return false;
    bool white = IsWhiteToMove();
    if (!(piece & (white ? COLOR_WHITE : COLOR_BLACK))) return false;
    TMove moves[32];
    uint8_t n = white ? GenerateWhitePieceMoves(*this, move.from, moves) : GenerateBlackPieceMoves(*this, move.from, moves);
    bool found = false;
    for (uint8_t i = 0; i < n && !found; ++i) found = moves[i] == move;
    if (!found) return false;
    TChessboard* copy = CopyToNextPlySlot(*this);
    TChessboard local;
    if (!copy) {
        local = *this;
        local.parent = this;
        copy = &local;
    }
    TMove m = move;
    return white ? PlayWhiteMove(*copy, m) != MOVE_REFUSED : PlayBlackMove(*copy, m, false) != MOVE_REFUSED;
}
