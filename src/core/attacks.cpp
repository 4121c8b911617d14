#include "core/attacks.h"

#include "core/lines.h"

namespace {

inline bool SliderOnRay(const uint8_t* squares, int file, int rank, int df, int dr, uint8_t mask) {
    uint8_t square = 0;
    uint8_t code = FindFirstPieceOnRay(squares, file, rank, df, dr, &square);
    return (code & mask) == mask;
}

// The white officers of the piece cache that reach the square along a clear line.
bool IsSquareAttackedByCachedWhiteOfficer(const TChessboard& b, int file, int rank) {
    uint8_t target = MakeSquare(file, rank);
    auto reaches = [&](uint8_t from, bool straight, bool diagonal) {
        if (from == target) return false;
        int f = FileOf(from), r = RankOf(from);
        bool aligned = (straight && (f == file || r == rank)) || (diagonal && AbsOf(f - file) == AbsOf(r - rank));
        return aligned && IsPathBetweenEmpty(b.squares, file, rank, f, r);
    };
    if (b.whiteQueens >= 1 && reaches(b.whiteQueenSquare, true, true)) return true;
    for (int i = 0; i < b.whiteRooks && i < 2; ++i)
        if (reaches(b.whiteRookSquares[i], true, false)) return true;
    for (int i = 0; i < b.whiteBishops && i < 2; ++i)
        if (reaches(b.whiteBishopSquares[i], false, true)) return true;
    return false;
}

template <bool White, bool WithKing, bool UseCache>
bool IsSquareAttacked(const TChessboard& b, int file, int rank) {
    if constexpr (WithKing) {
        int kf = White ? b.whiteKingFile : b.blackKingFile;
        int kr = White ? b.whiteKingRank : b.blackKingRank;
        if (AbsOf(kf - file) <= 1 && AbsOf(kr - rank) <= 1) return true;
    }
    if constexpr (White) {
        if (rank >= 2) {
            if (file >= 1 && b.squares[MakeSquare(file - 1, rank - 1)] == WHITE_PAWN) return true;
            if (file <= 6 && b.squares[MakeSquare(file + 1, rank - 1)] == WHITE_PAWN) return true;
        }
    } else {
        if (rank <= 5) {
            if (file >= 1 && (b.squares[MakeSquare(file - 1, rank + 1)] & 0x82) == 0x82) return true;
            if (file <= 6 && (b.squares[MakeSquare(file + 1, rank + 1)] & 0x82) == 0x82) return true;
        }
    }
    uint8_t target = MakeSquare(file, rank);
    if (White ? b.whiteKnights : b.blackKnights) {
        constexpr uint8_t knight = White ? WHITE_KNIGHT : BLACK_KNIGHT;
        const int8_t* offsets = KnightJumpOffsets[KnightJumpClass[target]];
        for (int i = 0; i < 8; ++i)
            if (b.squares[target + offsets[i]] == knight) return true;
    }
    if constexpr (White && UseCache) {
        if (b.pieceCacheValid) return IsSquareAttackedByCachedWhiteOfficer(b, file, rank);
    }
    constexpr uint8_t diagonal = White ? 0x44 : 0x84;
    constexpr uint8_t straight = White ? 0x48 : 0x88;
    if (White ? (b.whiteBishops + b.whiteQueens) : (b.blackBishops + b.blackQueens)) {
        if (SliderOnRay(b.squares, file, rank, 1, 1, diagonal) || SliderOnRay(b.squares, file, rank, -1, 1, diagonal) ||
            SliderOnRay(b.squares, file, rank, 1, -1, diagonal) || SliderOnRay(b.squares, file, rank, -1, -1, diagonal))
            return true;
    }
    if (White ? (b.whiteRooks + b.whiteQueens) : (b.blackRooks + b.blackQueens)) {
        if (SliderOnRay(b.squares, file, rank, 0, -1, straight) || SliderOnRay(b.squares, file, rank, 0, 1, straight) ||
            SliderOnRay(b.squares, file, rank, -1, 0, straight) || SliderOnRay(b.squares, file, rank, 1, 0, straight))
            return true;
    }
    return false;
}

// Pin walk of the piece on (file, rank) to the king on (kf, kr); white pinners when
// WhitePinners.
template <bool WhitePinners>
bool IsPinnedToKing(const TChessboard& b, int file, int rank, int kf, int kr) {
    int df = SignOf(kf - file), dr = SignOf(kr - rank);  // toward the king
    if (!IsPathBetweenEmpty(b.squares, file, rank, kf, kr)) return false;
    bool straight = df == 0 || dr == 0;
    if (straight) {
        if ((WhitePinners ? b.whiteRooks + b.whiteQueens : b.blackRooks + b.blackQueens) == 0) return false;
    } else {
        if ((WhitePinners ? b.whiteBishops + b.whiteQueens : b.blackBishops + b.blackQueens) == 0) return false;
    }
    uint8_t mask = WhitePinners ? (straight ? 0x48 : 0x44) : (straight ? 0x88 : 0x84);
    return SliderOnRay(b.squares, file, rank, -df, -dr, mask);
}

}  // namespace

