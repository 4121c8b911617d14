#pragma once
// Attacker lists and finders: which pieces of one side can go to a square, in the sense
// of a capture (the square's own content is never looked at; pawn advances, en passant and
// castling are not considered). All members of one side scan in one fixed order: the own
// king when it stands next to the target, the pawns (file - 1 first), the knights, the
// diagonal lines, the straight lines (down, up, left, right). White's diagonals go
// up-right, down-right, up-left, down-left; Black's up-right, up-left, down-right,
// down-left. A finder returns the first piece a list would give. Nothing is allocated;
// lists go to the caller's storage (at most one entry per square), without terminator.
#include <cstdint>

#include "core/chessboard.h"

// Entry: bits 0-5 the piece's square, plus these marks. The king's entry has none.
// The piece is pinned against its own king so that going to the target would take it off
// the pin line (a piece moving along its pin line is not pinned for that move).
inline constexpr uint8_t ATTACKER_PINNED = 0x40;
// The piece stands behind another piece of its side on its line to the target (a
// battery); its entry directly follows the piece in front, where that one is listed.
inline constexpr uint8_t ATTACKER_BEHIND = 0x80;
inline constexpr uint8_t ATTACKER_SQUARE_MASK = 0x3F;

// White lists: every attacker with its marks; without the king; first piece of each line
// only; and without the pinned ones.
uint8_t ListWhiteAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
uint8_t ListWhiteNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
uint8_t ListWhiteAttackersOfSquareNoPawnBattery(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
uint8_t ListWhiteNonKingAttackersOfSquareNoPawnBattery(const TChessboard& position, int8_t file, int8_t rank,
                                                       uint8_t* list);
uint8_t ListUnpinnedWhiteAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
uint8_t ListUnpinnedWhiteNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                                  uint8_t* list);

// Every white piece that can take on the square, batteries included (pieces behind a
// capturing pawn or slider marked 0x80), pinned pieces left out.
uint8_t ListUnpinnedWhiteAttackersOfSquareWithBatteries(const TChessboard& position, int8_t file, int8_t rank,
                                                        uint8_t* list);
// White finders: true and the entry in *pEntry, else false and *pEntry untouched.
// FindWhite(NonKing)AttackerOfSquare return a pinned piece marked; the Unpinned forms pass
// pinned pieces over, FindUnpinnedWhiteAttackerOfSquare also looking behind them.
bool FindWhiteAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry);
bool FindWhiteNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry);
bool FindUnpinnedWhiteAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry);
bool FindUnpinnedWhiteNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                              uint8_t* pEntry);

// Black lists. ListUnpinnedBlackAttackersOfSquare leaves pinned pieces out but goes on
// behind them (and behind pawns), marking what stands behind.
uint8_t ListBlackAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
uint8_t ListBlackNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
uint8_t ListUnpinnedBlackAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
uint8_t ListUnpinnedBlackAttackersOfSquareNoPawnBattery(const TChessboard& position, int8_t file, int8_t rank,
                                                        uint8_t* list);
uint8_t ListUnpinnedBlackNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                                  uint8_t* list);

// The black pieces that attack the square directly: the king when next to it (never
// marked), then the first piece of each line only; pinned pieces marked.
uint8_t ListDirectBlackAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list);
// Black finders. FindBlackAttackerOfSquare gives the first entry of the direct list.
bool FindBlackAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry);
bool FindBlackNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry);
bool FindUnpinnedBlackNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                              uint8_t* pEntry);
// The same with `square` emptied for the call (counters and king fields stay as they are).
bool FindUnpinnedBlackNonKingAttackerOfSquareWithSquareEmptied(TChessboard& position, int8_t file, int8_t rank,
                                                               uint8_t* pEntry, uint8_t square);
