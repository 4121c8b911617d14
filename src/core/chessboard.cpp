#include "core/chessboard.h"

#include <algorithm>
#include <cstdlib>

#include "core/attacks.h"
#include "core/chess_exception.h"
#include "core/make_move.h"
#include "parallel/search_context.h"

// ---------------------------------------------------------------------------------------
// Queen check-line routes, computed by the compiler.

namespace {

constexpr bool SharesLine(int fa, int ra, int fb, int rb) {
    int df = fa - fb, dr = ra - rb;
    return df == 0 || dr == 0 || df == dr || df == -dr;
}

// Writes the record of the pair (origin a, target b) at out[p] and returns the new write
// position; with out null it only counts.
constexpr uint32_t WriteQueenCheckRecord(int a, int b, uint8_t* out, uint32_t p) {
    int fa = a % 8, ra = a / 8, fb = b % 8, rb = b / 8;
    bool aligned = SharesLine(fa, ra, fb, rb);
    int sx = SignOf(fb - fa), sy = SignOf(rb - ra);
    uint32_t start = p++;
    int n = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            if (aligned && ((dx == sx && dy == sy) || (dx == -sx && dy == -sy))) continue;
            bool first = true;
            for (int f = fa + dx, r = ra + dy; IsOnBoard(f, r); f += dx, r += dy) {
                if (!SharesLine(f, r, fb, rb)) continue;
                if (out) out[p] = uint8_t(8 * r + f + (first ? QUEEN_CHECK_NEW_DIRECTION : 0));
                ++p;
                ++n;
                first = false;
            }
        }
    }
    if (out) out[start] = uint8_t(n);
    return p;
}

constexpr bool IsNearPair(int a, int b) {
    int df = a % 8 - b % 8, dr = a / 8 - b / 8;
    return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

constexpr uint32_t CountQueenCheckBytes() {
    uint32_t p = 0;
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            if (!IsNearPair(a, b)) p = WriteQueenCheckRecord(a, b, nullptr, p);
    return p;
}

struct TQueenCheckTables {
    std::array<uint16_t, 4096> index;
    std::array<uint8_t, QueenCheckSquareListsSize> lists;
};

TQueenCheckTables BuildQueenCheckTables() {
    // The record offsets must stay within 15 bits and the lists within their array.
    if (CountQueenCheckBytes() != QueenCheckSquareListsSize) std::abort();
    TQueenCheckTables t{};
    uint32_t p = 0;
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            if (IsNearPair(a, b)) {
                t.index[64 * b + a] = QUEEN_CHECK_NONE;
                continue;
            }
            bool aligned = SharesLine(a % 8, a / 8, b % 8, b / 8);
            t.index[64 * b + a] = uint16_t(p | (aligned ? QUEEN_CHECK_ALIGNED : 0));
            p = WriteQueenCheckRecord(a, b, t.lists.data(), p);
        }
    }
    return t;
}

// Built once before the main routine runs; read-only afterwards.
const TQueenCheckTables& GetQueenCheckTables() {
    static const TQueenCheckTables tables = BuildQueenCheckTables();
    return tables;
}

}  // namespace

const std::array<uint16_t, 4096> QueenCheckSquareIndex = GetQueenCheckTables().index;
const std::array<uint8_t, QueenCheckSquareListsSize> QueenCheckSquareLists = GetQueenCheckTables().lists;

// ---------------------------------------------------------------------------------------
// The position record

TChessboard::TChessboard(bool bOwnContext) : TChessboard() {
    if (bOwnContext) {
        context = new TSearchContext(this);
        context->m_SearchData.m_pOwnerPos = this;
    }
}

