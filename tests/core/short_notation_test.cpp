#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/move_text.h"
#include "core/chess_exception.h"
#include "core/short_notation.h"
#include "parallel/position_with_context.h"
#include "position_corpus.h"

#include <random>

namespace {

// The short notation of the move typed in long notation on the line's current position.
std::string ShortAfter(TPositionWithContext& line, const char* longText) {
    TChessboard* next = MakeMove(line.current, longText, nullptr);
    EXPECT_NE(next, nullptr) << longText;
    if (!next) return "";
    char text[8];
    next->GetLastMoveShortNotation(text);
    EXPECT_LE(std::strlen(text), 6u);
    return text;
}

std::string FindPosFromText(const TChessboard& b, uint8_t code, const char* to, char disambiguator = ' ') {
    try {
        uint8_t from = FindPosFrom(b, code, Sq(to), disambiguator);
        return std::string{char('a' + FileOf(from)), char('1' + RankOf(from))};
    } catch (const ChessException& e) {
        return e.m_sText;
    }
}

// The move made by MakeMove as "from-to", or "refused".
std::string Made(TChessboard* p, const char* text) {
    TChessboard* next = MakeMove(p, text, nullptr);
    if (!next) return "refused";
    std::string s{char('a' + FileOf(next->lastMove.from)), char('1' + RankOf(next->lastMove.from)), '-',
                  char('a' + FileOf(next->lastMove.to)), char('1' + RankOf(next->lastMove.to))};
    if (next->lastMove.kind) s += PieceKindLetter(next->lastMove.kind & MOVE_KIND_MASK);
    return s;
}

}  // namespace

TEST(ShortNotation, DisambiguationOfKnights) {
    struct {
        const char* fen;
        const char* expected;
    } cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2"},
        {"4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1", "N1d2"},
        {"4k3/8/8/8/8/1N3N2/8/1N2K3 w - - 0 1", "Nb1-d2"},
        {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "Nd2"},
        // The knight on f3 is pinned by the bishop on h5 against the king on d1.
        {"4k3/8/8/7b/8/5N2/8/1N1K4 w - - 0 1", "Nd2"},
    };
    for (const auto& c : cases) {
        TPositionWithContext line(c.fen, 9);
        EXPECT_EQ(ShortAfter(line, "Nb1-d2"), c.expected) << c.fen;
    }
}

