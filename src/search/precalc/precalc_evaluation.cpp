// The evaluations of the table generation (White to move: a mate within n plies; Black to
// move: every move loses within n - 1 plies) and the search's mate test by precalculated
// data. Successors of the type being generated are read from its generation array; every
// other type through the register cache. A read that fails ("unknown") never counts as a mate.
#include "search/precalc/precalc_generation.h"

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/make_move.h"
#include "core/mate_in_one.h"
#include "core/movegen.h"
#include "parallel/search_context.h"
#include "registers/global/global_register.h"
#include "registers/global/global_register_lookup.h"
#include "registers/global/position_type.h"
#include "search/precalc/register_move_makers.h"
#include "search/material_verdicts.h"
#include "search/short_solvers.h"

#include <atomic>
#include <string>

namespace {

constexpr std::uint8_t kUndecided = 0x7F;
constexpr std::uint8_t kBlackLost = 0x80;

// The moves of the evaluations: the move makers of the precalculated data (rules of chess
// and the endgame tails, which cut only proven lines in positions without heuristics).
std::uint8_t MakeWhiteMoveForGeneration(TChessboard& position, TMove& move)
{
    return MakeWhiteMoveForGlobalRegister(position, move);
}
std::uint8_t MakeBlackMoveForGeneration(TChessboard& position, TMove& move)
{
    return MakeBlackMoveForGlobalRegister(position, move);
}

int CountWhiteMen(const TChessboard& b)
{
    return b.whiteQueens + b.whiteRooks + b.whiteBishops + b.whiteKnights + b.whitePawns;
}
int CountBlackMen(const TChessboard& b)
{
    return b.blackQueens + b.blackRooks + b.blackBishops + b.blackKnights + b.blackPawns;
}
// Men besides the kings.
int CountMen(const TChessboard& b)
{
    return CountWhiteMen(b) + CountBlackMen(b);
}
bool HasPawn(const TChessboard& b)
{
    return b.whitePawns + b.blackPawns != 0;
}

std::uint8_t LoadElement(const std::uint8_t* pData, std::uint64_t nIndex)
{
    return std::atomic_ref<const std::uint8_t>(pData[nIndex]).load(std::memory_order_relaxed);
}

[[noreturn]] void ThrowNoRegister(const TChessboard& position)
{
    throw ChessException(std::string("No global register found for position type ") + GetPositionTypeName(position));
}

// Plies of White's mate (White to move) of a position of another type, looked up through
// the register cache; 0 for no mate and for "unknown".
std::uint16_t LookUpMatePlies(const TChessboard& position, bool bMissingIsNoMate = false)
{
    TGlobalRegister* pRegister = GetGlobalRegisterForPosition(nullptr, position);
    if (pRegister == nullptr) {
        if (bMissingIsNoMate) {
            return 0;
        }
        ThrowNoRegister(position);
    }
    const std::uint16_t m = pRegister->IsMateByIndex(position);
    MarkGlobalRegisterUsed(nullptr, pRegister, false);
    return m == kNoPrecalcData ? 0 : m;
}

// Plies of White's mate of a same-type successor at an index of reg: the generation array
// with its marks while reg is being generated, the stored result otherwise.
std::uint16_t ReadSameTypePlies(TGlobalRegister& reg, std::uint64_t nIndex)
{
    if (reg.m_bUnderGeneration && reg.m_b2BitMode) {
        const std::uint8_t* pBits = reg.GetTwoBitData();
        if (pBits == nullptr || nIndex / 4 >= reg.GetPlainDataSize()) {
            return 0;
        }
        return (LoadElement(pBits, nIndex / 4) >> (2 * (nIndex % 4))) & 1;  // White mates: decided earlier
    }
    if (reg.m_bUnderGeneration) {
        const std::uint8_t* pData = reg.GetPlainData();
        if (pData == nullptr || nIndex >= reg.GetPlainDataSize()) {
            return 0;
        }
        const std::uint8_t v = LoadElement(pData, nIndex) & kUndecided;
        return v == kUndecided || v == 0 ? 0 : static_cast<std::uint16_t>(2 * v - 1);
    }
    const std::uint16_t m = reg.GetResultByIndex(nIndex);
    return m == kNoPrecalcData ? 0 : m;
}

// The white king's place in the index: with pawns file + 4 x rank on files a-d, without
// pawns its place in the triangle a1-d1-d4; -1 outside, where the encoder normalises.
template <int P>
int WhiteKingPlace(int file, int rank)
{
    if (file >= 4) {
        return -1;
    }
    if constexpr (P == 1) {
        return file + 4 * rank;
    } else {
        static constexpr int kPlace[4][4] = {{0, -1, -1, -1}, {1, 4, -1, -1}, {2, 5, 7, -1}, {3, 6, 8, 9}};
        return rank < 4 ? kPlace[file][rank] : -1;
    }
}

// The index of a same-type successor (no capture, no promotion) of a position with index
// nIndex: by one multiplication and addition when the moved man's letter occurs once and no
// normalisation is needed before or after the move, else by the encoder. nIndex 0 (never a
// position) means "not known".
template <int P>
std::uint64_t GetSuccessorIndex(const TGlobalRegister& reg, const TChessboard& before, std::uint64_t nIndex,
                                const TChessboard& after, const TMove& move)
{
    const int nPlaceBefore = WhiteKingPlace<P>(before.whiteKingFile, before.whiteKingRank);
    if (nIndex == 0 || nPlaceBefore < 0) {
        return reg.GetPositionIndex<P>(after);
    }
    const std::size_t nLetters = reg.m_sTypeName.size();
    const std::uint8_t code = before.squares[move.from];
    const std::int64_t nDelta = static_cast<std::int64_t>(move.to) - static_cast<std::int64_t>(move.from);
    if (code == WHITE_KING) {
        const int nPlaceAfter = WhiteKingPlace<P>(after.whiteKingFile, after.whiteKingRank);
        if (nPlaceAfter < 0) {
            return reg.GetPositionIndex<P>(after);
        }
        return nIndex + static_cast<std::uint64_t>(static_cast<std::int64_t>(reg.m_aDigitWeights[nLetters + 1]) *
                                                   (nPlaceAfter - nPlaceBefore));
    }
    if (code == BLACK_KING) {
        return nIndex + static_cast<std::uint64_t>(static_cast<std::int64_t>(reg.m_aDigitWeights[nLetters]) * nDelta);
    }
    const char letter = PieceCodeToLetter[code];
    std::size_t nAt = nLetters;
    for (std::size_t i = 0; i < nLetters; ++i) {
        if (reg.m_sTypeName[i] == letter) {
            if (nAt != nLetters) {
                return reg.GetPositionIndex<P>(after);  // a repeated letter
            }
            nAt = i;
        }
    }
    if (nAt == nLetters) {
        return reg.GetPositionIndex<P>(after);
    }
    return nIndex + static_cast<std::uint64_t>(static_cast<std::int64_t>(reg.m_aDigitWeights[nAt]) * nDelta);
}

bool IsBlackCastling(const TChessboard& b, const TMove& m)
{
    return m.from == 60 && b.squares[60] == BLACK_KING && (m.to == 58 || m.to == 62);
}
bool IsWhiteCastling(const TChessboard& b, const TMove& m)
{
    return m.from == 4 && b.squares[4] == WHITE_KING && (m.to == 2 || m.to == 6);
}

std::uint8_t GenerateAllWhiteMoves(const TChessboard& b, TMove* moves)
{
    if (b.whiteKingChecker != NO_SQUARE) {
        return GenerateWhiteCheckEvasions(b, moves);
    }
    unsigned n = 0;
    for (std::uint8_t sq = 0; sq < 64 && n < 200; ++sq) {
        if ((b.squares[sq] & COLOR_WHITE) != 0) {
            n += GenerateWhitePieceMoves(b, sq, moves + n);
        }
    }
    return static_cast<std::uint8_t>(n);
}

// Black's moves: pieces other than pawns first, then the pawns, each in square order.
std::uint8_t GenerateAllBlackMoves(const TChessboard& b, TMove* moves)
{
    if (b.blackKingChecker != NO_SQUARE) {
        return GenerateBlackCheckEvasions(b, moves);
    }
    unsigned n = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint8_t sq = 0; sq < 64 && n < 200; ++sq) {
            const std::uint8_t code = b.squares[sq];
            if ((code & COLOR_BLACK) == 0 || IsBlackPawnCode(code) != (pass == 1)) {
                continue;
            }
            n += GenerateBlackPieceMoves(b, sq, moves + n);
        }
    }
    return static_cast<std::uint8_t>(n);
}

