#pragma once
// A corpus of positions for cross-checks of the move generation: random walks from the
// standard perft positions (castling, en passant and promotions in reach, each position
// linked to its parent) and random legal placements. Deterministic.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/evasions.h"
#include "core/fen.h"
#include "core/movegen.h"
#include "search/legal_filters.h"

namespace corpus {

// Test-only move making on a copy: the child gets the parent link, the last move and one
// ply less, then is derived from its squares.
inline void PlayMoveOnCopy(const TChessboard& parent, TMove m, TChessboard& child) {
    child = parent;
    child.parent = const_cast<TChessboard*>(&parent);
    uint8_t piece = child.squares[m.from];
    uint8_t color = piece & (COLOR_WHITE | COLOR_BLACK);
    uint8_t kind = piece & KIND_MASK;
    if (kind == KIND_PAWN && FileOf(m.from) != FileOf(m.to) && child.squares[m.to] == 0)
        child.squares[MakeSquare(FileOf(m.to), RankOf(m.from))] = 0;
    if (kind == KIND_KING && std::abs(FileOf(m.to) - FileOf(m.from)) == 2) {
        bool kingSide = FileOf(m.to) == 6;
        uint8_t rookFrom = uint8_t(m.from + (kingSide ? 3 : -4)), rookTo = uint8_t(m.from + (kingSide ? 1 : -1));
        child.squares[rookTo] = child.squares[rookFrom];
        child.squares[rookFrom] = 0;
    }
    child.squares[m.to] = (m.kind & MOVE_KIND_MASK) ? uint8_t((m.kind & MOVE_KIND_MASK) | color) : piece;
    child.squares[m.from] = 0;
    child.lastMove = m;
    child.lastMove.score = 0;
    child.pliesLeft = uint16_t(parent.pliesLeft - 1);
    child.InitFromSquares(false);
}

inline bool IsWhiteToMove(const TChessboard& b) { return (b.pliesLeft & 1) != 0; }

// The legal moves of the side to move: every piece's moves, each piece's list filtered at
// once (so that no list outgrows a byte count). With bEvasions and the side in check, the
// check evasions filtered instead.
inline std::vector<TMove> LegalMoves(TChessboard& b, bool bEvasions) {
    bool white = IsWhiteToMove(b);
    std::vector<TMove> out;
    TMove buffer[256];
    uint8_t checker = white ? b.whiteKingChecker : b.blackKingChecker;
    if (bEvasions && checker != NO_SQUARE) {
        uint8_t n = white ? GenerateWhiteCheckEvasions(b, buffer) : GenerateBlackCheckEvasions(b, buffer);
        n = white ? FilterLegalWhiteMoves(b, buffer, n) : FilterLegalBlackMoves(b, buffer, n);
        out.assign(buffer, buffer + n);
        return out;
    }
    for (int sq = 0; sq < 64; ++sq) {
        uint8_t code = b.squares[sq];
        if (!(code & (white ? COLOR_WHITE : COLOR_BLACK))) continue;
        uint8_t n = white ? GenerateWhitePieceMoves(b, uint8_t(sq), buffer) : GenerateBlackPieceMoves(b, uint8_t(sq), buffer);
        n = white ? FilterLegalWhiteMoves(b, buffer, n) : FilterLegalBlackMoves(b, buffer, n);
        out.insert(out.end(), buffer, buffer + n);
    }
    return out;
}

// "e7e8q" as UCI writes it.
inline std::string UciText(TMove m) {
    std::string s;
    s += char('a' + FileOf(m.from));
    s += char('1' + RankOf(m.from));
    s += char('a' + FileOf(m.to));
    s += char('1' + RankOf(m.to));
    switch (m.kind & MOVE_KIND_MASK) {
        case KIND_QUEEN: s += 'q'; break;
        case KIND_ROOK: s += 'r'; break;
        case KIND_BISHOP: s += 'b'; break;
        case KIND_KNIGHT: s += 'n'; break;
        default: break;
    }
    return s;
}

inline std::vector<std::string> SortedTexts(const std::vector<TMove>& moves) {
    std::vector<std::string> v;
    for (TMove m : moves) v.push_back(UciText(m));
    std::sort(v.begin(), v.end());
    return v;
}

// The full FEN of a corpus position as a peer reads it: castling rights as the board and
// the line allow them, the en passant square after a double step of the last move.
inline std::string PeerFen(const TChessboard& b) {
    std::string fen = b.GetFEN(true);
    bool white = IsWhiteToMove(b);
    fen += white ? " w " : " b ";
    TCastlingRights r = GetCastlingAvailability(b);
    std::string castling;
    if (r.whiteShort) castling += 'K';
    if (r.whiteLong) castling += 'Q';
    if (r.blackShort) castling += 'k';
    if (r.blackLong) castling += 'q';
    fen += castling.empty() ? "-" : castling;
    fen += ' ';
    const TMove& m = b.lastMove;
    uint8_t moved = b.squares[m.to];
    if (b.parent && ((white && moved == BLACK_PAWN && m.from == m.to + 16) ||
                     (!white && moved == WHITE_PAWN && m.to == m.from + 16))) {
        uint8_t ep = uint8_t((m.from + m.to) / 2);
        fen += char('a' + FileOf(ep));
        fen += char('1' + RankOf(ep));
    } else {
        fen += '-';
    }
    fen += " 0 1";
    return fen;
}

class TPositionCorpus {
public:
    std::vector<TChessboard*> m_vPositions;

