#include "problems/position_editing.h"

#include <string>
#include <utility>

#include "core/chess_exception.h"
#include "core/fen.h"
#include "problems/chess_problem.h"
#include "problems/sort_indications.h"

void SetInitialPosition(TChessboard& position) {
    static constexpr uint8_t kBackRank[8] = {WHITE_ROOK, WHITE_KNIGHT, WHITE_BISHOP, WHITE_QUEEN,
                                             WHITE_KING, WHITE_BISHOP, WHITE_KNIGHT, WHITE_ROOK};
    uint8_t* squares = position.squares;
    for (int file = 0; file < 8; ++file) {
        squares[file] = kBackRank[file];
        squares[8 + file] = WHITE_PAWN;
        squares[48 + file] = BLACK_PAWN;
        squares[56 + file] = uint8_t(kBackRank[file] - COLOR_WHITE + COLOR_BLACK);
    }
    position.whiteKingFile = 4, position.whiteKingRank = 0;
    position.blackKingFile = 4, position.blackKingRank = 7;
    position.whiteKingChecker = NO_SQUARE;
    position.blackKingChecker = NO_SQUARE;
}

namespace {

// King on e1 or d1 with a rook in a corner of the first rank (Black likewise): after a
// mirror such a position would need castling rules that do not exist.
bool HasCastlingSetting(const uint8_t* squares) {
    bool white = (squares[4] == WHITE_KING || squares[3] == WHITE_KING) &&
                 (squares[0] == WHITE_ROOK || squares[7] == WHITE_ROOK);
    bool black = (squares[60] == BLACK_KING || squares[59] == BLACK_KING) &&
                 (squares[56] == BLACK_ROOK || squares[63] == BLACK_ROOK);
    return white || black;
}

void MirrorSortIndications(TSortIndications& indications) {
    for (auto& [number, list] : indications.m_mapByMoveNumber) {
        for (TSortIndication& indication : list) {
            indication.m_chFrom = MirrorSquareFile(indication.m_chFrom);
            indication.m_chTo = MirrorSquareFile(indication.m_chTo);
            // The position an indication is bound to follows the board as well.
            if (!indication.m_sCondition.empty()) indication.m_sCondition = MirrorPlacement(indication.m_sCondition);
        }
    }
}

// The problem's data that holds squares follows the mirrored board: its register of
// solved positions takes the new problem position (and is cleared for it), its sort
// indications name the mirrored squares.
void MirrorProblemSquareData(TChessProblem& problem, const TChessboard& mirrored) {
    problem.m_SolvedProblemsRegister.SetProblemPosition(mirrored, &problem);
    MirrorSortIndications(problem.m_SortIndications);
    MirrorSortIndications(problem.m_EffectiveSortIndications);
}

}  // namespace

bool MirrorFiles(TChessboard& position) {
    uint8_t* squares = position.squares;
    const bool result = !HasCastlingSetting(squares);
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 4; ++file) std::swap(squares[8 * rank + file], squares[8 * rank + 7 - file]);
    position.InitFromSquares(true);
    if (position.problem) MirrorProblemSquareData(*position.problem, position);
    return result;
}

uint64_t GetPromotionSquarePositionTypeCode(TChessboard& p) {
    bool whitePromoting = false;
    for (int sq = 56; sq < 64; ++sq)
        if (p.squares[sq] == WHITE_PAWN) whitePromoting = true;

    p.whiteQueens = p.blackQueens = p.whiteRooks = p.blackRooks = 0;
    p.whiteBishops = p.blackBishops = p.whiteKnights = p.blackKnights = 0;
    p.whitePawns = p.blackPawns = 0;
    int whiteKings = 0, blackKings = 0, promoting = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int rank = sq >> 3;
        switch (p.squares[sq]) {
            case WHITE_KING: ++whiteKings; break;
            case BLACK_KING: ++blackKings; break;
            case WHITE_QUEEN: ++p.whiteQueens; break;
            case BLACK_QUEEN: ++p.blackQueens; break;
            case WHITE_ROOK: ++p.whiteRooks; break;
            case BLACK_ROOK: ++p.blackRooks; break;
            case WHITE_BISHOP: ++p.whiteBishops; break;
            case BLACK_BISHOP: ++p.blackBishops; break;
            case WHITE_KNIGHT: ++p.whiteKnights; break;
            case BLACK_KNIGHT: ++p.blackKnights; break;
            case WHITE_PAWN:
                if (rank == 0) throw ChessException("White pawn cannot be located on first line");
                if (rank == 7)
                    ++promoting;
                else
                    ++p.whitePawns;
                break;
            case BLACK_PAWN:
                if (rank == 7) throw ChessException("Black pawn cannot be located on 8th line");
                if (rank == 0)
                    ++promoting;
                else
                    ++p.blackPawns;
                break;
            default: break;
        }
    }
    if (promoting != 1) throw ChessException("Improper number of pawns on promotion square");
    if (whiteKings != 1 || blackKings != 1) throw ChessException("Improper number of kings");

    uint64_t code = 0;
    auto append = [&code](int digit, int times) {
        for (int i = 0; i < times; ++i) code = code * 16 + uint64_t(digit);
    };
    append(1, p.whiteQueens);
    append(2, p.whiteRooks);
    append(3, p.whiteBishops);
    append(4, p.whiteKnights);
    append(5, p.whitePawns);
    if (whitePromoting) append(11, 1);
    append(6, p.blackQueens);
    append(7, p.blackRooks);
    append(8, p.blackBishops);
    append(9, p.blackKnights);
    append(10, p.blackPawns);
    if (!whitePromoting) append(12, 1);
    return code * 2;
}
