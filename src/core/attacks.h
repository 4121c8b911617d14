#pragma once
// Attack, pin and flight tests: the innermost questions of the search about one position.
// None of them looks at whose turn it is. Tests that empty a square for their duration
// write into the record and restore it before they return; they allocate nothing and
// take no lock.
#include <cstdint>
#include <cstdlib>

#include "core/chessboard.h"

// ---------------------------------------------------------------------------------------
// Line walking on the 64 squares

inline constexpr int SignOf(int x) { return (x > 0) - (x < 0); }
inline constexpr int AbsOf(int x) { return x < 0 ? -x : x; }

// King steps from one square to the other: the larger of the file and rank distances.
inline constexpr int KingDistance(int f1, int r1, int f2, int r2) {
    const int df = AbsOf(f1 - f2), dr = AbsOf(r1 - r2);
    return df > dr ? df : dr;
}
inline constexpr int KingDistance(uint8_t a, uint8_t b) {
    return KingDistance(FileOf(a), RankOf(a), FileOf(b), RankOf(b));
}

// A square on the board's edge; one of its four corners.
inline constexpr bool IsEdgeSquare(int file, int rank) { return file == 0 || file == 7 || rank == 0 || rank == 7; }
inline constexpr bool IsCornerSquare(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }

// The code of the first occupied square from (file + df, rank + dr) on in steps of
// (df, dr), 0 when the walk leaves the board; *pSquare receives the square.
inline uint8_t FindFirstPieceOnRay(const uint8_t* squares, int file, int rank, int df, int dr, uint8_t* pSquare) {
    for (int f = file + df, r = rank + dr; IsOnBoard(f, r); f += df, r += dr) {
        uint8_t code = squares[MakeSquare(f, r)];
        if (code) {
            *pSquare = MakeSquare(f, r);
            return code;
        }
    }
    return 0;
}

// Every square strictly between (f1, r1) and (f2, r2) is empty; the two squares are
// different and share a rank, file or diagonal.
inline bool IsPathBetweenEmpty(const uint8_t* squares, int f1, int r1, int f2, int r2) {
    int df = SignOf(f2 - f1), dr = SignOf(r2 - r1);
    for (int f = f1 + df, r = r1 + dr; f != f2 || r != r2; f += df, r += dr)
        if (squares[MakeSquare(f, r)]) return false;
    return true;
}

// ---------------------------------------------------------------------------------------
// Attacks on a square. Every piece blocks a line, both kings included.

// A black piece (the king included) attacks the square.
bool IsSquareAttackedByBlack(const TChessboard& board, int8_t file, int8_t rank);
// A black piece other than the king attacks the square.
bool IsSquareAttackedByBlackExceptKing(const TChessboard& board, int8_t file, int8_t rank);
// A white piece (the king included) attacks the square; walks from White's cached officers
// to the square when the piece cache is valid.
bool IsSquareAttackedByWhite(const TChessboard& board, int8_t file, int8_t rank);
// The same answer, always by scanning the lines from the square.
bool IsSquareAttackedByWhiteScanningRays(const TChessboard& board, int8_t file, int8_t rank);
// The attack tests with `square` emptied for their duration.
bool IsSquareAttackedByBlackWithSquareEmptied(TChessboard& board, int8_t file, int8_t rank, uint8_t square);
bool IsSquareAttackedByBlackExceptKingWithSquareEmptied(TChessboard& board, int8_t file, int8_t rank,
                                                        uint8_t square);

// ---------------------------------------------------------------------------------------
// Ray probes: from (file + fileStep, rank + rankStep) on, the first piece met decides.

bool IsWhiteStraightSliderOnRay(const TChessboard& board, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep);
bool IsWhiteDiagonalSliderOnRay(const TChessboard& board, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep);
// The square of the white bishop or queen met first, else 255.
uint8_t FindWhiteDiagonalSliderOnRay(const TChessboard& board, int8_t file, int8_t rank, int8_t fileStep,
                                     int8_t rankStep);

// ---------------------------------------------------------------------------------------
// Pins

// The piece on (file, rank), which lies on a line of the black (white) king, is pinned to
// that king by a slider of the other side. The caller ensures the alignment.
bool IsPinnedToBlackKing(const TChessboard& board, int8_t file, int8_t rank);
bool IsPinnedToWhiteKing(const TChessboard& board, int8_t file, int8_t rank);
// The white piece on (file, rank) is pinned to its king and is not a slider of the
// pinning line's kind (a rook pinned on a file is not, a knight there is).
bool IsWhitePiecePinned(const TChessboard& board, int8_t file, int8_t rank);

