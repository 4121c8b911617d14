#pragma once
// Making moves. Moves are never unmade: the caller copies the parent position into the
// next ply slot of its search context, links the copy to the parent, and makes the move
// on the copy. One implementation serves every caller through a policy:
//   - the search (MakeWhiteMove, MakeBlackMove): rules of chess plus the heuristic and
//     ending tests that refuse or prune moves;
//   - outside the search (PlayWhiteMove, PlayBlackMove, PlayVariantBlackMove): the same
//     without the pruning steps (the user's board, solve control, stored variants);
//   - lean White moves (MakeWhiteMoveForMateTest, PlayWhiteMoveLean): the rules and the
//     derived fields up to the checker square, without the heuristic upkeep.
// A refused position is left half-changed; callers throw it away. Byte 3 (score) of the
// caller's move becomes 1 for an en passant capture, else 0.
#include <cstdint>

#include "core/chessboard.h"
#include "core/move.h"

inline constexpr uint8_t MOVE_REFUSED = 0;
inline constexpr uint8_t MOVE_MADE = 1;
inline constexpr uint8_t MOVE_PRUNED = 255;  // made, but White cannot force mate after it

enum class EMovePolicy : uint8_t {
    Search,       // MakeWhiteMove / MakeBlackMove
    Play,         // PlayWhiteMove / PlayBlackMove
    VariantPlay,  // PlayVariantBlackMove
    MateTest,     // MakeWhiteMoveForMateTest
    LeanPlay,     // PlayWhiteMoveLean
    // MakeWhiteMoveForGlobalRegister / MakeBlackMoveForGlobalRegister: the rules of chess
    // without registers, heuristic upkeep and pruning probes, ended by the endgame tails of
    // the precalculated data (registers/global/register_move_makers.h).
    GlobalRegister,
};

template <EMovePolicy Policy>
uint8_t MakeWhiteMoveWithPolicy(TChessboard& position, TMove& move);
template <EMovePolicy Policy>
uint8_t MakeBlackMoveWithPolicy(TChessboard& position, TMove& move, bool bKnownLegal);

// The search: 0 refused, 1 made; Black also 255 pruned. With bKnownLegal the black king's
// safety tests are skipped (the caller generated the move legal).
uint8_t MakeWhiteMove(TChessboard& position, TMove& move);
uint8_t MakeBlackMove(TChessboard& position, TMove& move, bool bKnownLegal = false);
// Outside the search: only illegal moves are refused (and moves the one-colour play of a
// heuristic forbids); never 255. bKnownLegal has no effect.
uint8_t PlayWhiteMove(TChessboard& position, TMove& move);
uint8_t PlayBlackMove(TChessboard& position, TMove& move, bool bKnownLegal = false);
uint8_t PlayVariantBlackMove(TChessboard& position, TMove& move, bool bUnused = false);
// Lean White moves for the mate finders and for replaying stored variants.
uint8_t MakeWhiteMoveForMateTest(TChessboard& position, TMove& move);
uint8_t PlayWhiteMoveLean(TChessboard& position, TMove& move);

// The next ply slot of a position (its context's slot for its plies), or null when it has
// no context or its plies lie beyond the slots.
TChessboard* GetNextPlySlot(TChessboard& position);
// Copies the position into its next ply slot and links the copy to it; null as above.
TChessboard* CopyToNextPlySlot(TChessboard& position);
// A made move (null moves included) starts its ply without a repetition mark: clears the
// context's mark for the position's plies, when it has a context and a slot for them.
void ClearPlyMark(TChessboard& position);

// Material and cache helpers of Black's move.
// White has two bishops and the first two found a1..h8 stand on squares of one colour.
bool AreTwoWhiteBishopsOnSameColour(const TChessboard& position);
// Rebuilds the white officer cache from the squares and marks it valid.
void RefreshCachedWhitePieceSquares(TChessboard& position);
// With exactly one white bishop or knight: lifts it (unless it shields the black king from
// a white slider) and returns its code, its square in *pSquare; else 0.
uint8_t TryRemoveLoneWhiteMinorPiece(TChessboard& position, uint8_t* pSquare);
// Black may take the single checker on `square`: by the king when it stands next to it and
// the square is not covered, or by another piece that is free to go there.
bool CanBlackTakeChecker(TChessboard& position, uint8_t square);
// White mates within two moves: with one ply left a mate in one; with three the position
// itself is asked; with more a copy in the next ply slot, read as three plies, stands in
// for it on the same line.
bool ProbeMateInTwo(TChessboard& position);
