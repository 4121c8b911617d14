#pragma once
// The board language (squares, piece codes, constant tables) and the position record.
//
// Square = 8 * rank + file, a1 = 0, h8 = 63. Piece code = kind bits + colour bit.
// In every square field 255 means no square; in the checker fields 64 means two or more.
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/move.h"

struct TSearchContext;
class TChessProblem;

// ---------------------------------------------------------------------------------------
// Piece codes

inline constexpr uint8_t KIND_KING = 1;
inline constexpr uint8_t KIND_PAWN = 2;
inline constexpr uint8_t KIND_BISHOP = 4;
inline constexpr uint8_t KIND_ROOK = 8;
inline constexpr uint8_t KIND_QUEEN = 12;  // rook bits | bishop bits
inline constexpr uint8_t KIND_KNIGHT = 16;
inline constexpr uint8_t KIND_MASK = 0x1F;

inline constexpr uint8_t COLOR_WHITE = 0x40;
inline constexpr uint8_t COLOR_BLACK = 0x80;

inline constexpr uint8_t WHITE_KING = 0x41;
inline constexpr uint8_t WHITE_PAWN = 0x42;
inline constexpr uint8_t WHITE_BISHOP = 0x44;
inline constexpr uint8_t WHITE_ROOK = 0x48;
inline constexpr uint8_t WHITE_QUEEN = 0x4C;
inline constexpr uint8_t WHITE_KNIGHT = 0x50;
inline constexpr uint8_t BLACK_KING = 0x81;
inline constexpr uint8_t BLACK_PAWN = 0x82;
inline constexpr uint8_t BLACK_BISHOP = 0x84;
inline constexpr uint8_t BLACK_ROOK = 0x88;
inline constexpr uint8_t BLACK_QUEEN = 0x8C;
inline constexpr uint8_t BLACK_KNIGHT = 0x90;

// A black pawn barred from its straight moves carries this mark (code 0xA2). For attacks,
// checks and piece counts it is a black pawn like any other.
inline constexpr uint8_t PAWN_MARK = 0x20;
inline constexpr uint8_t MARKED_BLACK_PAWN = BLACK_PAWN | PAWN_MARK;

inline constexpr uint8_t NO_SQUARE = 255;
inline constexpr uint8_t MANY_CHECKERS = 64;

inline constexpr bool IsBlackPawnCode(uint8_t code) { return (code & ~PAWN_MARK & 0xFF) == BLACK_PAWN; }
inline constexpr bool IsWhiteCode(uint8_t code) { return (code & COLOR_WHITE) != 0; }
inline constexpr bool IsBlackCode(uint8_t code) { return (code & COLOR_BLACK) != 0; }

inline constexpr uint8_t MakeSquare(int file, int rank) { return uint8_t(8 * rank + file); }
inline constexpr int FileOf(uint8_t square) { return square & 7; }
inline constexpr int RankOf(uint8_t square) { return square >> 3; }
inline constexpr bool IsOnBoard(int file, int rank) { return unsigned(file) < 8 && unsigned(rank) < 8; }
// 0 for a1's colour, 1 for the other.
inline constexpr int SquareColor(uint8_t square) { return (FileOf(square) + RankOf(square)) & 1; }

// ---------------------------------------------------------------------------------------
// Constant tables

// Distance of a file or rank to the nearest edge, and to the centre.
inline constexpr int8_t EdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};
inline constexpr int8_t CentreDistance[8] = {3, 2, 1, 0, 0, 1, 2, 3};

