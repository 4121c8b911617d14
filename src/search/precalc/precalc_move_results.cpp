// Move results from precalculated data: each legal move is played, the positions after it
// are looked up one or two plies deep, and the move is filed under its outcome.
#include "search/precalc/precalc_move_results.h"

#include "core/board_scans.h"
#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/move_text.h"
#include "core/movegen.h"
#include "parallel/search_context.h"
#include "registers/global/global_register.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/global_register_lookup.h"
#include "search/precalc/precalc_tools.h"
#include "search/castling_rights.h"
#include "search/material_verdicts.h"
#include "core/mirror_board.h"
#include "search/short_solvers.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::uint16_t kMarkMinorEnding = STATE_MATERIAL_PROBED;  // bit 0x400 of the state word

std::uint8_t GenerateSideMoves(const TChessboard& b, bool bWhite, TMove* moves)
{
    if (bWhite && b.whiteKingChecker != NO_SQUARE) {
        return GenerateWhiteCheckEvasions(b, moves);
    }
    if (!bWhite && b.blackKingChecker != NO_SQUARE) {
        return GenerateBlackCheckEvasions(b, moves);
    }
    unsigned n = 0;
    const std::uint8_t nColour = bWhite ? COLOR_WHITE : COLOR_BLACK;
    for (std::uint8_t sq = 0; sq < 64 && n < 220; ++sq) {
        if ((b.squares[sq] & nColour) != 0) {
            n += bWhite ? GenerateWhitePieceMoves(b, sq, moves + n) : GenerateBlackPieceMoves(b, sq, moves + n);
        }
    }
    if (!bWhite && (b.playFlags & PLAY_ONE_COLOR_MASK) != 0 && n < 250) {
        const std::uint8_t k = b.GetBlackKingSquare();
        moves[n++] = TMove{k, k, 0, 0};
    }
    return static_cast<std::uint8_t>(n);
}

std::string GetMoveText(const TChessboard& before, const TMove& move)
{
    const bool bPass = move.from == move.to;
    const std::uint8_t nPiece = before.squares[move.from];
    bool bCapture = !bPass && before.squares[move.to] != 0;
    if (!bPass && (nPiece & KIND_MASK) == KIND_PAWN && FileOf(move.from) != FileOf(move.to) &&
        before.squares[move.to] == 0) {
        bCapture = true;
    }
    char buffer[16] = {};
    MoveToText(move, buffer, nPiece, bCapture);
    return buffer;
}

// The stored result of a position with White to move: 0xFFFF unknown.
std::uint16_t LookUp(const TChessboard& position)
{
    return GetGlobalRegisterResultForBoard(position);
}

// The position mirrored top to bottom with the colours exchanged, the same side to move
// now with the other colour, in the child slot of pAfter.
TChessboard* MakeMirroredPosition(TChessboard* pAfter)
{
    TChessboard* pMirror = CopyToChildSlot(pAfter);
    MirrorBoardSwapColours(*pMirror);
    const std::uint16_t nPlies = pMirror->pliesLeft;
    pMirror->parent = nullptr;
    pMirror->InitFromSquaresNoThrow(false);
    pMirror->pliesLeft = static_cast<std::uint16_t>(nPlies + 1);
    return pMirror;
}

bool IsInCorner(const TChessboard& b)
{
    return (b.blackKingFile == 0 || b.blackKingFile == 7) && (b.blackKingRank == 0 || b.blackKingRank == 7);
}
bool IsOnEdge(const TChessboard& b)
{
    return b.GetBlackKingEdgeDistance() == 0;
}
bool HasBlackPawnOnFileInside(const TChessboard& b, int nFile)
{
    for (int r = 1; r <= 6; ++r) {
        if (IsBlackPawnCode(b.squares[MakeSquare(nFile, r)])) {
            return true;
        }
    }
    return false;
}

// White mates within two moves in the position after Black's move.
bool PassesMateTest(TChessboard& after)
{
    if (after.pliesLeft <= 1) {
        return WhiteHasMateInOne(after);
    }
    if (after.pliesLeft == 3) {
        return IsMateInTwo(after);
    }
    TChessboard* pCopy = CopyToChildSlot(&after);
    pCopy->parent = after.parent;
    pCopy->pliesLeft = 3;
    return IsMateInTwo(*pCopy);
}

enum class EMaterial { LookUp, NoMate };

