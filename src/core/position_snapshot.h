#pragma once
// Keeps a copy of the position record and writes it back when the scope ends. A test that
// lifts, moves or puts pieces (with their counters and White's officer cache) leaves the
// record byte for byte as it found it on every way out, exceptions included; the order of
// the cached squares would not survive a plain lift-and-put.
#include "core/chessboard.h"

class CPositionSnapshot {
public:
    explicit CPositionSnapshot(TChessboard& board) : m_rBoard(board), m_Saved(board) {}
    ~CPositionSnapshot() { m_rBoard = m_Saved; }
    CPositionSnapshot(const CPositionSnapshot&) = delete;
    CPositionSnapshot& operator=(const CPositionSnapshot&) = delete;

    TChessboard& m_rBoard;
    TChessboard m_Saved;
};

// Empties one square byte for the life of the object (counters and cache untouched); a
// square of 255 is left alone.
class CSquareBlank {
public:
    CSquareBlank(TChessboard& board, uint8_t square) : m_pSquare(square < 64 ? &board.squares[square] : nullptr) {
        if (m_pSquare) m_chSaved = *m_pSquare, *m_pSquare = 0;
    }
    ~CSquareBlank() {
        if (m_pSquare) *m_pSquare = m_chSaved;
    }
    CSquareBlank(const CSquareBlank&) = delete;
    CSquareBlank& operator=(const CSquareBlank&) = delete;

    uint8_t* m_pSquare;
    uint8_t m_chSaved = 0;
};

// Lifts the piece on the square with its counters and cache and leaves it lifted; only
// under a CPositionSnapshot (or with a PutPieceOnSquare to follow). Returns its code.
inline uint8_t LiftPiece(TChessboard& board, uint8_t square) {
    CTemporaryPieceRemoval lift(&board, square);
    uint8_t code = lift.m_chPiece;
    lift.m_chPiece = 0;  // the destructor then puts back nothing
    return code;
}

// PutPieceOnSquare for a piece that arrives by a move: when White's officer cache cannot
// hold it (a second queen, a third rook, bishop or knight), the cache is marked not valid
// so that the attack tests scan the board. Only under a CPositionSnapshot.
inline void PutArrivingPiece(TChessboard& board, uint8_t square, uint8_t code) {
    bool overflow = board.pieceCacheValid &&
                    ((code == WHITE_QUEEN && board.whiteQueens >= 1) || (code == WHITE_ROOK && board.whiteRooks >= 2) ||
                     (code == WHITE_BISHOP && board.whiteBishops >= 2) ||
                     (code == WHITE_KNIGHT && board.whiteKnights >= 2));
    PutPieceOnSquare(board, square, code);
    if (overflow) board.pieceCacheValid = 0;
}
