#include "core/move_checks.h"

#include "core/attackers.h"
#include "core/attacks.h"
#include "core/chess_exception.h"
#include "core/fen.h"
#include "core/make_move.h"
#include "core/move_text.h"
#include "core/figure_letters.h"
#include "platform/narrow_text.h"

namespace {

[[noreturn]] void Fail(const char* message) { throw ChessException(message); }

}  // namespace

TMove TChessboard::ParseMoveText(std::string_view text) {
    if (text.empty()) Fail("Empty string");
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (text.empty()) Fail("Empty string");

    size_t captureSign = text.find(':');
    if (captureSign == std::string_view::npos) captureSign = text.find('x');
    if (captureSign == 0) Fail("Improper move description");
    const bool castling = text.front() == '0';
    if (!castling && ((captureSign != std::string_view::npos && IsAsciiLetter(text[captureSign - 1])) ||
                      text.size() < 5))
        Fail("Short notation not supported.");

    const bool white = IsWhiteToMove();
    const uint8_t own = white ? COLOR_WHITE : COLOR_BLACK;
    TMove move;
    TextToMove(move, text, white);
    const uint8_t piece = squares[move.from];
    const bool pawn = piece == (white ? WHITE_PAWN : BLACK_PAWN) || (!white && IsBlackPawnCode(piece));

    if (!castling) {
        if (text.size() > 3 && IsAsciiLetter(text[0]) && IsAsciiLetter(text[1])) {
            const uint8_t kind = FigureLetterToKind(text[0]);
            if (!(piece & own) || (piece & KIND_MASK) != kind) Fail("Improper move description");
        } else if (!pawn) {
            Fail("Improper move description");
        }
    }
    if (squares[move.to] & own) Fail("Improper move description");

    if (!castling) {
        uint8_t list[64];
        const int8_t tf = int8_t(FileOf(move.to)), tr = int8_t(RankOf(move.to));
        const uint8_t n = white ? ListWhiteAttackersOfSquare(*this, tf, tr, list)
                                : ListBlackAttackersOfSquare(*this, tf, tr, list);
        bool reaches = false;
        for (uint8_t i = 0; i < n && !reaches; ++i) reaches = list[i] == move.from;  // unmarked entries only
        if (!reaches) {
            const int step = white ? 8 : -8;
            const int startRank = white ? 1 : 6;
            const bool push = pawn && squares[move.to] == 0 &&
                              (move.to == move.from + step ||
                               (move.to == move.from + 2 * step && RankOf(move.from) == startRank &&
                                squares[move.from + step] == 0));
            if (!push) Fail("Illegal move");
        }
    }

    // En passant: the pawn that just made its double step stands beside the capturer.
    if (pawn && FileOf(move.from) != FileOf(move.to) && !(squares[move.to] & (own ^ (COLOR_WHITE | COLOR_BLACK)))) {
        const uint8_t enemyPawn = white ? BLACK_PAWN : WHITE_PAWN;
        const uint8_t passed = lastMove.to;
        const bool ok = parent && passed < 64 &&
                        (white ? IsBlackPawnCode(squares[passed]) : squares[passed] == enemyPawn) &&
                        AbsOf(int(passed) - int(move.to)) == 8 && AbsOf(int(lastMove.to) - int(lastMove.from)) == 16;
        if (!ok) Fail("Illegal move");
    }

    if ((move.kind & MOVE_KIND_MASK) && pawn && RankOf(move.to) != (white ? 7 : 0)) Fail("Illegal move");

    if (castling) {
        const uint8_t kingSquare = white ? 4 : 60;
        const bool shortSide = move.to == kingSquare + 2;
        const TCastlingRights rights = GetCastlingAvailability(*this);
        const bool allowed = white ? (shortSide ? rights.whiteShort : rights.whiteLong)
                                   : (shortSide ? rights.blackShort : rights.blackLong);
        if (!allowed) Fail("Illegal move");
        // The king may not castle out of check, across an attacked square or through pieces.
        auto attacked = [&](uint8_t s) {
            return white ? IsSquareAttackedByBlack(*this, int8_t(FileOf(s)), int8_t(RankOf(s)))
                         : IsSquareAttackedByWhite(*this, int8_t(FileOf(s)), int8_t(RankOf(s)));
        };
        const uint8_t passed = shortSide ? uint8_t(kingSquare + 1) : uint8_t(kingSquare - 1);
        if (attacked(kingSquare) || attacked(passed)) Fail("Illegal move");
        const uint8_t rookSquare = shortSide ? uint8_t(kingSquare + 3) : uint8_t(kingSquare - 4);
        if (!IsPathBetweenEmpty(squares, FileOf(kingSquare), RankOf(kingSquare), FileOf(rookSquare),
                                RankOf(rookSquare)))
            Fail("Illegal move");
    }

    if (pliesLeft != 0) {
        // Checked with the outside-search make-move: the search's refuses or prunes some
        // legal moves.
        TChessboard* next = CopyToNextPlySlot(*this);
        if (next) {
            TMove trial = move;
            const uint8_t made = white ? PlayWhiteMove(*next, trial) : PlayBlackMove(*next, trial, false);
            if (made == MOVE_REFUSED) Fail("Illegal move");
        }
    }
    return move;
}

bool TChessboard::IsMoveRecordPlayable(const TMoveRecord& record) const {
    const TMove m = record.move;
    if (m.from > 63 || m.to > 63) return false;
    const std::string& s = record.text;
    uint8_t kind = KIND_PAWN;
    if (s.size() >= 2 && (IsAsciiLetter(s[1]) || s[1] == '-')) {
        if (s[0] == '0') {
            kind = KIND_KING;
        } else {
            try {
                kind = FigureLetterToKind(s[0]);
            } catch (const ChessException&) {
                return false;
            }
        }
    }
    const bool white = IsWhiteToMove();
    const uint8_t own = white ? COLOR_WHITE : COLOR_BLACK;
    const uint8_t piece = squares[m.from];
    if (!(piece & own) || (squares[m.to] & own)) return false;
    if ((piece & KIND_MASK) != KIND_KING && !IsMoveFreeOfPin(*this, white, m.from, m.to)) return false;
    if ((piece & kind) != kind) return false;
    if ((piece & KIND_MASK) == KIND_KNIGHT) return true;
    const int df = FileOf(m.to) - FileOf(m.from), dr = RankOf(m.to) - RankOf(m.from);
    const bool aligned = (df == 0) != (dr == 0) || (df != 0 && AbsOf(df) == AbsOf(dr));
    return aligned && IsPathBetweenEmpty(squares, FileOf(m.from), RankOf(m.from), FileOf(m.to), RankOf(m.to));
}

uint8_t TChessboard::GetCheckKind() const {
    const uint8_t checker = IsWhiteToMove() ? whiteKingChecker : blackKingChecker;
    if (checker == NO_SQUARE) return 0;
    return checker == MANY_CHECKERS ? 2 : 1;
}

uint8_t CountLetters(std::string_view text) {
    uint8_t n = 0;
    for (char c : text)
        if (IsAsciiLetter(c)) ++n;
    return n;
}