// After a black pawn's double step (s, White to move), White's en passant capture from the
// given side works: it mates at once, or the position after it is lost for Black.
template <typename TLoss>
int TryWhiteEnPassant(TChessboard& s, const TMove& doubleStep, int nSide, TLoss isLost)
{
    const int file = FileOf(doubleStep.to);
    if ((nSide < 0 && file == 0) || (nSide > 0 && file == 7)) {
        return -1;  // no such side
    }
    const std::uint8_t from = static_cast<std::uint8_t>(doubleStep.to + nSide);
    if (s.squares[from] != WHITE_PAWN) {
        return 0;
    }
    TChessboard* pAfter = CopyToChildSlot(&s);
    TMove capture{from, static_cast<std::uint8_t>(doubleStep.to + 8), 0, 0};
    if (MakeWhiteMoveForGeneration(*pAfter, capture) == MOVE_REFUSED) {
        return 0;
    }
    if (pAfter->pliesLeft == 0) {
        return pAfter->blackKingChecker != NO_SQUARE && !CanBlackEscapeCheck(*pAfter) ? 1 : 0;
    }
    return isLost(*pAfter) ? 1 : 0;
}

template <typename TLoss>
bool DoesEnPassantRescue(TChessboard& s, const TMove& move, TLoss isLost)
{
    if (!(IsBlackPawnCode(s.squares[move.to]) && move.from == move.to + 16 && s.pliesLeft > 0)) {
        return false;
    }
    const int left = TryWhiteEnPassant(s, move, -1, isLost);
    if (left == 1) {
        return true;
    }
    return TryWhiteEnPassant(s, move, +1, isLost) == 1;
}