bool IsSquareAttackedByBlack(const TChessboard& board, int8_t file, int8_t rank) {
    return IsSquareAttacked<false, true, false>(board, file, rank);
}

bool IsSquareAttackedByBlackExceptKing(const TChessboard& board, int8_t file, int8_t rank) {
    return IsSquareAttacked<false, false, false>(board, file, rank);
}

bool IsSquareAttackedByWhite(const TChessboard& board, int8_t file, int8_t rank) {
    return IsSquareAttacked<true, true, true>(board, file, rank);
}

bool IsSquareAttackedByWhiteScanningRays(const TChessboard& board, int8_t file, int8_t rank) {
    return IsSquareAttacked<true, true, false>(board, file, rank);
}

bool IsSquareAttackedByBlackWithSquareEmptied(TChessboard& board, int8_t file, int8_t rank, uint8_t square) {
    uint8_t saved = board.squares[square];
    board.squares[square] = 0;
    bool result = IsSquareAttackedByBlack(board, file, rank);
    board.squares[square] = saved;
    return result;
}

bool IsSquareAttackedByBlackExceptKingWithSquareEmptied(TChessboard& board, int8_t file, int8_t rank,
                                                        uint8_t square) {
    uint8_t saved = board.squares[square];
    board.squares[square] = 0;
    bool result = IsSquareAttackedByBlackExceptKing(board, file, rank);
    board.squares[square] = saved;
    return result;
}

bool IsWhiteStraightSliderOnRay(const TChessboard& board, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep) {
    return SliderOnRay(board.squares, file, rank, fileStep, rankStep, 0x48);
}

bool IsWhiteDiagonalSliderOnRay(const TChessboard& board, int8_t file, int8_t rank, int8_t fileStep,
                                int8_t rankStep) {
    return SliderOnRay(board.squares, file, rank, fileStep, rankStep, 0x44);
}

uint8_t FindWhiteDiagonalSliderOnRay(const TChessboard& board, int8_t file, int8_t rank, int8_t fileStep,
                                     int8_t rankStep) {
    uint8_t square = 0;
    uint8_t code = FindFirstPieceOnRay(board.squares, file, rank, fileStep, rankStep, &square);
    return (code & 0x44) == 0x44 ? square : NO_SQUARE;
}

bool IsPinnedToBlackKing(const TChessboard& board, int8_t file, int8_t rank) {
    return IsPinnedToKing<true>(board, file, rank, board.blackKingFile, board.blackKingRank);
}

bool IsPinnedToWhiteKing(const TChessboard& board, int8_t file, int8_t rank) {
    return IsPinnedToKing<false>(board, file, rank, board.whiteKingFile, board.whiteKingRank);
}

