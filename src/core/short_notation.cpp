#include "core/short_notation.h"

#include <cstring>

#include "core/attacks.h"
#include "core/chess_exception.h"
#include "core/make_move.h"
#include "core/move_text.h"
#include "core/figure_letters.h"
#include "platform/narrow_text.h"

namespace {

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

[[noreturn]] void FailFindPosFrom() { throw ChessException("Error in FindPosFrom()"); }

// Every square strictly between two aligned squares is empty on the board.
bool IsLineClear(const uint8_t* squares, uint8_t a, uint8_t b) {
    return IsPathBetweenEmpty(squares, FileOf(a), RankOf(a), FileOf(b), RankOf(b));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Writing the last move

uint8_t TChessboard::FindOtherMovers(CSmallSquareSet& others) const {
    const TMove m = lastMove;
    if (m.from > 63 || m.to > 63) return 0;
    const TChessboard& before = parent ? *parent : *this;
    const uint8_t mover = parent ? parent->squares[m.from] : squares[m.to];
    if ((mover & KIND_MASK) == KIND_KING || mover == 0) return 0;
    const bool white = (mover & COLOR_WHITE) != 0;
    const int tf = FileOf(m.to), tr = RankOf(m.to);
    for (int s = 0; s < 64; ++s) {
        if (s == m.to || squares[s] != mover) continue;
        const int sf = FileOf(uint8_t(s)), sr = RankOf(uint8_t(s));
        const int df = AbsOf(tf - sf), dr = AbsOf(tr - sr);
        bool reaches = false;
        switch (mover & KIND_MASK) {
            case KIND_PAWN:
                reaches = tr == sr + (white ? 1 : -1) && df == 1 && before.squares[m.to] != 0;
                break;
            case KIND_BISHOP: reaches = df == dr && IsLineClear(before.squares, uint8_t(s), m.to); break;
            case KIND_ROOK: reaches = (df == 0 || dr == 0) && IsLineClear(before.squares, uint8_t(s), m.to); break;
            case KIND_QUEEN:
                reaches = (df == dr || df == 0 || dr == 0) && IsLineClear(before.squares, uint8_t(s), m.to);
                break;
            case KIND_KNIGHT: reaches = df * dr == 2; break;
            default: break;
        }
        if (!reaches) continue;
        // A piece pinned to its king (in the position before the move) could not have moved.
        if (!IsMoveFreeOfPin(before, white, uint8_t(s), m.to)) continue;
        others.Insert(uint8_t(s));
    }
    return others.m_nCount;
}

void TChessboard::GetLastMoveShortNotation(char* buffer) const {
    buffer[0] = 0;
    const TMove m = lastMove;
    if (!parent || m.from > 63 || m.to > 63) return;
    CSmallSquareSet others;
    const uint8_t count = FindOtherMovers(others);
    char disambiguator[3] = {0, 0, 0};
    if (count == 1)
        disambiguator[0] = FileOf(others.m_aSquares[0]) == FileOf(m.from) ? char('1' + RankOf(m.from))
                                                                         : char('a' + FileOf(m.from));
    else if (count >= 2)
        disambiguator[0] = char('a' + FileOf(m.from)), disambiguator[1] = char('1' + RankOf(m.from));

    const uint8_t promotion = m.kind & MOVE_KIND_MASK;
    uint8_t piece = squares[m.to];
    if (promotion) piece = uint8_t((piece & (COLOR_WHITE | COLOR_BLACK)) | KIND_PAWN);
    const uint8_t kind = piece & KIND_MASK;
    if (kind == KIND_KING && AbsOf(int(m.to) - int(m.from)) == 2) {
        std::strcpy(buffer, m.to == m.from + 2 ? "0-0" : "0-0-0");
        return;
    }
    char* p = buffer;
    if (kind != KIND_PAWN) *p++ = PieceKindLetter(kind);
    for (char c : disambiguator)
        if (c) *p++ = c;
    const uint8_t* before = parent->squares;
    const bool capture = (before[m.to] != 0 && m.from != m.to) ||
                         ((squares[m.to] & KIND_MASK) == KIND_PAWN && FileOf(m.from) != FileOf(m.to) && before[m.to] == 0);
    if (capture) {
        if (count == 0 && kind == KIND_PAWN)
            *p++ = char('a' + FileOf(m.from));
        else
            *p++ = ':';
    } else if (count >= 2) {
        *p++ = '-';
    }
    *p++ = char('a' + FileOf(m.to));
    *p++ = char('1' + RankOf(m.to));
    if (promotion) *p++ = PieceKindLetter(promotion);
    *p = 0;
}

// ---------------------------------------------------------------------------------------
// Reading short notation

uint8_t FindPosFrom(const TChessboard& p, uint8_t code, uint8_t to, char disambiguator) {
    const bool whiteToMove = p.IsWhiteToMove();
    if (code < 64) code = uint8_t(code | (whiteToMove ? COLOR_WHITE : COLOR_BLACK));
    const uint8_t kind = code & KIND_MASK;
    if (to > 63 || !(kind == KIND_KING || kind == KIND_PAWN || kind == KIND_BISHOP || kind == KIND_ROOK ||
                     kind == KIND_QUEEN || kind == KIND_KNIGHT))
        FailFindPosFrom();
    const bool white = (code & COLOR_WHITE) != 0;
    if (kind == KIND_KING) {
        const int f = white ? p.whiteKingFile : p.blackKingFile, r = white ? p.whiteKingRank : p.blackKingRank;
        if (!IsOnBoard(f, r)) FailFindPosFrom();
        return MakeSquare(f, r);
    }
    const uint8_t* sq = p.squares;
    const int tf = FileOf(to), tr = RankOf(to);
    uint8_t candidates[16];
    int n = 0;
    auto add = [&](int s) {
        if (n < 16) candidates[n++] = uint8_t(s);
    };

    if (kind == KIND_PAWN) {
        const int forward = white ? 8 : -8;               // the pawn's step
        const int doubleRank = white ? 3 : 4;             // where a double step lands
        const int enPassantRank = white ? 5 : 2;          // where an en passant capture lands
        auto isOwnPawn = [&](int s) { return white ? sq[s] == WHITE_PAWN : IsBlackPawnCode(sq[s]); };
        auto isEnemyPawn = [&](int s) { return white ? IsBlackPawnCode(sq[s]) : sq[s] == WHITE_PAWN; };
        const int behindRank = tr - (white ? 1 : -1);
        if (behindRank < 0 || behindRank > 7) FailFindPosFrom();
        const int behind = to - forward;
        if (sq[to] == 0) {
            if (isOwnPawn(behind)) {
                add(behind);
            } else if (tr == doubleRank) {
                if (sq[behind] != 0 || !isOwnPawn(behind - forward)) FailFindPosFrom();
                return uint8_t(behind - forward);
            } else if (tr == enPassantRank && isEnemyPawn(behind) && p.parent &&
                       p.lastMove.to == behind && p.lastMove.from == behind + 2 * forward) {
                for (int df : {-1, 1})
                    if (IsOnBoard(tf + df, behindRank) && isOwnPawn(MakeSquare(tf + df, behindRank)))
                        add(MakeSquare(tf + df, behindRank));
            }
        } else {
            for (int df : {-1, 1})
                if (IsOnBoard(tf + df, behindRank) && isOwnPawn(MakeSquare(tf + df, behindRank)))
                    add(MakeSquare(tf + df, behindRank));
        }
    } else if (kind == KIND_KNIGHT) {
        const uint8_t cls = KnightJumpClass[to];
        for (int i = 0; i < KnightJumpCount[cls]; ++i) {
            const int s = to + KnightJumpOffsets[cls][i];
            if (sq[s] == code) add(s);
        }
    } else {
        static constexpr int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        static constexpr int kLines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        auto scan = [&](const int (*dirs)[2]) {
            for (int d = 0; d < 4; ++d) {
                uint8_t s = 0;  // left as is when the ray holds no man
                if (FindFirstPieceOnRay(sq, tf, tr, dirs[d][0], dirs[d][1], &s) == code) add(s);
            }
        };
        if (kind & KIND_BISHOP) scan(kDiagonals);
        if (kind & KIND_ROOK) scan(kLines);
    }

    if (n > 1) {
        // A piece pinned to its king cannot make the move: the short notation written for
        // the move leaves it out of the choice, so the reading does too.
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (IsMoveFreeOfPin(p, white, candidates[i], to)) candidates[kept++] = candidates[i];
        if (kept > 0) n = kept;
    }
    if (n == 1) return candidates[0];
    if (n > 1 && disambiguator != ' ' && disambiguator != 0) {
        int kept = 0;
        uint8_t answer = 0;
        for (int i = 0; i < n; ++i) {
            const bool match = IsFileLetter(disambiguator) ? FileOf(candidates[i]) == disambiguator - 'a'
                                                           : RankOf(candidates[i]) == disambiguator - '1';
            if (match) ++kept, answer = candidates[i];
        }
        if (kept == 1) return answer;
    }
    FailFindPosFrom();
}

std::optional<std::string> TChessboard::ShortToLongNotation(std::string_view t) const {
    if (t.find('-') != std::string_view::npos) return std::nullopt;
    size_t start = 0;
    while (start < t.size() && t[start] == ' ') ++start;
    std::string_view s = t.substr(start);
    if (s.empty()) return std::nullopt;
    // The capture sign stands right after the pawn's file (e:d5), the piece letter (N:e5)
    // or the piece's disambiguator (Nc:e5); anywhere else the text is long notation.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == ':' && i != 1 && !(i == 2 && !IsFileLetter(s[0]))) return std::nullopt;

    const bool pawn = s.size() == 2 || IsFileLetter(s[0]);
    const bool twoFiles = s.size() == 2 && IsFileLetter(s[0]) && IsFileLetter(s[1]);
    const uint8_t kind = pawn ? KIND_PAWN : FigureLetterToKind(s[0]);

    // From the end: blanks, check and mate signs and "x", then promotion letters.
    size_t end = s.size();
    while (end > 0 && s[end - 1] == ' ') --end;
    while (end > 0 && (s[end - 1] == '+' || s[end - 1] == '#' || s[end - 1] == 'x')) --end;
    char promotion = 0;
    while (end > 0 && (s[end - 1] == 'B' || s[end - 1] == 'N' || s[end - 1] == 'Q' || s[end - 1] == 'R'))
        promotion = s[--end];
    if (promotion && end > 0 && s[end - 1] == '=') --end;  // e8=Q as games are written
    if (end < 2) return std::nullopt;

    int toFile, toRank;
    if (twoFiles) {
        // "ed": a pawn capture named by its two files; the ranks come from the board.
        const int from = s[0] - 'a', onto = s[1] - 'a';
        if (AbsOf(onto - from) != 1) return std::nullopt;
        const bool white = IsWhiteToMove();
        const uint8_t own = white ? WHITE_PAWN : BLACK_PAWN;
        const int step = white ? 1 : -1;
        toRank = -1;
        for (int i = 0; i < 5 && toRank < 0; ++i) {
            const int r = white ? 1 + i : 6 - i;  // rank index of the capturing pawn
            if (squares[MakeSquare(from, r)] != own) continue;
            const uint8_t target = squares[MakeSquare(onto, r + step)];
            const bool pawnThere = white ? IsBlackPawnCode(target) : target == WHITE_PAWN;
            const uint8_t beside = MakeSquare(onto, r);
            const bool enPassant = r == (white ? 4 : 3) && parent &&
                                   (white ? IsBlackPawnCode(squares[beside]) : squares[beside] == WHITE_PAWN) &&
                                   lastMove.to == beside && lastMove.from == beside + 16 * step;
            if (pawnThere || (enPassant && target == 0)) toRank = r + step;
        }
        toFile = onto;
        if (toRank < 0) return std::nullopt;
    } else {
        toFile = s[end - 2] - 'a';
        toRank = s[end - 1] - '1';
    }
    if (!IsOnBoard(toFile, toRank)) return std::nullopt;
    const uint8_t to = MakeSquare(toFile, toRank);

    char disambiguator = ' ';
    if (!twoFiles && end >= 4) {
        char c = s[end - 3];
        // A capture sign between the disambiguator and the target (Nbxd2, Nc:e5) is skipped.
        if ((c == 'x' || c == ':') && end >= 5) c = s[end - 4];
        if (c == ' ' || IsFileLetter(c) || IsRankDigit(c)) disambiguator = c;
    }
    // A pawn capture names its file first (exd5, e:d5, ed5): that file tells the pawns
    // apart when two can take.
    if (pawn && !twoFiles && disambiguator == ' ' && s[0] - 'a' != toFile) disambiguator = s[0];
    const uint8_t from = FindPosFrom(*this, kind, to, disambiguator);

    std::string text;
    if (!pawn) text += s[0];
    text += char('a' + FileOf(from));
    text += char('1' + RankOf(from));
    text += '-';
    text += char('a' + toFile);
    text += char('1' + toRank);
    if (promotion) text += promotion;
    return text;
}

// ---------------------------------------------------------------------------------------
// Move entry

namespace {

// The move of a long-notation text for the side to move, checked against the board; false
// when the text is refused. Figure letters that name no piece throw (the caller catches).
bool ReadEnteredMove(const TChessboard& p, std::string_view s, TMove& move) {
    const bool white = p.IsWhiteToMove();
    move = {0, 0, 0, 0};
    if (!s.empty() && s[0] == '0') {
        if (s != "0-0" && s != "0-0-0") return false;
        move.from = white ? 4 : 60;
        move.to = uint8_t(move.from + (s.size() == 3 ? 2 : -2));
        return true;
    }
    if (s.size() < 5) return false;
    const bool figure = IsAsciiLetter(s[1]);
    if (figure && s.size() < 6) return false;
    const uint8_t kind = figure ? FigureLetterToKind(s[0]) : KIND_PAWN;
    const size_t f = figure ? 1 : 0;
    auto square = [](char file, char rank) -> int {
        if (file >= 'A' && file <= 'H') file = char(file - 'A' + 'a');
        if (!IsFileLetter(file) || !IsRankDigit(rank)) return -1;
        return (file - 'a') + 8 * (rank - '1');
    };
    const int from = square(s[f], s[f + 1]), to = square(s[f + 3], s[f + 4]);
    if (from < 0 || to < 0) return false;
    const uint8_t own = white ? COLOR_WHITE : COLOR_BLACK;
    const uint8_t piece = p.squares[from];
    if (!(piece & own) || (piece & KIND_MASK) != kind) return false;
    if (p.squares[to] & own) return false;
    const int df = FileOf(uint8_t(to)) - FileOf(uint8_t(from)), dr = RankOf(uint8_t(to)) - RankOf(uint8_t(from));
    const bool aligned = (df == 0) != (dr == 0) || (df != 0 && AbsOf(df) == AbsOf(dr));
    if (aligned && !IsLineClear(p.squares, uint8_t(from), uint8_t(to))) return false;
    uint8_t promotion = 0;
    const size_t after = f + 5;
    if (after < s.size() && IsAsciiLetter(s[after]) && s[after] != 'x' && s[after] != 'X')
        promotion = FigureLetterToKind(s[after]);
    const bool lastRank = kind == KIND_PAWN && RankOf(uint8_t(to)) == (white ? 7 : 0);
    if (lastRank != (promotion != 0)) return false;
    move.from = uint8_t(from);
    move.to = uint8_t(to);
    move.kind = promotion;
    return true;
}

}  // namespace

TChessboard* MakeMove(TChessboard* p, std::string_view text, TMoveMadeCallback pfnCallback) {
    if (!p) return nullptr;
    try {
        std::optional<std::string> longText = p->ShortToLongNotation(text);
        std::string_view s = longText ? std::string_view(*longText) : text;
        if (p->pliesLeft == 0) return nullptr;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        TMove move;
        if (!ReadEnteredMove(*p, s, move) || !p->IsLegalMove(move)) return nullptr;
        // Typed moves are made with the outside-search routines: the search's make-moves
        // refuse or prune some legal moves.
        TChessboard* next = CopyToNextPlySlot(*p);
        if (!next) return nullptr;
        const uint8_t made = p->IsWhiteToMove() ? PlayWhiteMove(*next, move) : PlayBlackMove(*next, move, false);
        if (made != MOVE_MADE) return nullptr;
        if (pfnCallback) pfnCallback(move.AsUint32(), -1);
        return next;
    } catch (...) {
        // FindPosFrom, the figure letters and the legality test report by exceptions; a
        // typed move that raises one is simply not a move here.
        return nullptr;
    }
}
