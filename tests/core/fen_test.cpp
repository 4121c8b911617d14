#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "board_builder.h"
#include "core/chess_exception.h"
#include "core/fen.h"
#include "parallel/position_with_context.h"
#include "peer_requirement.h"

namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

struct TReadResult {
    bool ok = false;
    bool castlingNote = false;
    bool enPassantNote = false;
    std::string error;
    TChessboard board;
};

TReadResult Read(std::string_view fen) {
    TReadResult r;
    try {
        r.ok = r.board.SetFromFEN(fen, &r.castlingNote, &r.enPassantNote);
    } catch (const ChessException& e) {
        r.error = e.GetText();
    }
    return r;
}

[[maybe_unused]] std::string FirstField(const std::string& fen) { return fen.substr(0, fen.find(' ')); }

}  // namespace

TEST(Fen, NotesOfTheReader) {
    TReadResult start = Read(kStart);
    ASSERT_TRUE(start.ok);
    EXPECT_FALSE(start.castlingNote);
    EXPECT_FALSE(start.enPassantNote);
    EXPECT_EQ(start.board.whitePawns, 8);
    EXPECT_EQ(start.board.blackKnights, 2);

    TReadResult noWhiteLong = Read("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1");
    ASSERT_TRUE(noWhiteLong.ok);
    EXPECT_TRUE(noWhiteLong.castlingNote);
    EXPECT_FALSE(noWhiteLong.enPassantNote);

    TReadResult ep = Read("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
    ASSERT_TRUE(ep.ok);
    EXPECT_TRUE(ep.enPassantNote);
    EXPECT_FALSE(ep.castlingNote);

    // Kings and a rook on their squares, no further fields: every right counts as granted.
    TReadResult bare = Read("4k3/8/8/8/8/8/8/4K2R");
    ASSERT_TRUE(bare.ok);
    EXPECT_FALSE(bare.castlingNote);
    EXPECT_FALSE(bare.enPassantNote);

    // Trailing blanks are ignored.
    EXPECT_TRUE(Read("4k3/8/8/8/8/8/8/4K2R w K - 0 1   ").ok);
}

TEST(Fen, MalformedTexts) {
    const char* const cases[] = {
        " 4k3/8/8/8/8/8/8/4K3 w - - 0 1",      // leading blank
        "4k3/8/8/8/8/8/8/4K3/ w - - 0 1",      // a ninth (empty) field
        "4k3/8/8/8/8/8/4K3 w - - 0 1",         // seven ranks
        "4k3/8/8/8/8/8/8/4K3/8 w - - 0 1",     // nine ranks
        "4k3/9/8/8/8/8/8/4K3 w - - 0 1",       // digit 9
        "4k3/08/8/8/8/8/8/4K3 w - - 0 1",      // digit 0
        "4k4/8/8/8/8/8/8/4K3 w - - 0 1",       // nine files
        "4k2/8/8/8/8/8/8/4K3 w - - 0 1",       // seven files
        "4k3/8/8/8/8/8/8/4K3R w - - 0 1",      // a piece after eight files
        "4k3/8/8/8/8/8/8/4K3{ w - - 0 1",      // brace
        "4k3/8/8/8/8/8/8/4K#3 w - - 0 1",      // no letter, no digit
        "4k3",                                 // no slash
        "",
        "   ",
        "4k3/8/8/8/8/8/8/4K\xc3\xa9\x33",     // a non-ASCII letter, then 3
    };
    for (const char* text : cases) {
        TReadResult r = Read(text);
        EXPECT_FALSE(r.ok) << '"' << text << '"';
        EXPECT_TRUE(r.error.empty()) << '"' << text << "\": " << r.error;
        EXPECT_FALSE(IsValidFEN(text)) << text;
    }
}

TEST(Fen, ErrorsOfTheSetUpAndUnknownLetters) {
    EXPECT_EQ(Read("8/8/8/8/8/8/8/8 w - - 0 1").error, "Illegal number of kings.");
    EXPECT_EQ(Read("P3k3/8/8/8/8/8/8/4K3 w - - 0 1").error, "Pawns cannot occupy 1st nor 8th line of the chessboard.");
    EXPECT_EQ(Read("4k3/8/8/8/8/8/8/4K2r w - - 0 1").error, "");
    EXPECT_EQ(Read("4k3/4R3/8/8/8/8/8/r3K3 w - - 0 1").error, "Both kings attacked.");
    EXPECT_EQ(Read("4k3/8/8/8/8/8/8/4K2X w - - 0 1").error, "Unknown figure letter: X");
    // A failed read leaves the squares as they were.
    TChessboard b;
    b.squares[5] = WHITE_ROOK;
    EXPECT_FALSE(b.SetFromFEN("4k3/9/8/8/8/8/8/4K3", nullptr, nullptr));
    EXPECT_EQ(b.squares[5], WHITE_ROOK);
    EXPECT_FALSE(IsValidFEN("8/8/8/8/8/8/8/8 w - - 0 1"));
    EXPECT_FALSE(IsValidFEN("4k3/8/8/8/8/8/8/4K2X"));
    EXPECT_TRUE(IsValidFEN(kStart));
}

TEST(Fen, PolishFigureLetters) {
    TReadResult r = Read("4k1s1/8/8/8/8/8/8/3HK1gW w - - 0 1");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.board.squares[Sq("d1")], WHITE_QUEEN);
    EXPECT_EQ(r.board.squares[Sq("g8")], BLACK_KNIGHT);
    EXPECT_EQ(r.board.squares[Sq("g1")], BLACK_BISHOP);
    EXPECT_EQ(r.board.squares[Sq("h1")], WHITE_ROOK);
    EXPECT_EQ(r.board.GetFEN(true), "4k1n1/8/8/8/8/8/8/3QK1bR");
}