namespace {

enum class ESetUpError { None, PawnOnEdgeRank, KingCount, BothKingsAttacked };

const char* SetUpMessage(ESetUpError e) {
    switch (e) {
        case ESetUpError::PawnOnEdgeRank: return "Pawns cannot occupy 1st nor 8th line of the chessboard.";
        case ESetUpError::KingCount: return "Illegal number of kings.";
        case ESetUpError::BothKingsAttacked: return "Both kings attacked.";
        default: return "";
    }
}

// Adds a white rook, bishop or knight to the officer cache as the set-up meets it.
inline void CacheWhiteOfficer(TChessboard& b, uint8_t& counter, uint8_t* cache, uint8_t square) {
    if (b.pieceCacheValid) {
        if (counter >= 2)
            b.pieceCacheValid = 0;
        else
            cache[counter] = square;
    }
    ++counter;
}

inline void WriteEdgeDistance(TChessboard& b) {
    int f = b.blackKingFile, r = b.blackKingRank;
    int d = IsOnBoard(f, r) ? std::min(EdgeDistance[f], EdgeDistance[r]) : 0;
    b.stateFlags = uint16_t((b.stateFlags & ~STATE_EDGE_DISTANCE_MASK) | (d << STATE_EDGE_DISTANCE_SHIFT));
}

inline bool HasWhiteKing(const TChessboard& b) { return IsOnBoard(b.whiteKingFile, b.whiteKingRank); }
inline bool HasBlackKing(const TChessboard& b) { return IsOnBoard(b.blackKingFile, b.blackKingRank); }

void ComputeCheckerFields(TChessboard& b) {
    b.whiteKingChecker = HasWhiteKing(b) ? CollectBlackAttackersOfSquare(b, b.whiteKingFile, b.whiteKingRank)
                                         : NO_SQUARE;
    b.blackKingChecker = HasBlackKing(b) ? CollectWhiteAttackersOfSquare(b, b.blackKingFile, b.blackKingRank)
                                         : NO_SQUARE;
}

ESetUpError DeriveFromSquares(TChessboard& b, bool bResetHeuristics) {
    b.whiteQueens = b.blackQueens = b.whiteRooks = b.blackRooks = 0;
    b.whiteBishops = b.blackBishops = b.whiteKnights = b.blackKnights = 0;
    b.whitePawns = b.blackPawns = 0;
    b.pieceCacheValid = 1;
    int whiteKings = 0, blackKings = 0;
    for (int sq = 0; sq < 64; ++sq) {
        uint8_t code = b.squares[sq];
        if (code == 0) continue;
        int file = sq & 7, rank = sq >> 3;
        bool edgeRank = rank == 0 || rank == 7;
        switch (code) {
            case WHITE_KING:
                b.whiteKingFile = int8_t(file), b.whiteKingRank = int8_t(rank);
                ++whiteKings;
                break;
            case WHITE_PAWN:
                if (edgeRank) return ESetUpError::PawnOnEdgeRank;
                ++b.whitePawns;
                break;
            case WHITE_BISHOP:
                if (b.pieceCacheValid) {
                    if (b.whiteBishops >= 2 ||
                        (b.whiteBishops == 1 && SquareColor(uint8_t(sq)) == SquareColor(b.whiteBishopSquares[0])))
                        b.pieceCacheValid = 0;
                    else
                        b.whiteBishopSquares[b.whiteBishops] = uint8_t(sq);
                }
                ++b.whiteBishops;
                break;
            case WHITE_ROOK: CacheWhiteOfficer(b, b.whiteRooks, b.whiteRookSquares, uint8_t(sq)); break;
            case WHITE_KNIGHT: CacheWhiteOfficer(b, b.whiteKnights, b.whiteKnightSquares, uint8_t(sq)); break;
            case WHITE_QUEEN:
                if (b.pieceCacheValid) {
                    if (b.whiteQueens >= 1)
                        b.pieceCacheValid = 0;
                    else
                        b.whiteQueenSquare = uint8_t(sq);
                }
                ++b.whiteQueens;
                break;
            case BLACK_KING:
                b.blackKingFile = int8_t(file), b.blackKingRank = int8_t(rank);
                ++blackKings;
                break;
            case BLACK_PAWN:
            case MARKED_BLACK_PAWN:
                if (edgeRank) return ESetUpError::PawnOnEdgeRank;
                ++b.blackPawns;
                break;
            case BLACK_BISHOP: ++b.blackBishops; break;
            case BLACK_ROOK: ++b.blackRooks; break;
            case BLACK_QUEEN: ++b.blackQueens; break;
            case BLACK_KNIGHT: ++b.blackKnights; break;
            default: break;  // stray bits or no known kind: not a piece for the set-up
        }
    }
    if (whiteKings != 1 || blackKings != 1) return ESetUpError::KingCount;
    ComputeCheckerFields(b);
    b.playFlags &= PLAY_ONE_COLOR_MASK | 0xC0;
    WriteEdgeDistance(b);
    if (b.whiteKingChecker < 128 && b.blackKingChecker < 128) return ESetUpError::BothKingsAttacked;
    if (bResetHeuristics) {
        b.selectionFlags = 0;
        b.Heur = 0;
    }
    return ESetUpError::None;
}

}  // namespace

bool TChessboard::InitFromSquares(bool bResetHeuristics) {
    ESetUpError e = DeriveFromSquares(*this, bResetHeuristics);
    if (e != ESetUpError::None) throw ChessException(SetUpMessage(e));
    return true;
}