// The common body of the Black-to-move evaluations.
template <int P, bool ByCache>
bool EvaluateBlackLoss(TChessboard& board, TGlobalRegister& reg, std::int16_t nPlies, std::uint64_t nIndex)
{
    TMove moves[256];
    const std::uint8_t nMoves = GenerateAllBlackMoves(board, moves);
    unsigned nLegal = 0;
    const int nTypeMen = static_cast<int>(reg.m_sTypeName.size());
    for (std::uint8_t i = 0; i < nMoves; ++i) {
        TMove move = moves[i];
        if (IsBlackCastling(board, move)) {
            continue;
        }
        TChessboard* s = CopyToChildSlot(&board);
        const std::uint8_t r = MakeBlackMoveForGeneration(*s, move);
        if (r == MOVE_REFUSED) {
            continue;
        }
        if (r == MOVE_PRUNED) {
            return false;
        }
        ++nLegal;
        const std::uint8_t verdict = GetMaterialMateVerdict(*s);
        if (verdict == 1) {
            continue;
        }
        if (verdict == 0) {
            return false;
        }
        std::uint16_t m = 0;
        if ((move.kind & KIND_MASK) == 0 && CountMen(*s) == nTypeMen) {
            m = ReadSameTypePlies(reg, ByCache ? reg.GetPositionIndex<P>(*s)
                                               : GetSuccessorIndex<P>(reg, board, nIndex, *s, move));
        } else {
            m = LookUpMatePlies(*s);
        }
        if (m >= 1 && m <= nPlies - 1) {
            continue;
        }
        if constexpr (P == 0) {
            return false;
        } else {
            // The position after Black's move and White's en passant capture is two plies
            // below this one: it must be lost within nPlies - 2 plies.
            auto isLost = [&](TChessboard& after) {
                return FindBlackLossByGlobalRegister<1>(after, reg, static_cast<std::int16_t>(nPlies - 2), 0);
            };
            if (!DoesEnPassantRescue(*s, move, isLost)) {
                return false;
            }
        }
    }
    if (nLegal > 0) {
        return true;
    }
    return board.blackKingChecker != NO_SQUARE;
}

}  // namespace

template <int P, int S>
bool FindBlackLossForGenerator(TChessboard& board, TGlobalRegister& reg, std::int16_t nPlies, std::uint64_t nIndex)
{
    return EvaluateBlackLoss<P, false>(board, reg, nPlies, nIndex);
}

template <int P>
bool FindBlackLossByGlobalRegister(TChessboard& board, TGlobalRegister& reg, std::int16_t nPlies, std::uint64_t)
{
    return EvaluateBlackLoss<P, true>(board, reg, nPlies, 0);
}