    TPositionCorpus(int walksPerStart, int walkLength, int placements, uint32_t seed) {
        static const char* const kStarts[] = {
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
            "8/2p5/3p4/KP5r/1R3p2/6k1/8/8 w",
            "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w",
            "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w",
            "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w",
            "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b",
            "r3k2r/8/8/8/8/8/8/R3K2R w",
            "4k3/8/8/2pPp3/8/8/8/4K2R w",
            "8/8/3k4/8/2pPp3/8/8/R3K3 b",
        };
        std::mt19937 rng(seed);
        for (const char* start : kStarts) {
            for (int w = 0; w < walksPerStart; ++w) {
                auto chain = std::make_unique<TChessboard[]>(size_t(walkLength) + 1);
                std::string text = start;
                bool bOk = chain[0].SetFromFEN(text, nullptr, nullptr);
                if (!bOk) continue;
                chain[0].pliesLeft = text.back() == 'w' ? 201 : 200;
                chain[0].rootPlies = chain[0].pliesLeft;
                if (w == 0) m_vPositions.push_back(&chain[0]);
                for (int ply = 0; ply < walkLength; ++ply) {
                    std::vector<TMove> moves = LegalMoves(chain[ply], false);
                    if (moves.empty()) break;
                    // Prefer pawn double steps now and then, so that en passant comes up.
                    TMove m = moves[rng() % moves.size()];
                    for (TMove candidate : moves)
                        if ((chain[ply].squares[candidate.from] & KIND_MASK) == KIND_PAWN &&
                            std::abs(int(candidate.to) - int(candidate.from)) == 16 && rng() % 3 == 0)
                            m = candidate;
                    PlayMoveOnCopy(chain[ply], m, chain[ply + 1]);
                    m_vPositions.push_back(&chain[ply + 1]);
                }
                m_vChains.push_back(std::move(chain));
            }
        }
        AddRandomPlacements(placements, rng);
    }

private:
    std::vector<std::unique_ptr<TChessboard[]>> m_vChains;
    std::vector<std::unique_ptr<TChessboard>> m_vSingles;

    void AddRandomPlacements(int count, std::mt19937& rng) {
        static const uint8_t kWhite[] = {WHITE_QUEEN, WHITE_ROOK, WHITE_ROOK, WHITE_BISHOP, WHITE_BISHOP,
                                         WHITE_KNIGHT, WHITE_KNIGHT, WHITE_PAWN, WHITE_PAWN, WHITE_PAWN,
                                         WHITE_PAWN, WHITE_PAWN, WHITE_PAWN, WHITE_QUEEN};
        int added = 0;
        while (added < count) {
            auto b = std::make_unique<TChessboard>();
            std::array<uint8_t, 64> sq{};
            auto place = [&](uint8_t code) {
                for (;;) {
                    int s = int(rng() % 64);
                    if (sq[s]) continue;
                    if ((code & KIND_MASK) == KIND_PAWN && (s < 8 || s >= 56)) continue;
                    sq[s] = code;
                    return;
                }
            };
            place(WHITE_KING);
            place(BLACK_KING);
            // Kings and rooks on their home squares now and then, for castling.
            if (rng() % 4 == 0 && !sq[4] && !sq[7] && !sq[0]) {
                for (int s = 0; s < 64; ++s)
                    if (sq[s] == WHITE_KING) sq[s] = 0;
                sq[4] = WHITE_KING, sq[7] = WHITE_ROOK, sq[0] = WHITE_ROOK;
            }
            if (rng() % 4 == 0 && !sq[60] && !sq[63] && !sq[56]) {
                for (int s = 0; s < 64; ++s)
                    if (sq[s] == BLACK_KING) sq[s] = 0;
                sq[60] = BLACK_KING, sq[63] = BLACK_ROOK, sq[56] = BLACK_ROOK;
            }
            int pieces = int(rng() % 12);
            for (int i = 0; i < pieces; ++i) {
                uint8_t code = kWhite[rng() % std::size(kWhite)];
                place(rng() % 2 ? code : uint8_t((code & KIND_MASK) | COLOR_BLACK));
            }
            std::copy(sq.begin(), sq.end(), b->squares);
            if (!b->InitFromSquaresNoThrow(true)) continue;
            bool white = rng() % 2;
            b->pliesLeft = white ? 201 : 200;
            b->rootPlies = b->pliesLeft;
            // The side that has just moved must not stand in check.
            if ((white ? b->blackKingChecker : b->whiteKingChecker) != NO_SQUARE) continue;
            m_vPositions.push_back(b.get());
            m_vSingles.push_back(std::move(b));
            ++added;
        }
    }
};

}  // namespace corpus