bool TChessboard::InitFromSquaresNoThrow(bool bResetHeuristics) {
    return DeriveFromSquares(*this, bResetHeuristics) == ESetUpError::None;
}

bool TChessboard::UpdateCheckers() {
    ComputeCheckerFields(*this);
    if (whiteKingChecker < 128 && blackKingChecker < 128) return false;
    WriteEdgeDistance(*this);
    return true;
}

// ---------------------------------------------------------------------------------------
// Attackers of a square

namespace {

template <bool White>
uint8_t CollectAttackers(const TChessboard& b, int8_t file, int8_t rank, uint8_t* pairs, uint64_t* count) {
    constexpr uint8_t knight = White ? WHITE_KNIGHT : BLACK_KNIGHT;
    constexpr uint8_t diagonalMask = White ? 0x44 : 0x84;
    constexpr uint8_t straightMask = White ? 0x48 : 0x88;
    constexpr int pawnRankStep = White ? -1 : 1;  // where an attacking pawn stands

    uint8_t r = NO_SQUARE;
    int kf = White ? b.whiteKingFile : b.blackKingFile;
    int kr = White ? b.whiteKingRank : b.blackKingRank;
    if (IsOnBoard(kf, kr) && kf - file >= -1 && kf - file <= 1 && kr - rank >= -1 && kr - rank <= 1)
        r = MakeSquare(kf, kr);

    auto add = [&](int f, int rk) {
        if (pairs) {
            pairs[0] = uint8_t(f), pairs[1] = uint8_t(rk);
            pairs += 2;
        }
        if (count) ++*count;
        r = r == NO_SQUARE ? MakeSquare(f, rk) : MANY_CHECKERS;
    };
    auto isOwnPawn = [](uint8_t code) { return White ? code == WHITE_PAWN : IsBlackPawnCode(code); };

    int pr = rank + pawnRankStep;
    if (file - 1 >= 0 && unsigned(pr) < 8 && isOwnPawn(b.squares[MakeSquare(file - 1, pr)])) add(file - 1, pr);
    if (file + 1 < 8 && unsigned(pr) < 8 && isOwnPawn(b.squares[MakeSquare(file + 1, pr)])) add(file + 1, pr);

    if (White ? b.whiteKnights : b.blackKnights) {
        static constexpr int8_t df[8] = {-2, 2, -1, 1, -2, 2, -1, 1};
        static constexpr int8_t dr[8] = {-1, -1, -2, -2, 1, 1, 2, 2};
        for (int i = 0; i < 8; ++i) {
            int f = file + df[i], rk = rank + dr[i];
            if (IsOnBoard(f, rk) && b.squares[MakeSquare(f, rk)] == knight) add(f, rk);
        }
    }

    auto scan = [&](int sf, int sr, uint8_t mask) {
        for (int f = file + sf, rk = rank + sr; IsOnBoard(f, rk); f += sf, rk += sr) {
            uint8_t code = b.squares[MakeSquare(f, rk)];
            if (code == 0) continue;
            if ((code & mask) == mask) add(f, rk);
            return;
        }
    };
    if (White ? (b.whiteBishops | b.whiteQueens) : (b.blackBishops | b.blackQueens)) {
        scan(1, 1, diagonalMask);
        scan(1, -1, diagonalMask);
        scan(-1, 1, diagonalMask);
        scan(-1, -1, diagonalMask);
    }
    if (White ? (b.whiteRooks | b.whiteQueens) : (b.blackRooks | b.blackQueens)) {
        scan(0, -1, straightMask);
        scan(0, 1, straightMask);
        scan(-1, 0, straightMask);
        scan(1, 0, straightMask);
    }
    return r;
}

}  // namespace

uint8_t CollectWhiteAttackersOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pairs,
                                      uint64_t* count) {
    return CollectAttackers<true>(board, file, rank, pairs, count);
}

uint8_t CollectBlackAttackersOfSquare(const TChessboard& board, int8_t file, int8_t rank, uint8_t* pairs,
                                      uint64_t* count) {
    return CollectAttackers<false>(board, file, rank, pairs, count);
}

// ---------------------------------------------------------------------------------------
// Putting pieces on and off the board