template <int P, int S>
bool FindMateForGenerator(TChessboard& board, TGlobalRegister& reg, std::int16_t nPlies, std::uint64_t nIndex)
{
    if (nPlies == 1) {
        return WhiteHasMateInOne(board);
    }
    if (board.pliesLeft == 1) {
        throw ChessException("m_nMoves cannot be ==1 in FindMateByGlobalRegister");
    }
    TMove moves[256];
    const std::uint8_t nMoves = GenerateAllWhiteMoves(board, moves);
    const int nTypeMen = static_cast<int>(reg.m_sTypeName.size());
    const std::uint8_t* pData = reg.GetPlainData();
    for (std::uint8_t i = 0; i < nMoves; ++i) {
        TMove move = moves[i];
        if (IsWhiteCastling(board, move)) {
            continue;  // the tables hold no castling rights
        }
        TChessboard* s = CopyToChildSlot(&board);
        if (MakeWhiteMoveForGeneration(*s, move) == MOVE_REFUSED) {
            continue;
        }
        const std::uint8_t k = move.kind & KIND_MASK;
        bool bWins = false;
        if (k == 0 && CountMen(*s) == nTypeMen) {
            const std::uint64_t j = GetSuccessorIndex<P>(reg, board, nIndex, *s, move);
            if (reg.m_bUnderGeneration && reg.m_b2BitMode) {
                const std::uint8_t* pBits = reg.GetTwoBitData();
                bWins = pBits != nullptr && j / 4 < reg.GetPlainDataSize() &&
                        ((LoadElement(pBits, j / 4) >> (2 * (j % 4))) & 2) != 0;
            } else if (reg.m_bUnderGeneration && pData != nullptr) {
                bWins = j < reg.GetPlainDataSize() && (LoadElement(pData, j) & kBlackLost) != 0;
            } else {
                const std::uint16_t m = reg.GetResultByIndex(j);
                bWins = m != kNoPrecalcData && m != 0;  // a finished table: any mate of this type
            }
        } else if (k == 0) {
            bWins = HasPawn(*s) ? FindBlackLossByGlobalRegister<1>(*s, reg, static_cast<std::int16_t>(nPlies - 1), 0)
                                : FindBlackLossByGlobalRegister<0>(*s, reg, static_cast<std::int16_t>(nPlies - 1), 0);
        } else {
            bool bLookUp = true;
            if ((k == KIND_BISHOP || k == KIND_KNIGHT) && s->whitePawns == 0 && CountWhiteMen(*s) == 1) {
                const int nBlack = CountBlackMen(*s);
                const bool bEscapeless = s->blackKingChecker != NO_SQUARE && !CanBlackEscapeCheck(*s);
                if (nBlack == 0) {
                    bLookUp = false;
                } else if (nBlack == 1) {
                    if (!(k == KIND_KNIGHT && s->blackPawns == 1)) {
                        bLookUp = false;
                        bWins = bEscapeless;
                    }
                }
            }
            if (bLookUp) {
                TGlobalRegister* r = GetGlobalRegisterForPosition(nullptr, *s);
                if (r == nullptr) {
                    ThrowNoRegister(*s);
                }
                try {
                    const std::int16_t nNext = static_cast<std::int16_t>(nPlies - 1);
                    bWins = HasPawn(*s) ? FindBlackLossForGenerator<1, 2>(*s, *r, nNext, r->GetPositionIndex<1>(*s))
                                        : FindBlackLossForGenerator<0, 2>(*s, *r, nNext, r->GetPositionIndex<0>(*s));
                } catch (...) {
                    MarkGlobalRegisterUsed(nullptr, r, false);
                    throw;
                }
                MarkGlobalRegisterUsed(nullptr, r, false);
            }
        }
        if (!bWins) {
            continue;
        }
        if constexpr (P == 0) {
            return true;
        } else {
            // A white pawn's double step may be answered en passant: every such capture must
            // leave a mate within nPlies - 2 plies.
            if (!(s->squares[move.to] == WHITE_PAWN && move.to == move.from + 16)) {
                return true;
            }
            bool bRefuted = false;
            for (const int side : {-1, +1}) {
                const int file = FileOf(move.to) + side;
                if (file < 0 || file > 7 || bRefuted) {
                    continue;
                }
                const std::uint8_t from = static_cast<std::uint8_t>(move.to + side);
                if (!IsBlackPawnCode(s->squares[from])) {
                    continue;
                }
                if (s->pliesLeft < 2) {
                    throw ChessException("Za ma\xc5\x82" "e m_nMoves!!!");
                }
                TChessboard* pAfter = CopyToChildSlot(s);
                TMove capture{from, static_cast<std::uint8_t>(move.to - 8), 0, 0};
                const std::uint8_t r = MakeBlackMoveForGeneration(*pAfter, capture);
                if (r == MOVE_REFUSED) {
                    continue;
                }
                if (r == MOVE_PRUNED) {
                    bRefuted = true;
                    continue;
                }
                const std::uint8_t verdict = GetMaterialMateVerdict(*pAfter);
                if (verdict == 0) {
                    bRefuted = true;
                } else if (verdict == 255) {
                    const std::uint16_t m = LookUpMatePlies(*pAfter);
                    bRefuted = !(m != 0 && m <= nPlies - 2);
                }
            }
            if (!bRefuted) {
                return true;
            }
        }
    }
    return false;
}

