#include "search/precalc/register_move_makers.h"

#include "core/attacks.h"
#include "core/board_scans.h"
#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "platform/clipboard.h"
#include "platform/gui_log.h"
#include "platform/ui_host.h"
#include "registers/global/global_register.h"
#include "registers/global/global_register_cache.h"
#include "search/material_verdicts.h"
#include "search/position_predicates.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::uint8_t kMaterialNoMate = 0;
constexpr std::uint8_t kMaterialUndecided = 255;

// The move just made mates: check, no flight, and the checker cannot be taken (a checker
// next to the king is covered; no free black man reaches it). White has knights only here,
// so no check can be blocked.
bool HasJustMated(TChessboard& b)
{
    if (b.blackKingChecker == NO_SQUARE || BlackKingHasFlightSquare(b, b.blackKingFile, b.blackKingRank)) {
        return false;
    }
    return b.blackKingChecker == MANY_CHECKERS || !CanBlackTakeChecker(b, b.blackKingChecker);
}

// White's previous move (the one before Black's reply on b) captured.
bool DidWhitesPreviousMoveCapture(const TChessboard& b)
{
    const TChessboard* pWhite = b.parent;
    if (pWhite == nullptr || pWhite->parent == nullptr) {
        return false;
    }
    const TMove& m = pWhite->lastMove;
    return m.from != m.to && (pWhite->parent->squares[m.to] != 0 || m.score == 1);
}

}  // namespace

bool PassesWhiteRegisterEndgameTail(TChessboard& b, bool bCaptured)
{
    if (!bCaptured || b.pliesLeft < 2 || b.whitePawns != 0 || b.blackPawns != 0) {
        return true;
    }
    if ((b.whiteQueens | b.whiteRooks | b.whiteBishops) != 0 || b.whiteKnights > 2) {
        return true;
    }
    const int nOfficers = b.blackQueens + b.blackRooks + b.blackBishops + b.blackKnights;
    const bool bBlackMinor = b.blackBishops + b.blackKnights != 0;
    if (nOfficers >= 2 && bBlackMinor) {
        return true;
    }
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    if (nOfficers == 0) {
        // A bare king: a king with one knight never mates, two knights only at once.
        return b.whiteKnights == 2 && IsEdgeSquare(kf, kr) && HasJustMated(b);
    }
    // Knights against black queens and rooks can still mate in some lines: an estimate.
    if (b.Heur == 0) {
        return true;
    }
    if (nOfficers == b.blackQueens) {
        return IsCornerSquare(kf, kr) ? b.blackKingChecker != NO_SQUARE : HasJustMated(b);
    }
    return bBlackMinor || (IsCornerSquare(kf, kr) && !BlackKingHasFlightSquare(b, b.blackKingFile, b.blackKingRank)) ||
           HasJustMated(b);
}

std::uint8_t ApplyBlackRegisterEndgameTail(TChessboard& b, bool bCaptured)
{
    if ((b.stateFlags & (STATE_MATERIAL_PROBED | STATE_WRONG_ROOK_PAWN)) == 0 && !bCaptured) {
        const std::uint8_t nPromoted = b.parent != nullptr ? b.parent->lastMove.kind & MOVE_KIND_MASK : 0;
        if (nPromoted != KIND_BISHOP && nPromoted != KIND_KNIGHT) {
            return MOVE_MADE;
        }
    }
    if (b.whiteQueens || b.whiteRooks) {
        return MOVE_MADE;
    }
    const int nMinors = b.whiteBishops + b.whiteKnights;
    if (nMinors > 2) {
        return MOVE_MADE;
    }
    const bool bEstimates = b.Heur != 0;
    const int kf = b.blackKingFile, kr = b.blackKingRank;
    const bool bEdge = IsEdgeSquare(kf, kr);
    if (b.whiteKnights != 2) {
        if (nMinors == 0) {
            return b.whitePawns ? MOVE_MADE : MOVE_PRUNED;  // a bare white king mates nobody
        }
        if (nMinors == 2 || b.whitePawns) {
            return MOVE_MADE;
        }
        b.stateFlags |= STATE_MATERIAL_PROBED;
        if (!bEstimates) {
            return MOVE_MADE;
        }
        const int nAround = CountBlackMenAroundBlackKing(b);
        if (b.whiteBishops == 1) {
            // A lone bishop mates only a king hemmed in by its own men.
            if (nAround == 0) {
                return MOVE_PRUNED;
            }
            const std::uint8_t k = b.GetBlackKingSquare();
            if (IsCornerSquare(kf, kr) || nAround >= 2 || k == MakeSquare(1, 7) || k == MakeSquare(6, 7)) {
                return MOVE_MADE;
            }
            return MOVE_PRUNED;
        }
        // A lone knight.
        const int nBlackMen = b.blackPawns + b.blackKnights + b.blackBishops + b.blackRooks + b.blackQueens;
        if (nBlackMen <= 1 && !((kf == 0 || kf == 7) && HasBlackPawnOnFile(b, kf))) {
            return MOVE_PRUNED;
        }
        if (b.blackPawns) {
            return MOVE_MADE;
        }
        const int nScore = nAround + (bEdge ? 3 : 0) + (IsCornerSquare(kf, kr) ? 2 : 0);
        const int nNeeded = KingDistance(b.GetWhiteKingSquare(), b.GetBlackKingSquare()) > 2 ? 5 : 4;
        return nScore >= nNeeded ? MOVE_MADE : MOVE_PRUNED;
    }

    // Two knights and no bishop.
    if (b.whitePawns) {
        return MOVE_MADE;
    }
    const auto Accept = [&b]() {
        b.stateFlags |= STATE_MATERIAL_PROBED;
        return MOVE_MADE;
    };
    if (b.blackPawns) {
        return Accept();
    }
    const int nOfficers = b.blackQueens + b.blackRooks + b.blackBishops + b.blackKnights;
    if (nOfficers == 0) {
        // Two knights force no mate against a bare king; they mate only at once, on the edge.
        if (!bEdge) {
            return MOVE_PRUNED;
        }
        if (!bCaptured && !DidWhitesPreviousMoveCapture(b)) {
            // Without heuristics a mate at once still counts (Black may have walked into it).
            if (bEstimates || !WhiteHasMateInOne(b)) {
                return MOVE_PRUNED;
            }
        }
        return Accept();
    }
    if (b.blackBishops + b.blackKnights != 0) {
        return Accept();
    }
    // Black queens and rooks only: estimates.
    if (!bEstimates) {
        return Accept();
    }
    if (!bEdge) {
        return MOVE_PRUNED;
    }
    const bool bMates = b.blackRooks != 0 ? ProbeMateInTwo(b) : WhiteHasMateInOne(b);
    return bMates ? Accept() : MOVE_PRUNED;
}