// Moving the non-king piece of the side from `from` to `to` cannot expose its own king
// along the line through `from`. Cheap geometric shortcuts first: alignment with the king,
// the edge rule (on an edge square the line from the king leaves the board right behind
// the piece unless king and piece share that edge line), a move along the line; only then
// the pin walk.
template <bool White>
inline bool IsMoveFreeOfPin(const TChessboard& board, uint8_t from, uint8_t to) {
    int kf = White ? board.whiteKingFile : board.blackKingFile;
    int kr = White ? board.whiteKingRank : board.blackKingRank;
    int sf = FileOf(from), sr = RankOf(from);
    int df = sf - kf, dr = sr - kr;
    if (df != 0 && dr != 0 && df != dr && df != -dr) return true;
    if (IsEdgeSquare(sf, sr)) {
        bool kingOnEdge = White ? IsEdgeSquare(kf, kr) : board.GetBlackKingEdgeDistance() == 0;
        if (!kingOnEdge) return true;
        bool sharedEdgeLine = (df == 0 && (sf == 0 || sf == 7)) || (dr == 0 && (sr == 0 || sr == 7));
        if (!sharedEdgeLine) return true;
    }
    int tf = FileOf(to), tr = RankOf(to);
    if (dr * (sf - tf) == (sr - tr) * df) return true;
    return White ? !IsPinnedToWhiteKing(board, int8_t(sf), int8_t(sr))
                 : !IsPinnedToBlackKing(board, int8_t(sf), int8_t(sr));
}

inline bool IsMoveFreeOfPin(const TChessboard& board, bool bWhite, uint8_t from, uint8_t to) {
    return bWhite ? IsMoveFreeOfPin<true>(board, from, to) : IsMoveFreeOfPin<false>(board, from, to);
}

// The white piece `code` on (file, rank) stands alone between the black king and a white
// slider behind it on their line, so that leaving the line gives a discovered check. A
// slider of the line's own kind screens nothing there (it gives check itself). Shortcuts
// first: the slider counters, and a piece on an edge square, behind which the line from
// the king leaves the board unless king and piece share that edge line.
inline bool IsWhitePieceScreeningCheck(const TChessboard& board, int file, int rank, uint8_t code) {
    const int kf = board.blackKingFile, kr = board.blackKingRank;
    bool straight;
    if (file == kf || rank == kr) {
        if ((code & 0x48) == 0x48 || (board.whiteRooks | board.whiteQueens) == 0) return false;
        straight = true;
    } else if (AbsOf(file - kf) == AbsOf(rank - kr)) {
        if ((code & 0x44) == 0x44 || (board.whiteBishops | board.whiteQueens) == 0) return false;
        straight = false;
    } else {
        return false;
    }
    if (!IsPathBetweenEmpty(board.squares, file, rank, kf, kr)) return false;
    if (IsEdgeSquare(file, rank)) {
        const bool sharedEdgeLine = (file == kf && (file == 0 || file == 7)) || (rank == kr && (rank == 0 || rank == 7));
        if (!sharedEdgeLine) return false;
    }
    uint8_t square;
    const uint8_t behind = FindFirstPieceOnRay(board.squares, file, rank, SignOf(file - kf), SignOf(rank - kr), &square);
    const uint8_t mask = straight ? 0x48 : 0x44;
    return (behind & mask) == mask;
}

// ---------------------------------------------------------------------------------------
// En passant captures that expose the capturer's king (the move is not made). The move
// must be an en passant capture of that side.
bool DoesBlackMoveUncoverKing(TChessboard& board, TMove move);
bool DoesWhiteMoveUncoverKing(TChessboard& board, TMove move);

// ---------------------------------------------------------------------------------------
// Flights and mobility

// The black king, lifted from (file, rank) for the test, has a neighbour to go to.
bool BlackKingHasFlightSquare(TChessboard& board, int8_t file, int8_t rank);
// The white king, lifted for the test, has a neighbour to go to.
bool WhiteKingHasFlightSquare(TChessboard& board);
// The knight on (file, rank) has a move that keeps its king covered along the knight's
// line (pins only; the king's check is not looked at).
bool BlackKnightCanMove(const TChessboard& board, int8_t file, int8_t rank);
bool WhiteKnightCanMove(const TChessboard& board, int8_t file, int8_t rank);

// With `pieceCode` put on `square`, every square strictly between the two aligned squares
// is empty. `square` is left empty afterwards, whatever it held.
bool IsLineClearWithPieceOnSquare(TChessboard& board, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                  int8_t toRank, uint8_t pieceCode, uint8_t square);
// One of the first `count` listed squares holds a black rook or queen.
bool IsBlackRookOrQueenOnAnySquare(const TChessboard& board, uint8_t count, const uint8_t* squares);