TEST(ShortNotation, PawnCapturesPromotionsAndCastling) {
    {
        TPositionWithContext line("4k3/8/8/3p4/2P1P3/8/8/4K3 w - - 0 1", 9);
        EXPECT_EQ(ShortAfter(line, "e4-d5"), "e:d5");
    }
    {
        TPositionWithContext line("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 9);
        EXPECT_EQ(ShortAfter(line, "e4:d5"), "ed5");
        EXPECT_EQ(ShortAfter(line, "Ke1-f2"), "Kf2");
    }
    {
        TPositionWithContext line("4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", 8);
        line.current = MakeMove(line.current, "d7-d5", nullptr);
        ASSERT_NE(line.current, nullptr);
        EXPECT_EQ(ShortAfter(line, "e5-d6"), "ed6");  // en passant
    }
    {
        TPositionWithContext line("3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1", 9);
        EXPECT_EQ(ShortAfter(line, "e7-e8Q"), "e8Q");
        EXPECT_EQ(ShortAfter(line, "e7-d8N"), "ed8N");
    }
    {
        TPositionWithContext line("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 9);
        EXPECT_EQ(ShortAfter(line, "0-0"), "0-0");
        EXPECT_EQ(ShortAfter(line, "0-0-0"), "0-0-0");
        EXPECT_EQ(ShortAfter(line, "Ra1:a8"), "R:a8");
    }
}

TEST(ShortNotation, FindPosFrom) {
    TPositionWithContext line("4k3/8/8/8/8/8/3PP3/R3K2R w - - 0 1", 9);
    TChessboard& b = *line.current;
    EXPECT_EQ(FindPosFromText(b, KIND_PAWN, "e4"), "e2");
    EXPECT_EQ(FindPosFromText(b, KIND_PAWN, "e3"), "e2");
    EXPECT_EQ(FindPosFromText(b, KIND_KING, "h5"), "e1");  // the king is not tested
    EXPECT_EQ(FindPosFromText(b, KIND_ROOK, "d1"), "a1");
    EXPECT_EQ(FindPosFromText(b, KIND_ROOK, "f1"), "h1");
    EXPECT_EQ(FindPosFromText(b, KIND_ROOK, "b1"), "a1");
    EXPECT_EQ(FindPosFromText(b, KIND_QUEEN, "d1"), "Error in FindPosFrom()");
    EXPECT_EQ(FindPosFromText(b, 3, "d1"), "Error in FindPosFrom()");
    b.squares[Sq("e3")] = BLACK_KNIGHT;
    EXPECT_EQ(FindPosFromText(b, KIND_PAWN, "e4"), "Error in FindPosFrom()");
    EXPECT_EQ(FindPosFromText(b, KIND_PAWN, "e3"), "d2");  // a capture now
    EXPECT_EQ(FindPosFromText(b, KIND_PAWN, "e5"), "Error in FindPosFrom()");

    TPositionWithContext rooks("4k3/8/8/8/R6R/8/8/4K3 w - - 0 1", 9);
    EXPECT_EQ(FindPosFromText(*rooks.current, KIND_ROOK, "d4"), "Error in FindPosFrom()");
    EXPECT_EQ(FindPosFromText(*rooks.current, KIND_ROOK, "d4", 'h'), "h4");
    EXPECT_EQ(FindPosFromText(*rooks.current, WHITE_ROOK, "d4", 'a'), "a4");
    EXPECT_EQ(FindPosFromText(*rooks.current, KIND_ROOK, "d4", '4'), "Error in FindPosFrom()");
    TPositionWithContext black("4k3/8/8/8/r6r/8/8/4K3 b - - 0 1", 8);
    EXPECT_EQ(FindPosFromText(*black.current, KIND_ROOK, "d4", 'h'), "h4");
}

TEST(ShortNotation, ShortToLong) {
    TPositionWithContext line("4k3/8/8/3p4/4P3/8/8/1N2K1N1 w - - 0 1", 9);
    const TChessboard& b = *line.current;
    struct {
        const char* text;
        const char* expected;  // "" for nothing
    } cases[] = {
        {"Nf3", "Ng1-f3"},  {"Sf3", "Sg1-f3"}, {"Nf3+", "Ng1-f3"}, {" Nc3 ", "Nb1-c3"}, {"Nxd2", "Nb1-d2"},
        {"exd5", "e4-d5"},  {"ed", "e4-d5"},   {"ed5", "e4-d5"},   {"e5", "e4-e5"},     {"e4-e5", ""},
        {"Ng1f3", "Ng1-f3"}, {"Nz9", ""},      {"Nd:2", ""},       {"N:d2", "Nb1-d2"},  {"Nb:d2", "Nb1-d2"},
        {"Nbxd2", "Nb1-d2"}, {"e:d5", "e4-d5"}, {"Nb1:d2", ""},
    };
    for (const auto& c : cases) {
        std::optional<std::string> r;
        try {
            r = b.ShortToLongNotation(c.text);
        } catch (const ChessException&) {
        }
        EXPECT_EQ(r.value_or(""), c.expected) << c.text;
    }
    EXPECT_THROW(b.ShortToLongNotation("Xf3"), ChessException);
}

TEST(ShortNotation, MakeMoveRules) {
    TPositionWithContext line("r6k/4P3/8/8/8/5N2/8/RN2K2R w KQ - 0 1", 9);
    TChessboard* p = line.current;
    EXPECT_EQ(Made(p, "e7-e8"), "refused");  // no promotion letter
    EXPECT_EQ(Made(p, "e7-e8Q"), "e7-e8Q");
    EXPECT_EQ(Made(p, "e7-e8S"), "e7-e8N");
    EXPECT_EQ(Made(p, "e8Q"), "e7-e8Q");
    EXPECT_EQ(Made(p, "e8=N+"), "e7-e8N");
    EXPECT_EQ(Made(p, "e8="), "refused");
    EXPECT_EQ(Made(p, "Ra1-a2Q"), "refused");  // a promotion letter on another move
    EXPECT_EQ(Made(p, "Nf3-g5"), "f3-g5");
    EXPECT_EQ(Made(p, "Nd2"), "refused");  // two knights reach d2
    EXPECT_EQ(Made(p, "Nfd2"), "f3-d2");
    EXPECT_EQ(Made(p, "Nbd2"), "b1-d2");
    EXPECT_EQ(Made(p, "0-0"), "e1-g1");
    EXPECT_EQ(Made(p, "0-0-0"), "refused");  // through the knight on b1
    EXPECT_EQ(Made(p, "Ke1-c1"), "refused");
    EXPECT_EQ(Made(p, "0-0 "), "refused");
    EXPECT_EQ(Made(p, "O-O"), "refused");
    EXPECT_EQ(Made(p, "Ke1-g1"), "e1-g1");
    EXPECT_EQ(Made(p, "Bf1-e2"), "refused");  // no piece of that kind
    EXPECT_EQ(Made(p, "Rh1-h9"), "refused");
    EXPECT_EQ(Made(p, "Rh1-h7"), "h1-h7");
    EXPECT_EQ(Made(p, "Ra1:a8"), "a1-a8");
    EXPECT_EQ(Made(p, "Rh1-e1"), "refused");  // onto its own king
    EXPECT_EQ(Made(p, ""), "refused");
    EXPECT_EQ(Made(nullptr, "e7-e8Q"), "refused");

    TPositionWithContext black("r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", 8);
    EXPECT_EQ(Made(black.current, "0-0"), "e8-g8");
    EXPECT_EQ(Made(black.current, "0-0-0"), "e8-c8");
    TPositionWithContext none("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 1);
    none.current->pliesLeft = 0;
    EXPECT_EQ(Made(none.current, "e2-e4"), "refused");
}

namespace {
int g_nCallbacks = 0;
uint32_t g_nLastCallbackMove = 0;
void CountCallback(uint32_t nMove, int32_t nProblem) {
    ++g_nCallbacks;
    g_nLastCallbackMove = nMove;
    EXPECT_EQ(nProblem, -1);
}
}  // namespace

TEST(ShortNotation, MakeMoveCallsBackOnce) {
    TPositionWithContext line("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 9);
    g_nCallbacks = 0;
    TChessboard* next = MakeMove(line.current, "e4", CountCallback);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(g_nCallbacks, 1);
    EXPECT_EQ(TMove::FromUint32(g_nLastCallbackMove), (TMove{Sq("e2"), Sq("e4"), 0, 0}));
    EXPECT_EQ(next->parent, line.current);
    EXPECT_EQ(MakeMove(line.current, "e5", CountCallback), nullptr);
    EXPECT_EQ(g_nCallbacks, 1);
}

TEST(ShortNotation, WriterAndReaderAgreeOnRandomLines) {
    // Every legal move of positions on random lines: its short notation, read back on the
    // position before it, plays the same move.
    std::mt19937 rng(5);
    int checked = 0;
    for (const char* start : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                              "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                              "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"}) {
        TPositionWithContext line(start, std::strchr(start, 'w') ? 201 : 200);
        for (int ply = 0; ply < 40; ++ply) {
            std::vector<TMove> moves = corpus::LegalMoves(*line.current, false);
            if (moves.empty()) break;
            for (TMove m : moves) {
                TChessboard* next = CopyToNextPlySlot(*line.current);
                TMove copy = m;
                uint8_t made = line.current->IsWhiteToMove() ? PlayWhiteMove(*next, copy) : PlayBlackMove(*next, copy);
                ASSERT_EQ(made, 1);
                char text[8];
                next->GetLastMoveShortNotation(text);
                std::string expected = next->GetFEN(true);
                TChessboard* again = MakeMove(line.current, text, nullptr);
                ASSERT_NE(again, nullptr) << line.current->GetFEN(false) << " " << text;
                EXPECT_EQ(again->GetFEN(true), expected) << text;
                ++checked;
            }
            TChessboard* next = MakeMove(line.current, "", nullptr);
            EXPECT_EQ(next, nullptr);
            TMove m = moves[rng() % moves.size()];
            next = CopyToNextPlySlot(*line.current);
            ASSERT_EQ(line.current->IsWhiteToMove() ? PlayWhiteMove(*next, m) : PlayBlackMove(*next, m), 1);
            line.current = next;
        }
    }
    EXPECT_GT(checked, 1000);
}
