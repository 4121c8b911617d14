// The fixed men of a custom type of precalculated data and the blocked-camp test of the
// white men.
#include "core/attackers.h"
#include "core/chessboard.h"
#include "core/move.h"
#include "heuristics/heuristic_setup.h"

namespace {

bool IsBlackOfficerCode(uint8_t code)
{
    return (code & COLOR_BLACK) != 0 && code != BLACK_KING && !IsBlackPawnCode(code);
}

// A black officer that is free to take on the square guards it, directly or behind a chain
// of black pawns that guard each other's squares (each pawn counted once).
bool IsGuardedByBlackOfficer(const TChessboard& position, uint8_t square, uint64_t& visitedPawns)
{
    uint8_t list[64];
    const uint8_t n = ListUnpinnedBlackNonKingAttackersOfSquare(position, int8_t(FileOf(square)),
                                                                int8_t(RankOf(square)), list);
    for (uint8_t i = 0; i < n; ++i) {
        if (list[i] & ATTACKER_BEHIND) continue;
        const uint8_t from = list[i] & ATTACKER_SQUARE_MASK;
        const uint8_t code = position.squares[from];
        if (IsBlackOfficerCode(code)) return true;
        if (IsBlackPawnCode(code) && (visitedPawns & (uint64_t{1} << from)) == 0) {
            visitedPawns |= uint64_t{1} << from;
            if (IsGuardedByBlackOfficer(position, from, visitedPawns)) return true;
        }
    }
    return false;
}

}  // namespace

void CollectCustomTypeFixedSquares(const TChessboard& position, CSquareSet& fixedSquares,
                                   CSquareSet& capturableSquares)
{
    fixedSquares.Clear();
    capturableSquares.Clear();
    for (uint8_t s = 0; s < 64; ++s) {
        const uint8_t code = position.squares[s];
        if (code == 0) continue;
        if (code & COLOR_WHITE) {
            if (code != WHITE_QUEEN) fixedSquares.Insert(s);
            continue;
        }
        if (code == BLACK_KING) continue;
        if (!IsBlackPawnCode(code)) {
            fixedSquares.Insert(s);
            continue;
        }
        // A black pawn: fixed on rank 2, or when every square below it down to rank 2
        // holds a fixed man (the squares below were scanned already).
        bool bFixed = true;
        for (int r = RankOf(s) - 1; r >= 1 && bFixed; --r) {
            bFixed = fixedSquares.Contains(MakeSquare(FileOf(s), r));
        }
        if (!bFixed || RankOf(s) < 1) continue;
        fixedSquares.Insert(s);
        uint64_t visited = uint64_t{1} << s;
        bool bGuarded = IsGuardedByBlackOfficer(position, s, visited);
        if (!bGuarded && RankOf(s) < 7 && IsBlackPawnCode(position.squares[s + 8])) {
            uint64_t visitedAbove = uint64_t{1} << (s + 8);
            bGuarded = IsGuardedByBlackOfficer(position, uint8_t(s + 8), visitedAbove);
        }
        if (!bGuarded) capturableSquares.Insert(s);
    }
}

// Minimal form: the test is not built yet; it reports "not blocked", so no position gets a
// custom type of precalculated data through it (it is searched instead).
bool AreWhiteMenBlockedExceptQueen(const TChessboard&) { return false; }