void PutPieceOnSquare(TChessboard& b, uint8_t square, uint8_t code) {
    b.squares[square] = code;
    auto cacheOfficer = [&](uint8_t& counter, uint8_t* cache) {
        if (b.pieceCacheValid && counter < 2) cache[counter] = square;
        ++counter;
    };
    switch (code) {
        case WHITE_KING:
            b.whiteKingFile = int8_t(FileOf(square)), b.whiteKingRank = int8_t(RankOf(square));
            break;
        case WHITE_PAWN: ++b.whitePawns; break;
        case WHITE_BISHOP: cacheOfficer(b.whiteBishops, b.whiteBishopSquares); break;
        case WHITE_ROOK: cacheOfficer(b.whiteRooks, b.whiteRookSquares); break;
        case WHITE_KNIGHT: cacheOfficer(b.whiteKnights, b.whiteKnightSquares); break;
        case WHITE_QUEEN:
            if (b.pieceCacheValid && b.whiteQueens == 0) b.whiteQueenSquare = square;
            ++b.whiteQueens;
            break;
        case BLACK_KING:
            b.blackKingFile = int8_t(FileOf(square)), b.blackKingRank = int8_t(RankOf(square));
            WriteEdgeDistance(b);
            break;
        case BLACK_PAWN:
        case MARKED_BLACK_PAWN: ++b.blackPawns; break;
        case BLACK_BISHOP: ++b.blackBishops; break;
        case BLACK_ROOK: ++b.blackRooks; break;
        case BLACK_QUEEN: ++b.blackQueens; break;
        case BLACK_KNIGHT: ++b.blackKnights; break;
        default: break;
    }
}

namespace {

// Takes the piece standing on square off the counters (the square itself is left alone).
// A white rook, bishop or knight that was the first cache entry hands its place to the
// second one.
void DropPieceFromCounters(TChessboard& b, uint8_t square, uint8_t code) {
    auto dropOfficer = [&](uint8_t& counter, uint8_t* cache) {
        if (counter >= 2 && b.pieceCacheValid && square == cache[0]) cache[0] = cache[1];
        --counter;
    };
    switch (code) {
        case WHITE_PAWN: --b.whitePawns; break;
        case WHITE_BISHOP: dropOfficer(b.whiteBishops, b.whiteBishopSquares); break;
        case WHITE_ROOK: dropOfficer(b.whiteRooks, b.whiteRookSquares); break;
        case WHITE_KNIGHT: dropOfficer(b.whiteKnights, b.whiteKnightSquares); break;
        case WHITE_QUEEN: --b.whiteQueens; break;
        case BLACK_PAWN:
        case MARKED_BLACK_PAWN: --b.blackPawns; break;
        case BLACK_BISHOP: --b.blackBishops; break;
        case BLACK_ROOK: --b.blackRooks; break;
        case BLACK_QUEEN: --b.blackQueens; break;
        case BLACK_KNIGHT: --b.blackKnights; break;
        default: break;  // kings keep their file and rank
    }
}

}  // namespace

CTemporaryPieceRemoval::CTemporaryPieceRemoval(TChessboard* pBoard, uint8_t square)
    : m_pBoard(pBoard), m_chPiece(pBoard->squares[square]), m_chSquare(square) {
    pBoard->squares[square] = 0;
    DropPieceFromCounters(*pBoard, square, m_chPiece);
}

CTemporaryPieceRemoval::~CTemporaryPieceRemoval() { PutPieceOnSquare(*m_pBoard, m_chSquare, m_chPiece); }

CTemporaryMove::CTemporaryMove(TChessboard* pBoard, uint8_t from, uint8_t to, uint8_t promotionKind)
    : m_pBoard(pBoard),
      m_chMoving(pBoard->squares[from]),
      m_chPlaced(pBoard->squares[from]),
      m_chCaptured(pBoard->squares[to]),
      m_chFrom(from),
      m_chTo(to) {
    TChessboard& b = *pBoard;
    b.squares[from] = 0;
    if (m_chMoving & KIND_KING) {
        if (m_chCaptured) {
            b.squares[to] = 0;
            DropPieceFromCounters(b, to, m_chCaptured);
        }
        b.squares[to] = m_chMoving;
        int8_t f = int8_t(FileOf(to)), r = int8_t(RankOf(to));
        if (m_chMoving & COLOR_WHITE)
            b.whiteKingFile = f, b.whiteKingRank = r;
        else
            b.blackKingFile = f, b.blackKingRank = r;
        return;
    }
    DropPieceFromCounters(b, from, m_chMoving);
    if (m_chCaptured) {
        b.squares[to] = 0;
        DropPieceFromCounters(b, to, m_chCaptured);
    }
    if (m_chMoving == WHITE_PAWN && RankOf(to) == 7)
        m_chPlaced = promotionKind ? uint8_t((promotionKind & KIND_MASK) | COLOR_WHITE) : WHITE_QUEEN;
    else if (IsBlackPawnCode(m_chMoving) && RankOf(to) == 0)
        m_chPlaced = promotionKind ? uint8_t((promotionKind & KIND_MASK) | COLOR_BLACK) : BLACK_QUEEN;
    PutPieceOnSquare(b, to, m_chPlaced);
}