// The eight king directions, clockwise from down-left (up is toward rank 8).
inline constexpr int8_t KingDirectionFile[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
inline constexpr int8_t KingDirectionRank[8] = {-1, 0, 1, 1, 1, 0, -1, -1};

// The eight knight steps in ascending order of their index offset -17 .. +17.
inline constexpr int8_t KnightStepFile[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
inline constexpr int8_t KnightStepRank[8] = {-2, -2, -1, -1, 1, 1, 2, 2};

// Knight jumps: per square a class, per class the number of jumps that stay on the board
// and eight index offsets in ascending order, the last one repeated, so that a reader may
// take all eight without a bound test.
inline constexpr int KNIGHT_JUMP_CLASSES = 25;
inline constexpr uint8_t KnightJumpClass[64] = {
    19, 20, 8, 8, 8, 8, 23, 24,  // rank 1
    17, 18, 4, 4, 4, 4, 21, 22,  // rank 2
    5,  3,  0, 0, 0, 0, 2,  7,   // rank 3
    5,  3,  0, 0, 0, 0, 2,  7,   // rank 4
    5,  3,  0, 0, 0, 0, 2,  7,   // rank 5
    5,  3,  0, 0, 0, 0, 2,  7,   // rank 6
    11, 12, 1, 1, 1, 1, 15, 16,  // rank 7
    9,  10, 6, 6, 6, 6, 13, 14,  // rank 8
};

namespace board_tables_detail {
struct TKnightJumpTable {
    uint8_t count[KNIGHT_JUMP_CLASSES];
    int8_t offsets[KNIGHT_JUMP_CLASSES][8];
};
constexpr TKnightJumpTable BuildKnightJumpTable() {
    TKnightJumpTable t{};
    for (int square = 0; square < 64; ++square) {
        int c = KnightJumpClass[square];
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            int f = square % 8 + KnightStepFile[i], r = square / 8 + KnightStepRank[i];
            if (IsOnBoard(f, r)) t.offsets[c][n++] = int8_t(KnightStepRank[i] * 8 + KnightStepFile[i]);
        }
        t.count[c] = uint8_t(n);
        for (int i = n; i < 8; ++i) t.offsets[c][i] = t.offsets[c][n - 1];
    }
    return t;
}
inline constexpr TKnightJumpTable KnightJumpTable = BuildKnightJumpTable();
}  // namespace board_tables_detail

inline constexpr const uint8_t (&KnightJumpCount)[KNIGHT_JUMP_CLASSES] =
    board_tables_detail::KnightJumpTable.count;
inline constexpr const int8_t (&KnightJumpOffsets)[KNIGHT_JUMP_CLASSES][8] =
    board_tables_detail::KnightJumpTable.offsets;

// Piece values by kind (code & 0x1F): capture weights and rank values.
inline constexpr uint8_t PieceCaptureWeight[32] = {0, 10, 1, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0,
                                                   3, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr uint8_t PieceRankValue[32] = {0, 5, 1, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0,
                                               2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

namespace board_tables_detail {
constexpr std::array<uint8_t, 256> BuildLetterToPieceCode() {
    std::array<uint8_t, 256> t{};
    t['K'] = WHITE_KING, t['P'] = WHITE_PAWN, t['B'] = WHITE_BISHOP;
    t['R'] = WHITE_ROOK, t['Q'] = WHITE_QUEEN, t['N'] = WHITE_KNIGHT;
    t['k'] = BLACK_KING, t['p'] = BLACK_PAWN, t['b'] = BLACK_BISHOP;
    t['r'] = BLACK_ROOK, t['q'] = BLACK_QUEEN, t['n'] = BLACK_KNIGHT;
    return t;
}
constexpr char KindLetter(int kindAndMark) {
    switch (kindAndMark) {
        case 1: return 'K';
        case 2: return 'P';
        case 4: return 'B';
        case 8: return 'R';
        case 12: return 'Q';
        case 16: return 'N';
        default: return 'E';
    }
}
constexpr std::array<char, 256> BuildPieceCodeToLetter() {
    std::array<char, 256> t{};
    for (int code = 0; code < 256; ++code) {
        char c = KindLetter(code & 0x3F);
        t[code] = code < 0x80 ? c : char(c - 'A' + 'a');
    }
    return t;
}
}  // namespace board_tables_detail

// FEN letter -> piece code (0 for every other byte), and piece code -> letter
// ('E' / 'e' for codes that are no piece).
inline constexpr std::array<uint8_t, 256> LetterToPieceCode = board_tables_detail::BuildLetterToPieceCode();
inline constexpr std::array<char, 256> PieceCodeToLetter = board_tables_detail::BuildPieceCodeToLetter();

// Square-pair routes of a line piece: for a piece on A that should come to attack B along
// a line in one move, QueenCheckSquareIndex[64 * B + A] is 0xFFFF when A and B are equal or
// adjacent; otherwise bits 0-14 give the offset of a record in QueenCheckSquareLists and
// bit 15 says that A and B already share a line. A record is a count byte and that many
// square bytes; the first square of each direction carries 64 added.
inline constexpr uint16_t QUEEN_CHECK_NONE = 0xFFFF;
inline constexpr uint16_t QUEEN_CHECK_ALIGNED = 0x8000;
inline constexpr uint8_t QUEEN_CHECK_NEW_DIRECTION = 0x40;
inline constexpr uint32_t QueenCheckSquareListsSize = 25924;
extern const std::array<uint16_t, 4096> QueenCheckSquareIndex;
extern const std::array<uint8_t, QueenCheckSquareListsSize> QueenCheckSquareLists;

// ---------------------------------------------------------------------------------------
// The position record

// Bits of TChessboard::stateFlags.
inline constexpr uint16_t STATE_BLACK_PROMOTED_MASK = 0x0003;
inline constexpr uint16_t STATE_WHITE_MARKED_LINE = 0x0004;
inline constexpr uint16_t STATE_EDGE_DISTANCE_MASK = 0x0018;
inline constexpr int STATE_EDGE_DISTANCE_SHIFT = 3;
inline constexpr uint16_t STATE_SAVE_QUEEN_EVENT = 0x0020;
inline constexpr uint16_t STATE_SAVE_ROOK_EVENT = 0x0040;
inline constexpr uint16_t STATE_WHITE_QUEEN_PROMOTED = 0x0080;
inline constexpr uint16_t STATE_EDGE_EVENT = 0x0100;
inline constexpr uint16_t STATE_MOVE_FILTER_MARK = 0x0200;
inline constexpr uint16_t STATE_MATERIAL_PROBED = 0x0400;
inline constexpr uint16_t STATE_WRONG_ROOK_PAWN = 0x0800;
inline constexpr uint16_t STATE_SINGLE_QUEEN_EXTRA_MINOR = 0x1000;
inline constexpr uint16_t STATE_KEY_SQUARE = 0x4000;
inline constexpr uint16_t STATE_CANDIDATE_MARK = 0x8000;

// Bits of TChessboard::selectionFlags that the make-moves keep (the other bits come with
// the root's heuristic selection).
inline constexpr uint16_t SELECTION_PAWN_ENDING_FREE_KING = 0x0008;
inline constexpr uint16_t SELECTION_BLACK_BARE_KING = 0x0400;
inline constexpr uint16_t SELECTION_PRECALC_COVERED = 0x0800;

// Bits of TChessboard::playFlags.
inline constexpr uint8_t PLAY_ONE_COLOR_MASK = 0x03;
inline constexpr uint8_t PLAY_BLACK_CAPTURES_MASK = 0x0C;
inline constexpr uint8_t PLAY_WHITE_CAPTURES_MASK = 0x30;

// One chess position. The search copies it whole from ply to ply (moves are never
// unmade), so it is one flat block without owned memory. Odd pliesLeft: White to move.
struct TChessboard {
    uint8_t squares[64] = {};
    TChessProblem* problem = nullptr;
    uint8_t dlfuSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    TChessboard* parent = nullptr;
    TSearchContext* context = nullptr;
    TMove lastMove = {0, 0, 0, 0};
    uint16_t pliesLeft = 0;
    uint16_t rootPlies = 0;
    uint32_t Heur = 0;
    uint32_t HeurParams = 0;
    uint16_t selectionFlags = 0;
    uint16_t stateFlags = STATE_WHITE_MARKED_LINE;
    uint8_t playFlags = 0;
    uint8_t pass = 1;
    int8_t whiteKingFile = -1;
    int8_t whiteKingRank = -1;
    int8_t blackKingFile = -1;
    int8_t blackKingRank = -1;
    uint8_t whiteKingChecker = NO_SQUARE;
    uint8_t blackKingChecker = NO_SQUARE;
    uint8_t whiteQueens = 0;
    uint8_t blackQueens = 0;
    uint8_t whiteRooks = 0;
    uint8_t blackRooks = 0;
    uint8_t whiteBishops = 0;
    uint8_t blackBishops = 0;
    uint8_t whiteKnights = 0;
    uint8_t blackKnights = 0;
    uint8_t whitePawns = 0;
    uint8_t blackPawns = 0;
    uint8_t whiteRookSquares[2] = {NO_SQUARE, NO_SQUARE};
    uint8_t whiteBishopSquares[2] = {NO_SQUARE, NO_SQUARE};
    uint8_t whiteKnightSquares[2] = {NO_SQUARE, NO_SQUARE};
    uint8_t whiteQueenSquare = NO_SQUARE;
    uint8_t pieceCacheValid = 0;

    // A blank position: empty board, no parent, no context.
    TChessboard() = default;
    // A blank position; with bOwnContext it gets a new search context of its own whose
    // owner and root are this record (free it with FreeSearchContext).
    explicit TChessboard(bool bOwnContext);

    bool IsWhiteToMove() const { return (pliesLeft & 1) != 0; }
    uint8_t GetWhiteKingSquare() const { return MakeSquare(whiteKingFile, whiteKingRank); }
    uint8_t GetBlackKingSquare() const { return MakeSquare(blackKingFile, blackKingRank); }
    uint8_t GetBlackKingEdgeDistance() const {
        return uint8_t((stateFlags & STATE_EDGE_DISTANCE_MASK) >> STATE_EDGE_DISTANCE_SHIFT);
    }

    // Derives every field from the 64 squares and validates the position; throws
    // ChessException ("Pawns cannot occupy 1st nor 8th line of the chessboard.",
    // "Illegal number of kings.", "Both kings attacked."). With bResetHeuristics also
    // clears Heur and selectionFlags.
    bool InitFromSquares(bool bResetHeuristics);
    // The same; false where the other throws (the record is then partly derived).
    bool InitFromSquaresNoThrow(bool bResetHeuristics);
    // Recomputes both checker fields; false when both kings are attacked (the edge
    // distance is then left alone).
    bool UpdateCheckers();

    // The move is legal for the side to move: the piece's generator produces it and the
    // outside-search make-move accepts it on a copy in the next ply slot (left there).
    bool IsLegalMove(TMove move);

    // Passes on a fresh copy of the parent.
    bool MakeWhiteNullMove();
    bool MakeBlackNullMove();          // false, record unchanged, when Black was in check
    bool TryMakeWhiteNullMove();       // false, record unchanged, when White was in check

    // Counters and White's officer cache after a pawn promoted on move.to (the squares
    // are already changed by the caller).
    void UpdateCountersOnWhitePromotion(TMove move);
    void UpdateCountersOnBlackPromotion(TMove move);

    // FEN (fen.cpp). SetFromFEN: false for malformed text; set-up errors and unknown
    // figure letters throw ChessException.
    bool SetFromFEN(std::string_view text, bool* pCastlingNote, bool* pEnPassantNote);
    // Writes at most 89 characters and a zero; moveNumber 0 means compute it.
    char* WriteFEN(char* buffer, bool bPlacementOnly, int moveNumber = 0) const;
    std::string GetFEN(bool bPlacementOnly) const;
    uint8_t CountPlacementDifferences(std::string_view placement, bool bAllowTransforms) const;
    // Squares from the 6-bit text of a position identifier; no derivation. Never throws.
    bool SetSquaresFromIdText(std::string_view text);

    // Long-notation text of lastMove (move_text.cpp): the moving piece and the capture
    // are read from the parent when there is one. The buffer needs 7 bytes.
    void GetLastMoveTextToBuffer(char* buffer) const;
    TMoveRecord GetLastMoveText() const;

    // The derived fields are in range (counters, king squares, checkers, cache flag).
    bool IsRecordSane() const;

    // Short notation of lastMove (short_notation.cpp), at most 6 characters and a zero;
    // empty without a parent. FindOtherMovers fills the set with the squares of the other
    // pieces that could have made the same move and returns their count.
    void GetLastMoveShortNotation(char* buffer) const;
    uint8_t FindOtherMovers(CSmallSquareSet& others) const;
    // The long form of a short-notation text for this position ("Nf3" -> "Ng1-f3"), or
    // nothing when the text is not short notation; FindPosFrom's and the figure-letter
    // exceptions pass through.
    std::optional<std::string> ShortToLongNotation(std::string_view text) const;

    // Move checks for the user's board (move_checks.cpp). ParseMoveText reads and checks a
    // long-notation move for the side to move (it plays it on the next ply slot); it throws
    // ChessException with the reason.
    TMove ParseMoveText(std::string_view text);
    bool IsMoveRecordPlayable(const TMoveRecord& record) const;
    // 0 the side to move is not in check, 1 single check, 2 double check.
    uint8_t GetCheckKind() const;
};
static_assert(sizeof(TChessboard) == 144, "the search copies positions as 144-byte blocks");
static_assert(std::is_trivially_copyable_v<TChessboard>);
static_assert(std::is_trivially_destructible_v<TChessboard>);

// White's (Black's) pieces attacking the square. pairs (optional) receives (file, rank)
// byte pairs, count (optional) is incremented per pair. The king is never listed but
// counts. Result: 255 none, the square of the only attacker, or 64 for two or more.
uint8_t CollectWhiteAttackersOfSquare(const TChessboard& board, int8_t file, int8_t rank,
                                      uint8_t* pairs = nullptr, uint64_t* count = nullptr);
uint8_t CollectBlackAttackersOfSquare(const TChessboard& board, int8_t file, int8_t rank,
                                      uint8_t* pairs = nullptr, uint64_t* count = nullptr);

// Stores the code and adds the piece to the derived fields; does not remove what stood
// on the square.
void PutPieceOnSquare(TChessboard& board, uint8_t square, uint8_t code);

// Lifts a piece for the life of the object.
class CTemporaryPieceRemoval {
public:
    CTemporaryPieceRemoval(TChessboard* pBoard, uint8_t square);
    ~CTemporaryPieceRemoval();
    CTemporaryPieceRemoval(const CTemporaryPieceRemoval&) = delete;
    CTemporaryPieceRemoval& operator=(const CTemporaryPieceRemoval&) = delete;

    TChessboard* m_pBoard;
    uint8_t m_chPiece;
    uint8_t m_chSquare;
};

// Makes a move on the board only (no legality, checkers, lastMove or pliesLeft) for the
// life of the object.
class CTemporaryMove {
public:
    CTemporaryMove(TChessboard* pBoard, uint8_t from, uint8_t to, uint8_t promotionKind);
    ~CTemporaryMove();
    CTemporaryMove(const CTemporaryMove&) = delete;
    CTemporaryMove& operator=(const CTemporaryMove&) = delete;

    TChessboard* m_pBoard;
    uint8_t m_chMoving;
    uint8_t m_chPlaced;
    uint8_t m_chCaptured;
    uint8_t m_chFrom;
    uint8_t m_chTo;
};

// "e4" -> 28 (file letter in either case). Throws ChessException "Error in String2Square() "
// followed by the text for anything else. Characters after the second are ignored.
int String2Square(std::string_view text);