// The material test of the position after a Black move (White to move).
EMaterial TestMaterialAfterBlackMove(TChessboard& after, const TChessboard& before, const TMove& move)
{
    if (after.whiteQueens + after.whiteRooks != 0 || after.whiteBishops + after.whiteKnights > 2) {
        return EMaterial::LookUp;
    }
    const int nMinor = after.whiteBishops + after.whiteKnights;
    const auto mark = [&after]() { after.stateFlags |= kMarkMinorEnding; };
    if (nMinor == 0) {
        return after.whitePawns != 0 ? EMaterial::LookUp : EMaterial::NoMate;
    }
    if (nMinor == 1) {
        if (after.whitePawns != 0) {
            return EMaterial::LookUp;
        }
        mark();
        if (after.whiteBishops == 1) {
            const int n = CountBlackMenAroundBlackKing(after);
            if (n == 0) {
                return EMaterial::NoMate;
            }
            const std::uint8_t k = after.GetBlackKingSquare();
            return IsInCorner(after) || n >= 2 || k == 62 || k == 57 ? EMaterial::LookUp : EMaterial::NoMate;
        }
        const int nBlackMen =
            after.blackQueens + after.blackRooks + after.blackBishops + after.blackKnights + after.blackPawns;
        const bool bRookFilePawn = (after.blackKingFile == 0 || after.blackKingFile == 7) &&
                                   HasBlackPawnOnFileInside(after, after.blackKingFile);
        if (!bRookFilePawn && nBlackMen <= 1) {
            return EMaterial::NoMate;
        }
        if (after.blackPawns != 0) {
            return EMaterial::LookUp;
        }
        int nScore = CountBlackMenAroundBlackKing(after) + (IsInCorner(after) ? 2 : 0) + (IsOnEdge(after) ? 3 : 0);
        const int nDistance = std::max(std::abs(after.whiteKingFile - after.blackKingFile),
                                       std::abs(after.whiteKingRank - after.blackKingRank));
        return nScore < (nDistance > 2 ? 5 : 4) ? EMaterial::NoMate : EMaterial::LookUp;
    }
    if (after.whiteKnights != 2) {
        return EMaterial::LookUp;  // bishop and knight, or two bishops
    }
    if (after.whitePawns != 0) {
        return EMaterial::LookUp;
    }
    if (after.blackPawns != 0) {
        mark();
        return EMaterial::LookUp;
    }
    const int nMinors = after.blackBishops + after.blackKnights;
    const int nOfficers = nMinors + after.blackRooks + after.blackQueens;
    const auto markIf = [&](bool b) {
        if (b) {
            mark();
            return EMaterial::LookUp;
        }
        return EMaterial::NoMate;
    };
    if (nOfficers >= 2 && nMinors != 0) {
        return markIf(true);
    }
    if (nOfficers >= 2 || (nOfficers == 1 && nMinors == 0)) {
        if (!IsOnEdge(after)) {
            return EMaterial::NoMate;
        }
        if (after.blackRooks == 0) {
            return markIf(WhiteHasMateInOne(after));
        }
        return markIf(PassesMateTest(after));
    }
    if (nOfficers == 1) {
        return markIf(true);
    }
    if (!IsOnEdge(after)) {
        return EMaterial::NoMate;
    }
    const bool bPass = move.from == move.to;
    if (!bPass && before.squares[move.to] != 0) {
        return markIf(true);
    }
    const TChessboard* pBeforeWhite = before.parent;
    const TMove& white = before.lastMove;
    const bool bWhiteCaptured = pBeforeWhite != nullptr && white.from != white.to && white.to < 64 &&
                                pBeforeWhite->squares[white.to] != 0;
    return markIf(bWhiteCaptured);
}

std::int16_t EvaluateWhiteMove(TChessboard& after, bool& bResult)
{
    TMove replies[256];
    const std::uint8_t nReplies = GenerateSideMoves(after, false, replies);
    std::uint16_t nLongest = 1;
    bool bUndecided = false;
    int nLegal = 0;
    for (std::uint8_t i = 0; i < nReplies && nLongest != 0 && !bUndecided; ++i) {
        TMove reply = replies[i];
        TChessboard* pReply = CopyToChildSlot(&after);
        if (PlayBlackMove(*pReply, reply) == MOVE_REFUSED) {
            continue;
        }
        ++nLegal;
        if (!HasNoCastlingOrEnPassantRights(*pReply)) {
            bUndecided = true;
            break;
        }
        const std::uint16_t v = LookUp(*pReply);
        if (v == kNoPrecalcData) {
            if (WhiteHasMateInOne(*pReply)) {
                nLongest = std::max<std::uint16_t>(nLongest, 1);
            } else if (GetMaterialMateVerdict(*pReply) == 0) {
                nLongest = 0;
            } else {
                bUndecided = true;
            }
        } else if (v == 0) {
            nLongest = 0;
        } else {
            nLongest = std::max(nLongest, v);
        }
    }
    if (nLegal == 0 && !bUndecided) {
        return after.blackKingChecker != NO_SQUARE ? 1 : kMoveResultNoMate;
    }
    if (bUndecided) {
        return kMoveResultUndecided;
    }
    if (nLongest != 0) {
        return static_cast<std::int16_t>(nLongest / 2 + 2);
    }
    // Black escapes: can Black mate instead?
    TChessboard* pMirror = MakeMirroredPosition(&after);
    CGlobalRegisterHandle mirrored(GetGlobalRegisterForPlainType(nullptr, *pMirror));
    if (!mirrored) {
        if (GetMaterialMateVerdict(*pMirror) != 0) {
            bResult = false;
        }
        return kMoveResultNoMate;
    }
    const std::uint16_t r =
        HasNoCastlingOrEnPassantRights(*pMirror) ? mirrored.Get()->IsMateByIndex(*pMirror) : kNoPrecalcData;
    if (r == kNoPrecalcData) {
        bResult = false;
        return kMoveResultNoMate;
    }
    return r > 0 ? static_cast<std::int16_t>(-(r / 2) - 1) : kMoveResultNoMate;
}