CTemporaryMove::~CTemporaryMove() {
    TChessboard& b = *m_pBoard;
    if (m_chMoving & KIND_KING) {
        b.squares[m_chTo] = 0;
        if (m_chCaptured) PutPieceOnSquare(b, m_chTo, m_chCaptured);
        b.squares[m_chFrom] = m_chMoving;
        int8_t f = int8_t(FileOf(m_chFrom)), r = int8_t(RankOf(m_chFrom));
        if (m_chMoving & COLOR_WHITE)
            b.whiteKingFile = f, b.whiteKingRank = r;
        else
            b.blackKingFile = f, b.blackKingRank = r;
        return;
    }
    b.squares[m_chTo] = 0;
    DropPieceFromCounters(b, m_chTo, m_chPlaced);
    if (m_chCaptured) PutPieceOnSquare(b, m_chTo, m_chCaptured);
    PutPieceOnSquare(b, m_chFrom, m_chMoving);
}

// ---------------------------------------------------------------------------------------
// Null moves and promotion bookkeeping

namespace {

// The side's null move: its king's square as from and to, one ply less, no repetition
// mark, and the other king's checker field as it was before the move.
template <bool White>
void MakeNullMove(TChessboard& b) {
    const TChessboard& before = b.parent ? *b.parent : b;
    const uint8_t checker = White ? before.blackKingChecker : before.whiteKingChecker;
    b.lastMove.from = b.lastMove.to = White ? b.GetWhiteKingSquare() : b.GetBlackKingSquare();
    b.lastMove.kind = 0;
    --b.pliesLeft;
    ClearPlyMark(b);
    (White ? b.blackKingChecker : b.whiteKingChecker) = checker;
}

}  // namespace

bool TChessboard::MakeWhiteNullMove() {
    MakeNullMove<true>(*this);
    return true;
}

bool TChessboard::MakeBlackNullMove() {
    const TChessboard& before = parent ? *parent : *this;
    if (before.blackKingChecker < 128) return false;
    MakeNullMove<false>(*this);
    return true;
}

bool TChessboard::TryMakeWhiteNullMove() {
    const TChessboard& before = parent ? *parent : *this;
    if (before.whiteKingChecker != NO_SQUARE) return false;
    return MakeWhiteNullMove();
}

void TChessboard::UpdateCountersOnWhitePromotion(TMove move) {
    --whitePawns;
    switch (move.kind & MOVE_KIND_MASK) {
        case KIND_KNIGHT: CacheWhiteOfficer(*this, whiteKnights, whiteKnightSquares, move.to); break;
        case KIND_ROOK: CacheWhiteOfficer(*this, whiteRooks, whiteRookSquares, move.to); break;
        case KIND_QUEEN:
            ++whiteQueens;
            if (pieceCacheValid) {
                if (whiteQueens > 1)
                    pieceCacheValid = 0;
                else
                    whiteQueenSquare = move.to;
            }
            break;
        case KIND_BISHOP:
            if (pieceCacheValid) {
                if (whiteBishops == 0)
                    whiteBishopSquares[0] = move.to;
                else if (whiteBishops == 1 && SquareColor(move.to) != SquareColor(whiteBishopSquares[0]))
                    whiteBishopSquares[1] = move.to;
                else
                    pieceCacheValid = 0;
            }
            ++whiteBishops;
            break;
        default: break;
    }
}

void TChessboard::UpdateCountersOnBlackPromotion(TMove move) {
    --blackPawns;
    switch (move.kind & MOVE_KIND_MASK) {
        case KIND_BISHOP: ++blackBishops; break;
        case KIND_ROOK: ++blackRooks; break;
        case KIND_QUEEN: ++blackQueens; break;
        case KIND_KNIGHT: ++blackKnights; break;
        default: break;
    }
}

// ---------------------------------------------------------------------------------------

int String2Square(std::string_view text) {
    char f = text.size() > 0 ? text[0] : '\0';
    char r = text.size() > 1 ? text[1] : '\0';
    if (f >= 'A' && f <= 'Z') f = char(f - 'A' + 'a');
    if (f < 'a' || f > 'h' || r < '1' || r > '8')
        throw ChessException(std::string("Error in String2Square() ") + std::string(text));
    return (f - 'a') + 8 * (r - '1');
}
