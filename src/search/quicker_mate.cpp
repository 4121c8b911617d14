#include "search/quicker_mate.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "core/chessboard.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "search/mate_search.h"

namespace {

uint8_t CountWhiteOfficers(const TChessboard& b) {
    return uint8_t(b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights);
}
uint8_t CountBlackOfficers(const TChessboard& b) {
    return uint8_t(b.blackQueens + b.blackRooks + b.blackBishops + b.blackKnights);
}

// The probe's frame: the node counter and the outer bookkeeping, put back on every exit.
class CProbeFrame {
public:
    CProbeFrame(TChessboard& b, TSearchData& d) : m_b(b), m_d(d) {
        ++d.m_nQuickerMateNesting;
        m_nNodes = b.problem ? b.problem->m_nNodes.load(std::memory_order_relaxed) : 0;
        m_nSaved = d.m_nQuickerMateMovesSaved;
        m_nAdditional = d.m_nAdditionalMoves;
        m_nPlies = b.pliesLeft;
        if (d.m_nQuickerMateNesting == 1) {
            d.m_nQuickerMateMovesSaved = 0;
            d.m_nAdditionalMoves = 0;
            d.m_nQuickerMateStartPlies = b.pliesLeft;
            d.m_pQuickerMateStart = &b;
        }
    }
    ~CProbeFrame() {
        if (m_b.problem) m_b.problem->m_nNodes.exchange(m_nNodes);
        m_b.pliesLeft = m_nPlies;
        if (m_d.m_nQuickerMateNesting == 1) {
            m_d.m_nQuickerMateMovesSaved = 0;
            m_d.m_nAdditionalMoves = 0;
        } else {
            m_d.m_nQuickerMateMovesSaved = m_nSaved;
            m_d.m_nAdditionalMoves = m_nAdditional;
        }
        --m_d.m_nQuickerMateNesting;
    }
    CProbeFrame(const CProbeFrame&) = delete;
    CProbeFrame& operator=(const CProbeFrame&) = delete;

private:
    TChessboard& m_b;
    TSearchData& m_d;
    uint64_t m_nNodes;
    int16_t m_nSaved, m_nAdditional;
    uint16_t m_nPlies;
};

// The iterative search with the limits 1, 3 ... n on the node (plies P): the additional
// moves of each limit are kept in the context for the nodes below.
bool SearchWithOddLimits(TChessboard& b, TSearchData& d, uint16_t n) {
    const uint16_t p = b.pliesLeft;
    for (uint16_t i = 1; i <= n; i = uint16_t(i + 2)) {
        const TChessboard saved = b;
        const int16_t v = int16_t((p - i) / 2);
        if (d.m_nQuickerMateNesting == 1) {
            d.m_nQuickerMateMovesSaved = v;
            if (i + 6 == n) {
                const bool lone = !d.m_bAdditionalMovesLoneOfficer ||
                                  (CountWhiteOfficers(b) == 1 && CountBlackOfficers(b) == 0);
                if (lone && p - i > 14 && !(b.selectionFlags & 0x800)) {
                    d.m_bAdditionalMovesUsed = 0;
                    d.m_nAdditionalMoves = v;
                }
            } else if (i + 6 > n && d.m_nAdditionalMoves > 0) {
                d.m_nAdditionalMoves = v;
            }
        } else {
            d.m_nQuickerMateMovesSaved = int16_t(d.m_nQuickerMateMovesSaved + v);
            if (d.m_nAdditionalMoves != 0) d.m_nAdditionalMoves = int16_t(d.m_nAdditionalMoves + v);
        }
        if (i < TSearchData::PLY_SLOTS && p < TSearchData::PLY_SLOTS) d.m_aRepetitionMark[i] = d.m_aRepetitionMark[p];
        b.pliesLeft = i;
        const TSearchResult r = FindMate<0, false, true>(b, 1);
        b = saved;
        if (d.m_nQuickerMateNesting > 1 && d.m_nAdditionalMoves != 0)
            d.m_nAdditionalMoves = int16_t(d.m_nAdditionalMoves - v);
        if (r > 0) return true;
    }
    return false;
}

}  // namespace

template <int Depth>
bool LookForQuickerMate(TChessboard& b) {
    if (!b.context || b.pliesLeft == 0) return false;
    TSearchData& d = b.context->m_SearchData;
    CProbeFrame frame(b, d);
    const uint16_t n = uint16_t(std::min<int>(b.pliesLeft, Depth));
    // The zugzwang-triangle attempt of the probe belongs to the triangle heuristic, which is
    // not selected in a run without heuristics.
    return SearchWithOddLimits(b, d, n);
}