template bool FindMateForGenerator<0, 0>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindMateForGenerator<0, 1>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindMateForGenerator<0, 2>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindMateForGenerator<1, 0>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindMateForGenerator<1, 1>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindMateForGenerator<1, 2>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossForGenerator<0, 0>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossForGenerator<0, 1>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossForGenerator<0, 2>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossForGenerator<1, 0>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossForGenerator<1, 1>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossForGenerator<1, 2>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossByGlobalRegister<0>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);
template bool FindBlackLossByGlobalRegister<1>(TChessboard&, TGlobalRegister&, std::int16_t, std::uint64_t);

// ---- The search's mate test by precalculated data ---------------------------------------

bool IsAttackedByFixedBlackPiece(TChessboard& position, std::uint8_t nSquare, const std::set<std::uint8_t>& fixedSquares)
{
    std::uint8_t pairs[64];
    std::uint64_t nCount = 0;
    CollectBlackAttackersOfSquare(position, static_cast<std::int8_t>(FileOf(nSquare)),
                                  static_cast<std::int8_t>(RankOf(nSquare)), pairs, &nCount);
    for (std::uint64_t i = 0; i < nCount && i < 32; ++i) {
        const std::uint8_t sq = MakeSquare(pairs[2 * i], pairs[2 * i + 1]);
        if (fixedSquares.count(sq) != 0) {
            return true;
        }
    }
    return false;
}

namespace {

bool IsExcludedMove(const TMove& m, const std::set<std::uint8_t>& excluded, const std::set<std::uint8_t>& admitted)
{
    if (excluded.count(m.from) != 0) {
        return true;
    }
    return excluded.count(m.to) != 0 && admitted.count(m.to) == 0;
}

// IsMateInTwo on s, or on a copy of s with three plies when s has more.
bool IsMateInTwoWithin(TChessboard& s)
{
    if (s.pliesLeft <= 1) {
        return WhiteHasMateInOne(s);
    }
    if (s.pliesLeft <= 3) {
        return IsMateInTwo(s);
    }
    TChessboard* pCopy = CopyToChildSlot(&s);
    pCopy->parent = s.parent;
    pCopy->pliesLeft = 3;
    return IsMateInTwo(*pCopy);
}

// The material rules of small endings: -1 when the table must answer, else 0 or 1.
int AnswerByMaterial(TChessboard& s)
{
    const int w = CountWhiteMen(s), b = CountBlackMen(s), t = w + b + 1;
    const bool whiteHeavy = s.whiteQueens + s.whiteRooks + s.whitePawns != 0;
    if (t == 3) {
        if (s.whiteKnights == 2) {
            return WhiteHasMateInOne(s) ? 1 : 0;
        }
        if (b == 1 && !whiteHeavy && !(s.whiteKnights == 1 && s.blackPawns == 1)) {
            return WhiteHasMateInOne(s) ? 1 : 0;
        }
        return -1;
    }
    if (t == 4) {
        if (w == 1 && (s.whiteBishops == 1 || s.whiteKnights == 1) && s.blackPawns == 0) {
            const bool onEdge = s.blackKingFile == 0 || s.blackKingFile == 7 || s.blackKingRank == 0 || s.blackKingRank == 7;
            return onEdge && WhiteHasMateInOne(s) ? 1 : 0;
        }
        if (w == 1 && s.whiteBishops == 1 && s.blackPawns == 1 && s.blackQueens + s.blackRooks == 1) {
            return IsMateInTwoWithin(s) ? 1 : 0;
        }
        if (w == 2 && s.whiteKnights == 2 && s.blackQueens == 1) {
            return WhiteHasMateInOne(s) ? 1 : 0;
        }
        if (w == 2 && s.whiteKnights == 2 && s.blackRooks == 1) {
            return s.pliesLeft <= 1 ? (WhiteHasMateInOne(s) ? 1 : 0) : (IsMateInTwoWithin(s) ? 1 : 0);
        }
    }
    return -1;
}

}  // namespace

