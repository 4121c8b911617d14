#include "heuristics/heur_params.h"

#include "core/chessboard.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "search/root_lookups.h"

namespace {

// Shifts by a count taken modulo 32, as the word's layout defines them.
inline uint32_t Shl(uint32_t v, uint32_t count) { return v << (count & 31); }
inline uint32_t Flag(uint8_t byte) { return byte ? 1u : 0u; }

bool IsCountedBlackPiece(uint8_t code, bool bPawnsCount) {
    if (!(code & COLOR_BLACK)) return false;
    return bPawnsCount || !IsBlackPawnCode(code);
}

uint32_t PackDontLetFigureUnblock(const TChessboard& p, const TSearchData& s) {
    const TChessboard* pRoot = s.m_pRootPos;
    if ((p.problem && p.problem->IsGameLineStart()) || !pRoot) pRoot = &GetRootPosition(p);
    const TChessboard& r = *pRoot;
    const bool bPawns = s.m_bDLFUPawnListed != 0;
    const bool bHomeList = s.m_bDLFUUseHomeSquares != 0;

    uint8_t k = uint8_t(r.blackKnights + r.blackBishops + r.blackRooks + r.blackQueens + 1 + (bPawns ? r.blackPawns : 0));
    uint32_t d = Shl(bHomeList ? 1u : 0u, k);
    uint32_t o = 0;
    uint64_t f = 0;
    const int n = s.m_nDLFUCount < 8 ? s.m_nDLFUCount : 8;
    for (int i = 0; i < n; ++i) {
        uint8_t q = bHomeList ? s.m_aDLFUHomeSquares[i] : s.m_aDLFURootSquares[i];
        uint32_t before = 0;
        for (int sq = 0; sq < 64; ++sq) {
            if (!IsCountedBlackPiece(r.squares[sq], bPawns)) continue;
            if (sq == q) break;
            ++before;
        }
        d |= Shl(1u, before);
        if (!bHomeList && s.m_aDLFUHomeSquares[i] != s.m_aDLFURootSquares[i]) {
            o += 6;
            f = f * 64 + uint64_t(int64_t(int8_t(s.m_aDLFUHomeSquares[i])));
        }
    }
    if (s.m_bDLFUEff) d += 1;
    if (!bHomeList) d = o == 0 ? d * 2 + 1 : Shl(d, o + 1) + uint32_t(f);
    return d;
}

}  // namespace

uint32_t ComputeHeurParams(const TChessboard& p) {
    const uint32_t h = p.Heur;
    if (h == 0) return 0;
    static const TSearchData kDefaults;
    const TSearchData& s = p.context ? p.context->m_SearchData : kDefaults;

    uint32_t d = (h & SH_DONTLETFIGUREUNBLOCK) ? PackDontLetFigureUnblock(p, s) : 0;
    uint32_t v = d * 2 + Flag(s.m_bHeurParamsPacked);
    if (h & SH_KEYWHITEFIGURE) v = v * 64 + uint32_t(int32_t(s.m_nKeyWhiteFigureSquare));

    const uint32_t bit8 = (p.stateFlags & STATE_EDGE_EVENT) ? 1 : 0;
    if (h & SH_KEEPKINGONTHEEDGE) {
        uint32_t a = (s.m_bDontLetKingMove && !(p.stateFlags & STATE_CANDIDATE_MARK)) ? 1 : 0;
        v = v * 16 + 8 * a + 4 * Flag(s.m_bDontLetKingMoveAllowExc) + 2 * bit8 + Flag(s.m_bEdgeInclInnerCorners);
    }
    if (h & SH_ONECOLORPLAYPOSSIBLE) v = v * 4 + (p.playFlags & PLAY_ONE_COLOR_MASK);
    if (h & SH_ZUGZWANGTRIANGLES)
        v = (v * 64 + uint32_t(int32_t(s.m_aZugzwangTriangleParams[0]))) * 64 +
            uint32_t(int32_t(s.m_aZugzwangTriangleParams[1]));
    if (h & SH_KEEPKINGWITHINEXTEDGE)
        v = v * 16 + 8 * Flag(s.m_nRelaxEdgeFiguresCaptured) + 4 * Flag(s.m_bEdgeInclInnerCorners) +
            2 * Flag(s.m_bExtEdgeStrict) + bit8;
    if (h & SH_SAVEQUEENROOK)
        v = v * 4 + 2 * Flag(s.m_bSaveQueenRookLenient) + ((p.stateFlags & STATE_SAVE_QUEEN_EVENT) ? 1 : 0);
    if (h & SH_DONTLOSEANYFIGURES) v = v * 4 + s.m_chLoseFiguresPawnMode;
    if (h & SH_ASSERTBLACKKINGSURROUNDED) v = v * 2 + Flag(s.m_bAssertBKSStrict);
    if (h & SH_CAPTUREKNIGHT) v = v * 2 + Flag(s.m_bCaptureKnightTracked);
    if (h & SH_SKIPWORSTWHITEMOVES) v = v * 2 + 1;
    if (h & SH_KEEPKINGNEARCORNER) {
        int c = s.m_chNearCornerLimit;
        int8_t t = int8_t(c >= 0 ? c + 1 : c + 2);
        v = v * 8 + uint32_t(int32_t(t));
    }
    if (h & SH_FINDFORCEDMATE) {
        uint32_t e = (v * 8 + s.m_chFFMKind) * 8;
        v = s.m_bFFMCustom ? e * 2 - 18 : (e + uint32_t(int32_t(s.m_chVerifyHeuristics))) * 2 - 28;
        v += s.m_bFFMPreliminary;
    }
    if (h & SH_SINGLEQUEENMATE) v = v * 4 + s.m_chSingleQueenMateVariant;
    return v;
}