std::uint8_t MakeWhiteMoveForGlobalRegister(TChessboard& position, TMove& move)
{
    return MakeWhiteMoveWithPolicy<EMovePolicy::GlobalRegister>(position, move);
}

std::uint8_t MakeBlackMoveForGlobalRegister(TChessboard& position, TMove& move)
{
    return MakeBlackMoveWithPolicy<EMovePolicy::GlobalRegister>(position, move, false);
}

// ---------------------------------------------------------------------------------------
// Successor evaluation

namespace {

// One use of a register of the cache, released when it goes; or a borrowed register.
class CRegisterUse {
public:
    CRegisterUse(TGlobalRegister* pBorrowed, const TChessboard* pOwnType)
        : m_pRegister(pOwnType ? GetGlobalRegisterForPlainType(nullptr, *pOwnType) : pBorrowed),
          m_bOwned(pOwnType != nullptr)
    {
    }
    ~CRegisterUse()
    {
        if (m_bOwned && m_pRegister != nullptr) {
            MarkGlobalRegisterUsed(nullptr, m_pRegister, false);
        }
    }
    CRegisterUse(const CRegisterUse&) = delete;
    CRegisterUse& operator=(const CRegisterUse&) = delete;
    TGlobalRegister* Get() const { return m_pRegister; }

private:
    TGlobalRegister* m_pRegister;
    bool m_bOwned;
};

// The move changed the material (a capture, a promotion or an en passant capture), so the
// new position belongs to another type.
bool ChangesType(const TChessboard& before, const TMove& made)
{
    return (made.from != made.to && before.squares[made.to] != 0) || (made.kind & MOVE_KIND_MASK) != 0 ||
           made.score == 1;
}

[[noreturn]] void ReportMissingRegister(const TChessboard& position)
{
    const std::string sFEN = position.GetFEN(true);
    platform::CopyTextToClipboard(sFEN);
    const std::string sText = "Register not found or loaded for position " + sFEN + " !";
    if (MayAskUserAboutPrecalcData()) {
        platform::GetUiHost().ShowMessage(std::wstring(sText.begin(), sText.end()), L"Info",
                                          platform::UiIcon::Information);
    } else {
        WriteGuiLog("%s", sText.c_str());
    }
    throw ChessException(sText);
}

constexpr std::uint16_t kWorthless = 0;

// The moves of one side in generation order: every man's moves in square order a1..h8, or
// the check evasions when its king is in check.
template <bool White>
std::uint32_t GenerateMovesOfSide(const TChessboard& b, TMove* moves)
{
    if ((White ? b.whiteKingChecker : b.blackKingChecker) != NO_SQUARE) {
        return White ? GenerateWhiteCheckEvasions(b, moves) : GenerateBlackCheckEvasions(b, moves);
    }
    std::uint32_t n = 0;
    for (std::uint8_t s = 0; s < 64; ++s) {
        if ((b.squares[s] & (White ? COLOR_WHITE : COLOR_BLACK)) != 0) {
            n += White ? GenerateWhitePieceMoves(b, s, moves + n) : GenerateBlackPieceMoves(b, s, moves + n);
        }
    }
    return n;
}

// White's move on `child` (already made): the largest value over Black's replies, 1 for a
// mate, kWorthless when a reply escapes, kNoPrecalcData when a reply's value is unknown.
std::uint16_t EvaluateWhiteMove(TChessboard& child, TGlobalRegister* pRegister)
{
    TMove replies[256];
    std::uint32_t nReplies = GenerateMovesOfSide<false>(child, replies);
    if (child.blackKingChecker == NO_SQUARE) {
        if ((child.playFlags & 3) != 0) {
            const std::uint8_t k = child.GetBlackKingSquare();
            replies[nReplies++] = TMove{k, k, 0, 0};
        }
    }
    std::uint16_t nValue = 0;
    bool bLegal = false, bUnknown = false;
    for (std::uint32_t i = 0; i < nReplies; ++i) {
        const TMove& r = replies[i];
        if (child.squares[r.from] == BLACK_KING && AbsOf(FileOf(r.to) - FileOf(r.from)) == 2) {
            continue;  // castling: the tables know no castling rights
        }
        TChessboard* pReply = CopyToNextPlySlot(child);
        if (pReply == nullptr) {
            throw ChessException("No ply slot for the successor evaluation");
        }
        TMove made = r;
        const std::uint8_t nResult = MakeBlackMoveForGlobalRegister(*pReply, made);
        if (nResult == MOVE_REFUSED) {
            continue;
        }
        bLegal = true;
        if (nResult == MOVE_PRUNED) {
            return kWorthless;
        }
        CRegisterUse use(pRegister, ChangesType(child, made) ? pReply : nullptr);
        if (use.Get() != nullptr) {
            std::uint16_t t = use.Get()->IsMateByIndex(*pReply);
            if (t == kNoPrecalcData) {
                bUnknown = true;  // unless another reply escapes
                continue;
            }
            // A double step beside a white pawn: the stored value cannot know the en passant
            // capture it allows.
            const int f = FileOf(made.to);
            const bool bDoubleStep = IsBlackPawnCode(pReply->squares[made.to]) && made.from == made.to + 16;
            if (bDoubleStep && ((f > 0 && pReply->squares[made.to - 1] == WHITE_PAWN) ||
                                (f < 7 && pReply->squares[made.to + 1] == WHITE_PAWN))) {
                const std::uint16_t e = DeriveEnPassantMateByGlobalRegister(*pReply, use.Get());
                if (e != 0 && e != kNoPrecalcData && (t == 0 || e < t)) {
                    t = e;
                }
            }
            if (t == 0) {
                return kWorthless;
            }
            nValue = std::max<std::uint16_t>(nValue, static_cast<std::uint16_t>(t + 2));
        } else {
            const std::uint8_t v = GetMaterialMateVerdict(*pReply);
            if (v == kMaterialNoMate) {
                return kWorthless;
            }
            if (v == kMaterialUndecided) {
                ReportMissingRegister(*pReply);
            }
            nValue = std::max<std::uint16_t>(nValue, WhiteHasMateInOne(*pReply) ? 3 : 5);
        }
    }
    if (!bLegal) {
        return child.blackKingChecker != NO_SQUARE ? 1 : kWorthless;  // mate or stalemate
    }
    return bUnknown ? kNoPrecalcData : nValue;
}

std::uint16_t DeriveMate(TChessboard& position, TGlobalRegister* pRegister, bool bEnPassantOnly)
{
    TMove moves[256];
    const std::uint32_t nMoves = GenerateMovesOfSide<true>(position, moves);
    std::uint16_t nBest = 0;
    bool bUnknown = false;
    for (std::uint32_t i = 0; i < nMoves; ++i) {
        const TMove& m = moves[i];
        if (bEnPassantOnly && !(position.squares[m.from] == WHITE_PAWN && FileOf(m.from) != FileOf(m.to) &&
                                position.squares[m.to] == 0)) {
            continue;
        }
        TChessboard* pChild = CopyToNextPlySlot(position);
        if (pChild == nullptr) {
            throw ChessException("No ply slot for the successor evaluation");
        }
        TMove made = m;
        if (MakeWhiteMoveForGlobalRegister(*pChild, made) == MOVE_REFUSED) {
            continue;
        }
        CRegisterUse use(pRegister, ChangesType(position, made) ? pChild : nullptr);
        const std::uint16_t nValue = EvaluateWhiteMove(*pChild, use.Get());
        if (nValue == kNoPrecalcData) {
            bUnknown = true;
        } else if (nValue != kWorthless && (nBest == 0 || nValue < nBest)) {
            nBest = nValue;
        }
    }
    // A move of unknown value might be shorter than the best known one (only a mate at
    // once is beyond doubt).
    if (bUnknown && nBest != 1) {
        return kNoPrecalcData;
    }
    return nBest;
}

}  // namespace

std::uint16_t DeriveMateByGlobalRegister(TChessboard& position, TGlobalRegister* pRegister)
{
    return DeriveMate(position, pRegister, false);
}

std::uint16_t DeriveEnPassantMateByGlobalRegister(TChessboard& position, TGlobalRegister* pRegister)
{
    return DeriveMate(position, pRegister, true);
}