std::int16_t EvaluateBlackMove(TChessboard& before, TChessboard& after, const TMove& move, bool& bResult)
{
    bool bLookUp = TestMaterialAfterBlackMove(after, before, move) == EMaterial::LookUp;
    std::uint16_t n = 0;
    if (bLookUp) {
        if (!HasNoCastlingOrEnPassantRights(after)) {
            return kMoveResultUndecided;
        }
        n = LookUp(after);
        if (n == kNoPrecalcData) {
            if (!WhiteHasMateInOne(after)) {
                return kMoveResultUndecided;
            }
            n = 1;
        }
        if (n != 0) {
            return static_cast<std::int16_t>(n / 2 + 1);
        }
    }
    // No mate for White: can Black mate? In the mirror White's men stand as Black's.
    TChessboard* pMirror = MakeMirroredPosition(&after);
    CGlobalRegisterHandle mirrored(GetGlobalRegisterForPlainType(nullptr, *pMirror));
    if (!mirrored) {
        bResult = false;
        return kMoveResultNoMate;
    }
    TMove replies[256];
    const std::uint8_t nReplies = GenerateSideMoves(*pMirror, false, replies);
    std::uint16_t m = 1;
    bool bUndecided = false;
    int nLegal = 0;
    for (std::uint8_t i = 0; i < nReplies && m != 0; ++i) {
        TMove reply = replies[i];
        TChessboard* pReply = CopyToChildSlot(pMirror);
        if (PlayBlackMove(*pReply, reply) == MOVE_REFUSED) {
            continue;
        }
        ++nLegal;
        const std::uint16_t v = HasNoCastlingOrEnPassantRights(*pReply) ? LookUp(*pReply) : kNoPrecalcData;
        if (v == kNoPrecalcData) {
            bUndecided = true;
        } else if (v == 0) {
            m = 0;
        } else {
            m = std::max<std::uint16_t>(m, static_cast<std::uint16_t>(v + 1));
        }
    }
    if (bUndecided && m != 0) {
        bResult = false;
        return kMoveResultNoMate;
    }
    n = nLegal == 0 ? (pMirror->blackKingChecker != NO_SQUARE ? 1 : 0) : m;
    return n != 0 ? static_cast<std::int16_t>(-(n / 2) - 1) : kMoveResultNoMate;
}

}  // namespace

bool EvaluateMovesByGlobalRegister(TChessboard& position, TGlobalRegister* pRegister, TMoveResults& results)
{
    if (position.pliesLeft < 2) {
        return false;
    }
    // The register of the shown type stays taken for the whole call.
    CGlobalRegisterHandle own;
    if (pRegister == nullptr && HasNoCastlingOrEnPassantRights(position)) {
        own.m_pRegister = GetGlobalRegisterForPosition(nullptr, position);
    }
    bool bResult = true;
    const bool bWhite = position.IsWhiteToMove();
    TMove moves[256];
    const std::uint8_t nMoves = GenerateSideMoves(position, bWhite, moves);
    for (std::uint8_t i = 0; i < nMoves; ++i) {
        TMove move = moves[i];
        const std::string text = GetMoveText(position, move);
        TChessboard* pAfter = CopyToChildSlot(&position);
        const std::uint8_t made = bWhite ? PlayWhiteMove(*pAfter, move) : PlayBlackMove(*pAfter, move);
        if (made == MOVE_REFUSED) {
            continue;
        }
        const std::int16_t nKey =
            bWhite ? EvaluateWhiteMove(*pAfter, bResult) : EvaluateBlackMove(position, *pAfter, move, bResult);
        results[nKey].emplace(moves[i], text);
    }
    return bResult;
}