TEST(Fen, WriterFields) {
    TReadResult r = Read(kStart);
    ASSERT_TRUE(r.ok);
    TChessboard& b = r.board;
    b.rootPlies = b.pliesLeft = 5;
    EXPECT_EQ(b.GetFEN(false), kStart);
    char buffer[FEN_BUFFER_SIZE];
    EXPECT_STREQ(b.WriteFEN(buffer, true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_STREQ(b.WriteFEN(buffer, false, 17), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 17");
    b.pliesLeft = 3;  // after one White and one Black move
    EXPECT_EQ(b.GetFEN(false), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 2");
    b.pliesLeft = 4;
    EXPECT_EQ(b.GetFEN(false), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    // No castling right at all.
    TReadResult bare = Read("3k4/8/8/8/8/8/8/3K4");
    bare.board.pliesLeft = 1;
    EXPECT_EQ(bare.board.GetFEN(false), "3k4/8/8/8/8/8/8/3K4 w - - 0 1");
    // Codes that are no piece are written as E/e; a marked black pawn as p.
    TChessboard odd = bare.board;
    odd.squares[Sq("a4")] = 0x43;
    odd.squares[Sq("b4")] = 0x83;
    odd.squares[Sq("c4")] = MARKED_BLACK_PAWN;
    odd.squares[Sq("d4")] = 0x62;
    EXPECT_EQ(odd.GetFEN(true), "3k4/8/8/8/EepE4/8/8/3K4");
    // The longest text fits the buffer.
    TChessboard full = bare.board;
    for (int sq = 0; sq < 64; ++sq) full.squares[sq] = sq == 60 ? BLACK_KING : sq == 4 ? WHITE_KING : WHITE_KNIGHT;
    full.rootPlies = 0;
    full.pliesLeft = 65535;
    std::string longest = full.GetFEN(false);
    EXPECT_LT(longest.size(), FEN_BUFFER_SIZE);
    EXPECT_EQ(longest.substr(longest.size() - 9), " 0 -32766");
}

TEST(Fen, CastlingFollowsTheRootAndTheLine) {
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    ASSERT_TRUE(root.SetFromFEN("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", nullptr, nullptr));
    root.rootPlies = root.pliesLeft = 5;
    EXPECT_EQ(root.GetFEN(false), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");

    // A rook leaves h1 and comes back: the king side is gone for good.
    TChessboard* away = CopyToChildSlot(&root);
    away->squares[Sq("h1")] = 0, away->squares[Sq("h2")] = WHITE_ROOK;
    away->lastMove = {Sq("h1"), Sq("h2"), 0, 0};
    away->pliesLeft = 4;
    TChessboard* black = CopyToChildSlot(away);
    black->squares[Sq("a8")] = 0, black->squares[Sq("b8")] = BLACK_ROOK;
    black->lastMove = {Sq("a8"), Sq("b8"), 0, 0};
    black->pliesLeft = 3;
    TChessboard* back = CopyToChildSlot(black);
    back->squares[Sq("h2")] = 0, back->squares[Sq("h1")] = WHITE_ROOK;
    back->lastMove = {Sq("h2"), Sq("h1"), 0, 0};
    back->pliesLeft = 2;
    EXPECT_EQ(back->GetFEN(false), "1r2k2r/8/8/8/8/8/8/R3K2R b Qk - 0 2");

    // A position whose root lacks the rook has no right either.
    TPositionWithContext otherOwner;
    TChessboard& other = *otherOwner;
    ASSERT_TRUE(other.SetFromFEN("4k3/8/8/8/8/8/8/4K3", nullptr, nullptr));
    TChessboard probe = root;
    probe.parent = nullptr;
    probe.context = other.context;
    EXPECT_FALSE(GetCastlingAvailability(probe).whiteShort);
}

TEST(Fen, WriterEnPassantField) {
    // The field looks at the pawn of the side to move, so a played double step gives "-".
    TPositionWithContext rootOwner;
    TChessboard& root = *rootOwner;
    ASSERT_TRUE(root.SetFromFEN("4k3/3p4/8/4P3/8/8/8/4K3", nullptr, nullptr));
    root.rootPlies = root.pliesLeft = 4;
    TChessboard* child = CopyToChildSlot(&root);
    child->squares[Sq("d7")] = 0, child->squares[Sq("d5")] = BLACK_PAWN;
    child->lastMove = {Sq("d7"), Sq("d5"), 0, 0};
    child->pliesLeft = 3;
    EXPECT_EQ(child->GetFEN(false), "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
    // With Black to move after a black double step the square is written.
    child->pliesLeft = 2;
    EXPECT_EQ(child->GetFEN(false), "4k3/8/8/3pP3/8/8/8/4K3 b - D6 0 2");
}

TEST(Fen, LooksLikeFenPlacement) {
    EXPECT_TRUE(LooksLikeFenPlacement(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"));
    EXPECT_FALSE(LooksLikeFenPlacement(L"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBKR w"));
    EXPECT_FALSE(LooksLikeFenPlacement(L""));
    EXPECT_FALSE(LooksLikeFenPlacement(L"4k3/8/8/8/8/8/8/4K2"));
    EXPECT_TRUE(LooksLikeFenPlacement(L"4k3/8/8/8/8/8/8/4K3"));
}

TEST(Fen, PlacementShifts) {
    int lost = -1;
    EXPECT_EQ(ShiftPlacementRight("4k3/8/8/8/8/8/8/4K3", &lost), "5k2/8/8/8/8/8/8/5K2");
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(ShiftPlacementRight("7k/8/8/8/8/8/8/K7", &lost), "8/8/8/8/8/8/8/1K6");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftPlacementLeft("7k/8/8/8/8/8/8/K7", &lost), "6k1/8/8/8/8/8/8/8");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftPlacementUp("rk6/8/8/8/8/8/8/K7", &lost), "8/8/8/8/8/8/K7/8");
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(ShiftPlacementDown("k7/8/8/8/8/8/8/KQ6", &lost), "8/k7/8/8/8/8/8/8");
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(ShiftPlacementUp("8", &lost), "");
    EXPECT_EQ(ShiftPlacementDown("", &lost), "");
}

TEST(Fen, ExpandFenRank) {
    uint8_t squares[8];
    std::string_view text = "r3k2r/8";
    size_t next = ExpandFenRank(text, 0, squares);
    EXPECT_EQ(next, 6u);
    EXPECT_EQ(squares[0], BLACK_ROOK);
    EXPECT_EQ(squares[4], BLACK_KING);
    EXPECT_EQ(squares[7], BLACK_ROOK);
    EXPECT_EQ(squares[5], 0);
    // Odd characters cost one square each; a short text leaves the rest empty.
    next = ExpandFenRank("x#", 0, squares);
    EXPECT_EQ(next, 2u);
    for (uint8_t s : squares) EXPECT_EQ(s, 0);
}

TEST(Fen, CountPlacementDifferences) {
    TReadResult r = Read("4k3/8/8/3Q4/8/8/8/4K3");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.board.CountPlacementDifferences("4k3/8/8/3Q4/8/8/8/4K3", false), 0);
    // A piece on another square counts once.
    EXPECT_EQ(r.board.CountPlacementDifferences("4k3/8/8/4Q3/8/8/8/4K3", false), 1);
    // A missing piece counts once, a replaced one once.
    EXPECT_EQ(r.board.CountPlacementDifferences("4k3/8/8/8/8/8/8/4K3", false), 1);
    EXPECT_EQ(r.board.CountPlacementDifferences("4k3/8/8/3R4/8/8/8/4K3", false), 1);
    // The whole placement one file to the right: 3 without transforms, 0 with them.
    EXPECT_EQ(r.board.CountPlacementDifferences("5k2/8/8/4Q3/8/8/8/5K2", false), 3);
    EXPECT_EQ(r.board.CountPlacementDifferences("5k2/8/8/4Q3/8/8/8/5K2", true), 0);
    // The mirror costs one.
    EXPECT_EQ(r.board.CountPlacementDifferences("3k4/8/8/4Q3/8/8/8/3K4", true), 1);
    // Garbage never crashes.
    EXPECT_GT(r.board.CountPlacementDifferences("////////////x9", true), 0);
}

// Round trip over a corpus, checked against Stockfish's own reading of each text.
static const char* const kCorpus[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 0 1",
    "4k3/8/3N4/8/4R3/8/8/4K3 b - - 0 1",
    "4k3/8/8/8/8/8/5p2/4K3 w - - 0 1",
    "4k3/8/8/1B6/8/8/8/4K3 b - - 0 1",
    "7k/5N2/8/8/8/8/8/K7 b - - 0 1",
    "k7/8/8/8/8/8/6q1/7K w - - 0 1",
    "k7/8/8/8/8/8/8/r6K w - - 0 1",
    "1k6/8/8/8/8/8/1b6/K1r5 w - - 0 1",
    "K7/1p6/8/8/8/8/8/7k w - - 0 1",
    "8/8/8/3k4/8/2N1Q3/8/K7 b - - 0 1",
    "2kr3r/ppp2ppp/2n5/8/8/2N5/PPP2PPP/2KR3R w - - 0 1",
    "8/P7/8/8/8/8/7p/K1k5 w - - 0 1",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 0 1",
    "4k3/4r3/8/8/8/8/4Q3/4K3 w - - 0 1",
    "3qk3/8/8/8/8/8/8/3QK3 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1",
};

namespace {

struct TOracleView {
    std::string fen;
    std::vector<std::string> checkers;
};

#ifndef _WIN32
std::vector<TOracleView> AskStockfish(const std::vector<std::string>& fens) {
    std::vector<TOracleView> out;
    const char* engine = "/usr/games/stockfish";
    if (std::FILE* probe = std::fopen(engine, "rb")) {
        std::fclose(probe);
    } else {
        return out;
    }
    char path[] = "/tmp/quarnel_fen_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return out;
    std::string script;
    for (const auto& fen : fens) script += "position fen " + fen + "\nd\n";
    script += "quit\n";
    if (write(fd, script.data(), script.size()) != ssize_t(script.size())) return out;
    close(fd);
    std::string command = std::string(engine) + " < " + path;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        if (s.rfind("Fen: ", 0) == 0) {
            out.push_back({s.substr(5), {}});
        } else if (s.rfind("Checkers:", 0) == 0 && !out.empty()) {
            std::istringstream in(s.substr(9));
            std::string sq;
            while (in >> sq) out.back().checkers.push_back(sq);
        }
    }
    pclose(pipe);
    std::remove(path);
    return out;
}
#endif

[[maybe_unused]] std::string SquareName(uint8_t sq) { return {char('a' + FileOf(sq)), char('1' + RankOf(sq))}; }

}  // namespace

TEST(Fen, RoundTripAgreesWithStockfish) {
#ifdef _WIN32
    GTEST_SKIP() << "Stockfish is checked on Linux";
#else
    std::vector<std::string> fens(std::begin(kCorpus), std::end(kCorpus));
    std::vector<TOracleView> oracle = AskStockfish(fens);
    if (oracle.empty()) QUARNEL_PEER_MISSING("/usr/games/stockfish is not installed");
    ASSERT_EQ(oracle.size(), fens.size());
    for (size_t i = 0; i < fens.size(); ++i) {
        SCOPED_TRACE(fens[i]);
        TPositionWithContext boardOwner;
        TChessboard& board = *boardOwner;
        bool castlingNote = false, epNote = false;
        ASSERT_TRUE(board.SetFromFEN(fens[i], &castlingNote, &epNote));
        bool white = fens[i].find(" w ") != std::string::npos;
        board.rootPlies = board.pliesLeft = white ? 5 : 4;
        std::string ours = board.GetFEN(false);
        // Placement and side to move as Stockfish reads them.
        EXPECT_EQ(FirstField(ours), FirstField(oracle[i].fen));
        EXPECT_EQ(ours.substr(ours.find(' '), 3), oracle[i].fen.substr(oracle[i].fen.find(' '), 3));
        // Reading our own text back gives the same squares.
        TPositionWithContext againOwner;
        TChessboard& again = *againOwner;
        ASSERT_TRUE(again.SetFromFEN(ours, nullptr, nullptr));
        EXPECT_EQ(std::memcmp(again.squares, board.squares, 64), 0);
        // The checkers of the side to move.
        uint8_t checker = white ? board.whiteKingChecker : board.blackKingChecker;
        uint8_t other = white ? board.blackKingChecker : board.whiteKingChecker;
        EXPECT_EQ(other, NO_SQUARE);
        const auto& expected = oracle[i].checkers;
        if (expected.empty()) {
            EXPECT_EQ(checker, NO_SQUARE);
        } else if (expected.size() == 1) {
            EXPECT_EQ(SquareName(checker), expected[0]);
        } else {
            EXPECT_EQ(checker, MANY_CHECKERS);
        }
    }
#endif
}

// Checkers of random placements, checked against Stockfish: a broad test of the attacker
// collection on which the set-up rests.
TEST(Fen, CheckersOfRandomPlacementsAgreeWithStockfish) {
#ifdef _WIN32
    GTEST_SKIP() << "Stockfish is checked on Linux";
#else
    std::mt19937 rng(2024);
    const uint8_t men[] = {WHITE_PAWN,  WHITE_PAWN,   WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN,
                           BLACK_PAWN,  BLACK_PAWN,   BLACK_KNIGHT, BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN,
                           MARKED_BLACK_PAWN};
    std::vector<std::string> fens;
    std::vector<TChessboard> boards;
    while (fens.size() < 400) {
        TChessboard b;
        int wk = int(rng() % 64), bk = int(rng() % 64);
        if (std::abs(wk % 8 - bk % 8) <= 1 && std::abs(wk / 8 - bk / 8) <= 1) continue;
        b.squares[wk] = WHITE_KING;
        b.squares[bk] = BLACK_KING;
        int count = 2 + int(rng() % 10);
        for (int i = 0; i < count; ++i) {
            int sq = int(rng() % 64);
            uint8_t code = men[rng() % std::size(men)];
            if (b.squares[sq] || ((code & KIND_MASK) == KIND_PAWN && (sq < 8 || sq >= 56))) continue;
            b.squares[sq] = code;
        }
        if (!b.InitFromSquaresNoThrow(true)) continue;
        // The side not to move must not stand in check.
        bool white;
        if (b.whiteKingChecker != NO_SQUARE)
            white = true;
        else if (b.blackKingChecker != NO_SQUARE)
            white = false;
        else
            white = rng() % 2 == 0;
        b.rootPlies = b.pliesLeft = white ? 5 : 4;
        // Placement and side only: castling rights of a random board mean nothing here.
        std::string fen = FirstField(b.GetFEN(true)) + (white ? " w - - 0 1" : " b - - 0 1");
        fens.push_back(fen);
        boards.push_back(b);
    }
    std::vector<TOracleView> oracle = AskStockfish(fens);
    if (oracle.empty()) QUARNEL_PEER_MISSING("/usr/games/stockfish is not installed");
    ASSERT_EQ(oracle.size(), fens.size());
    int doubleChecks = 0, singleChecks = 0;
    for (size_t i = 0; i < fens.size(); ++i) {
        SCOPED_TRACE(fens[i]);
        const TChessboard& b = boards[i];
        bool white = b.IsWhiteToMove();
        uint8_t checker = white ? b.whiteKingChecker : b.blackKingChecker;
        const auto& expected = oracle[i].checkers;
        if (expected.empty()) {
            EXPECT_EQ(checker, NO_SQUARE);
        } else if (expected.size() == 1) {
            ++singleChecks;
            EXPECT_EQ(SquareName(checker), expected[0]);
        } else {
            ++doubleChecks;
            EXPECT_EQ(checker, MANY_CHECKERS);
        }
    }
    EXPECT_GT(singleChecks, 20);
    EXPECT_GT(doubleChecks, 0);
#endif
}