bool IsWhitePiecePinned(const TChessboard& board, int8_t file, int8_t rank) {
    int kf = board.whiteKingFile, kr = board.whiteKingRank;
    uint8_t code = board.squares[MakeSquare(file, rank)];
    int df = file - kf, dr = rank - kr;
    uint8_t pinnerMask;
    if (df == 0 || dr == 0) {
        if (code & KIND_ROOK) return false;
        pinnerMask = 0x88;
    } else if (AbsOf(df) == AbsOf(dr)) {
        if (code & KIND_BISHOP) return false;
        pinnerMask = 0x84;
    } else {
        return false;
    }
    if (!IsPathBetweenEmpty(board.squares, file, rank, kf, kr)) return false;
    return SliderOnRay(board.squares, file, rank, SignOf(df), SignOf(dr), pinnerMask);
}

// The capturing pawn's own pin first; then the lines through the captured pawn's square.
bool DoesBlackMoveUncoverKing(TChessboard& board, TMove move) {
    return !IsMoveFreeOfPin<false>(board, move.from, move.to) || DoesBlackEnPassantCaptureExposeKing(board, move);
}

bool DoesWhiteMoveUncoverKing(TChessboard& board, TMove move) {
    return !IsMoveFreeOfPin<true>(board, move.from, move.to) || DoesWhiteEnPassantCaptureExposeKing(board, move);
}

bool BlackKingHasFlightSquare(TChessboard& board, int8_t file, int8_t rank) {
    uint8_t from = MakeSquare(file, rank);
    uint8_t saved = board.squares[from];
    board.squares[from] = 0;
    bool found = false;
    for (int f = file - 1; f <= file + 1 && !found; ++f) {
        for (int r = rank - 1; r <= rank + 1; ++r) {
            if ((f == file && r == rank) || !IsOnBoard(f, r)) continue;
            if (board.squares[MakeSquare(f, r)] & COLOR_BLACK) continue;
            if (!IsSquareAttackedByWhite(board, int8_t(f), int8_t(r))) {
                found = true;
                break;
            }
        }
    }
    board.squares[from] = saved;
    return found;
}

bool WhiteKingHasFlightSquare(TChessboard& board) {
    int file = board.whiteKingFile, rank = board.whiteKingRank;
    uint8_t from = MakeSquare(file, rank);
    board.squares[from] = 0;
    static constexpr int8_t stepFile[8] = {0, -1, 1, 0, -1, 1, -1, 1};
    static constexpr int8_t stepRank[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
    bool found = false;
    for (int i = 0; i < 8; ++i) {
        int f = file + stepFile[i], r = rank + stepRank[i];
        if (!IsOnBoard(f, r) || (board.squares[MakeSquare(f, r)] & COLOR_WHITE)) continue;
        if (!IsSquareAttackedByBlack(board, int8_t(f), int8_t(r))) {
            found = true;
            break;
        }
    }
    board.squares[from] = WHITE_KING;
    return found;
}

namespace {

template <bool White>
bool KnightCanMove(const TChessboard& b, int file, int rank) {
    uint8_t from = MakeSquare(file, rank);
    uint8_t cls = KnightJumpClass[from];
    for (int i = 0; i < KnightJumpCount[cls]; ++i) {
        uint8_t to = uint8_t(from + KnightJumpOffsets[cls][i]);
        if (b.squares[to] & (White ? COLOR_WHITE : COLOR_BLACK)) continue;
        if (IsMoveFreeOfPin<White>(b, from, to)) return true;
    }
    return false;
}

}  // namespace

bool BlackKnightCanMove(const TChessboard& board, int8_t file, int8_t rank) {
    return KnightCanMove<false>(board, file, rank);
}

bool WhiteKnightCanMove(const TChessboard& board, int8_t file, int8_t rank) {
    return KnightCanMove<true>(board, file, rank);
}

bool IsLineClearWithPieceOnSquare(TChessboard& board, int8_t fromFile, int8_t fromRank, int8_t toFile,
                                  int8_t toRank, uint8_t pieceCode, uint8_t square) {
    board.squares[square] = pieceCode;
    bool clear = IsPathBetweenEmpty(board.squares, fromFile, fromRank, toFile, toRank);
    board.squares[square] = 0;
    return clear;
}

bool IsBlackRookOrQueenOnAnySquare(const TChessboard& board, uint8_t count, const uint8_t* squares) {
    for (int i = 0; i < count; ++i)
        if ((board.squares[squares[i]] & 0x88) == 0x88) return true;
    return false;
}