bool DoAllBlackRepliesLoseByGlobalRegister(TChessboard& board, std::uint16_t nMoves,
                                           const std::set<std::uint8_t>& excluded,
                                           const std::set<std::uint8_t>& admitted, bool bUnused)
{
    TMove moves[256];
    std::uint8_t n = 0;
    if (board.blackKingChecker != NO_SQUARE) {
        n = GenerateBlackCheckEvasions(board, moves);
    } else {
        for (std::uint8_t sq = 0; sq < 64 && n < 200; ++sq) {
            if ((board.squares[sq] & COLOR_BLACK) != 0) {
                n = static_cast<std::uint8_t>(n + GenerateBlackPieceMoves(board, sq, moves + n));
            }
        }
        if ((board.playFlags & PLAY_ONE_COLOR_MASK) != 0) {
            const std::uint8_t k = board.GetBlackKingSquare();
            moves[n++] = TMove{k, k, 0, 0};
        }
    }
    unsigned nLegal = 0;
    const int nBudget = 2 * nMoves - 3;
    for (std::uint8_t i = 0; i < n; ++i) {
        TMove move = moves[i];
        if (IsExcludedMove(move, excluded, admitted) || IsBlackCastling(board, move)) {
            continue;
        }
        TChessboard* s = CopyToChildSlot(&board);
        const std::uint8_t r = MakeBlackMoveForGeneration(*s, move);
        if (r == MOVE_REFUSED) {
            continue;
        }
        if (r == MOVE_PRUNED) {
            return false;
        }
        const int t = CountWhiteMen(*s) + CountBlackMen(*s) + 1;
        if (t == 1 || (t == 2 && s->whiteQueens + s->whiteRooks + s->whitePawns == 0)) {
            return false;
        }
        ++nLegal;
        const int byMaterial = AnswerByMaterial(*s);
        if (byMaterial == 0) {
            return false;
        }
        if (byMaterial == 1) {
            continue;
        }
        // A line that leaves the types with data is no mate line.
        const std::uint16_t m = LookUpMatePlies(*s, true);
        if (m >= 1 && m <= nBudget) {
            continue;
        }
        auto isLost = [&](TChessboard& after) {
            return DoAllBlackRepliesLoseByGlobalRegister(after, static_cast<std::uint16_t>(nMoves - 1), excluded,
                                                         admitted, bUnused);
        };
        if (!DoesEnPassantRescue(*s, move, isLost)) {
            return false;
        }
    }
    if (nLegal > 0) {
        return true;
    }
    return board.blackKingChecker != NO_SQUARE;
}

bool FindMateByGlobalRegister(TChessboard& position, std::uint16_t nMoves, const std::set<std::uint8_t>& fixedSquares,
                              const std::set<std::uint8_t>& secondList, bool bFullAnalysis)
{
    if (nMoves == 1) {
        return WhiteHasMateInOne(position);
    }
    if (position.pliesLeft == 1) {
        throw ChessException("m_nMoves cannot be ==1 in FindMateByGlobalRegister");
    }
    TMove moves[256];
    const std::uint8_t n = GenerateAllWhiteMoves(position, moves);
    for (std::uint8_t i = 0; i < n; ++i) {
        TMove move = moves[i];
        if (fixedSquares.count(move.from) != 0 || (fixedSquares.count(move.to) != 0 && secondList.count(move.to) == 0)) {
            continue;
        }
        if (IsWhiteCastling(position, move)) {
            continue;
        }
        TChessboard* s = CopyToChildSlot(&position);
        if (MakeWhiteMoveForGeneration(*s, move) == MOVE_REFUSED) {
            continue;
        }
        const bool bDiscovered = s->blackKingChecker != NO_SQUARE && s->blackKingChecker != move.to;
        if (!bDiscovered && IsAttackedByFixedBlackPiece(*s, move.to, fixedSquares)) {
            continue;
        }
        if (DoAllBlackRepliesLoseByGlobalRegister(*s, nMoves, fixedSquares, secondList, bFullAnalysis)) {
            return true;
        }
    }
    return false;
}