template bool LookForQuickerMate<1>(TChessboard&);
template bool LookForQuickerMate<3>(TChessboard&);
template bool LookForQuickerMate<5>(TChessboard&);
template bool LookForQuickerMate<7>(TChessboard&);
template bool LookForQuickerMate<9>(TChessboard&);
template bool LookForQuickerMate<11>(TChessboard&);
template bool LookForQuickerMate<13>(TChessboard&);
template bool LookForQuickerMate<15>(TChessboard&);
template bool LookForQuickerMate<17>(TChessboard&);

bool LookForQuickerMateToDepth(TChessboard& b, int depth) {
    switch (depth) {
        case 1: case 2: return LookForQuickerMate<1>(b);
        case 3: case 4: return LookForQuickerMate<3>(b);
        case 5: case 6: return LookForQuickerMate<5>(b);
        case 7: case 8: return LookForQuickerMate<7>(b);
        case 9: case 10: return LookForQuickerMate<9>(b);
        case 11: case 12: return LookForQuickerMate<11>(b);
        case 13: case 14: return LookForQuickerMate<13>(b);
        case 15: case 16: return LookForQuickerMate<15>(b);
        case 17: case 18: return LookForQuickerMate<17>(b);
        default: return false;
    }
}

bool FindQuickerMate(TChessboard& b) {
    if (!b.context) return false;
    TSearchData& d = b.context->m_SearchData;
    if (d.m_bQuickerMateCheckDisabled) return false;
    CProbeFrame frame(b, d);
    const uint16_t p = b.pliesLeft;
    const uint16_t r = b.rootPlies;
    int limit;
    const int16_t setting = b.problem ? b.problem->m_shShortMateDepth : -1;
    if (setting >= 0) {
        limit = setting;
    } else {
        // The plies less one, 13 at most; in the outermost probe the sweeping rook with the
        // black king off its first rank may use them all.
        if ((b.Heur & SH_SWEEPINGWHITEROOK) && b.blackKingRank > 0 && d.m_nQuickerMateNesting <= 1)
            limit = std::min<int>(p, 13);
        else
            limit = std::min<int>(p - 1, 13);
        // Beyond 11 plies only where the heuristics or the material call for long probes.
        const uint8_t officers = CountWhiteOfficers(b);
        const int kingDistance =
            std::max(std::abs(b.whiteKingFile - b.blackKingFile), std::abs(b.whiteKingRank - b.blackKingRank));
        const bool keepLong =
            !(b.selectionFlags & 0x20) && b.Heur != 0 && (b.whiteQueens <= 1 || officers < 3) &&
            ((b.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK |
                        SH_ASSERTBLACKKINGSURROUNDED)) ||
             p + 4 >= r || (b.whiteQueens && officers != 1) || (officers == 1 && b.whiteQueens == 1 && kingDistance <= 3));
        if (!keepLong && limit > 11) limit = 11;
        // A position the move filter marked: at most 11.
        if (b.stateFlags & STATE_MOVE_FILTER_MARK) limit = std::min(limit, 11);
        // A marked white line (without the zugzwang heuristic): the context's cap.
        if ((b.stateFlags & STATE_WHITE_MARKED_LINE) && !(b.Heur & SH_ZUGZWANG))
            limit = std::min<int>(limit, d.m_nQuickerMatePlyCap);
        // Three white queens and fewer than 16 pieces on the board: at most 9 (the board is
        // counted only when the queens are there).
        if (b.whiteQueens >= 3) {
            int pieces = 0;
            for (uint8_t sq : b.squares) pieces += sq != 0;
            if (pieces < 16) limit = std::min(limit, 9);
        }
        // Long probes near the leaves with a queen and none of the net-keeping heuristics:
        // two plies less.
        if (!(b.Heur & (SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_DONTLETFIGUREUNBLOCK | SH_FINDFORCEDMATE |
                        SH_ASSERTBLACKKINGSURROUNDED | SH_SEASNAKE)) &&
            limit >= 13 && p - limit <= 4 && b.whiteQueens)
            limit -= 2;
    }
    const uint16_t n = uint16_t(std::max(0, std::min<int>(p, limit)));
    return SearchWithOddLimits(b, d, n);
}
