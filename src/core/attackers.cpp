#include "core/attackers.h"

#include "core/attacks.h"

namespace {

// What a member does with a piece caught by the pin rule.
enum class EPinned { Mark, Skip };

// The one scan behind all members. Finder: stop at the first entry. WithKing: the own king
// first when it stands next to the target. Pinned: mark or leave out (pass over) pinned
// pieces. Behind: go on along each line past the first piece of the side (and back along
// a capturing pawn's diagonal), marking what stands behind; otherwise each line ends at its
// first piece. Returns the number of entries written.
template <bool White, bool Finder, bool WithKing, EPinned Pinned, bool Behind>
uint8_t ScanAttackers(const TChessboard& b, int file, int rank, uint8_t* out) {
    const uint8_t target = MakeSquare(file, rank);
    uint8_t n = 0;
    // Offers the piece on `square`; true when the scan is to stop.
    auto offer = [&](uint8_t square, uint8_t marks) {
        if (!IsMoveFreeOfPin<White>(b, square, target)) {
            if constexpr (Pinned == EPinned::Skip) return false;
            marks |= ATTACKER_PINNED;
        }
        out[n++] = uint8_t(square | marks);
        return Finder;
    };

    if constexpr (WithKing) {
        int kf = White ? b.whiteKingFile : b.blackKingFile;
        int kr = White ? b.whiteKingRank : b.blackKingRank;
        if (AbsOf(kf - file) <= 1 && AbsOf(kr - rank) <= 1) {
            out[n++] = MakeSquare(kf, kr);
            if (Finder) return n;
        }
    }

    constexpr uint8_t pawn = White ? WHITE_PAWN : BLACK_PAWN;
    constexpr uint8_t knight = White ? WHITE_KNIGHT : BLACK_KNIGHT;
    constexpr uint8_t diagonalMask = White ? 0x44 : 0x84;
    constexpr uint8_t straightMask = White ? 0x48 : 0x88;
    const bool hasDiagonalSliders = White ? b.whiteBishops + b.whiteQueens : b.blackBishops + b.blackQueens;
    const bool hasStraightSliders = White ? b.whiteRooks + b.whiteQueens : b.blackRooks + b.blackQueens;

    // Sliders of `mask` on the line from (f0, r0) on in steps of (df, dr); the first one
    // gets `marks`, every further one ATTACKER_BEHIND. True when the scan is to stop.
    auto scanLine = [&](int f0, int r0, int df, int dr, uint8_t mask, uint8_t marks) {
        for (int f = f0, r = r0; IsOnBoard(f, r); f += df, r += dr) {
            uint8_t square = MakeSquare(f, r);
            uint8_t code = b.squares[square];
            if (code == 0) continue;
            if ((code & mask) != mask) return false;
            if (offer(square, marks)) return true;
            if (!Behind) return false;
            marks = ATTACKER_BEHIND;
        }
        return false;
    };

    if ((White ? b.whitePawns : b.blackPawns) && (White ? rank >= 2 : rank <= 5)) {
        constexpr int pawnRankStep = White ? -1 : 1;  // where a capturing pawn stands
        for (int side = -1; side <= 1; side += 2) {
            int f = file + side, r = rank + pawnRankStep;
            if (f < 0 || f > 7) continue;
            uint8_t square = MakeSquare(f, r);
            if (b.squares[square] != pawn) continue;
            if (offer(square, 0)) return n;
            // The battery behind the pawn, looked at whether or not the pawn is pinned.
            if (Behind && hasDiagonalSliders &&
                scanLine(f + side, r + pawnRankStep, side, pawnRankStep, diagonalMask, ATTACKER_BEHIND))
                return n;
        }
    }

    if (White ? b.whiteKnights : b.blackKnights) {
        if (White && b.pieceCacheValid) {
            for (int i = 0; i < b.whiteKnights && i < 2; ++i) {
                uint8_t square = b.whiteKnightSquares[i];
                if (AbsOf(FileOf(square) - file) * AbsOf(RankOf(square) - rank) == 2 && offer(square, 0)) return n;
            }
        } else {
            uint8_t cls = KnightJumpClass[target];
            for (int i = 0; i < KnightJumpCount[cls]; ++i) {
                uint8_t square = uint8_t(target + KnightJumpOffsets[cls][i]);
                if (b.squares[square] == knight && offer(square, 0)) return n;
            }
        }
    }

    if (hasDiagonalSliders) {
        // White: up-right, down-right, up-left, down-left; Black: up-right, up-left,
        // down-right, down-left.
        static constexpr int8_t whiteFile[4] = {1, 1, -1, -1}, whiteRank[4] = {1, -1, 1, -1};
        static constexpr int8_t blackFile[4] = {1, -1, 1, -1}, blackRank[4] = {1, 1, -1, -1};
        for (int d = 0; d < 4; ++d) {
            int df = White ? whiteFile[d] : blackFile[d], dr = White ? whiteRank[d] : blackRank[d];
            if (scanLine(file + df, rank + dr, df, dr, diagonalMask, 0)) return n;
        }
    }
    if (hasStraightSliders) {
        static constexpr int8_t lineFile[4] = {0, 0, -1, 1}, lineRank[4] = {-1, 1, 0, 0};  // down, up, left, right
        for (int d = 0; d < 4; ++d)
            if (scanLine(file + lineFile[d], rank + lineRank[d], lineFile[d], lineRank[d], straightMask, 0)) return n;
    }
    return n;
}

template <bool White, bool WithKing, EPinned Pinned, bool Behind>
inline uint8_t ListAttackers(const TChessboard& b, int8_t file, int8_t rank, uint8_t* list) {
    return ScanAttackers<White, false, WithKing, Pinned, Behind>(b, file, rank, list);
}

template <bool White, bool WithKing, EPinned Pinned, bool Behind>
inline bool FindAttacker(const TChessboard& b, int8_t file, int8_t rank, uint8_t* pEntry) {
    uint8_t entry;
    if (!ScanAttackers<White, true, WithKing, Pinned, Behind>(b, file, rank, &entry)) return false;
    *pEntry = entry;
    return true;
}

}  // namespace

// Side, king, pinned pieces, behind: the member table.
uint8_t ListWhiteAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<true, true, EPinned::Mark, true>(position, file, rank, list);
}
uint8_t ListWhiteNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<true, false, EPinned::Mark, true>(position, file, rank, list);
}
uint8_t ListWhiteAttackersOfSquareNoPawnBattery(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<true, true, EPinned::Mark, false>(position, file, rank, list);
}
uint8_t ListWhiteNonKingAttackersOfSquareNoPawnBattery(const TChessboard& position, int8_t file, int8_t rank,
                                                       uint8_t* list) {
    return ListAttackers<true, false, EPinned::Mark, false>(position, file, rank, list);
}
uint8_t ListUnpinnedWhiteAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<true, true, EPinned::Skip, false>(position, file, rank, list);
}
uint8_t ListUnpinnedWhiteNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                                  uint8_t* list) {
    return ListAttackers<true, false, EPinned::Skip, false>(position, file, rank, list);
}
uint8_t ListUnpinnedWhiteAttackersOfSquareWithBatteries(const TChessboard& position, int8_t file, int8_t rank,
                                                        uint8_t* list) {
    return ListAttackers<true, true, EPinned::Skip, true>(position, file, rank, list);
}
bool FindWhiteAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry) {
    return FindAttacker<true, true, EPinned::Mark, false>(position, file, rank, pEntry);
}
bool FindWhiteNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry) {
    return FindAttacker<true, false, EPinned::Mark, false>(position, file, rank, pEntry);
}
bool FindUnpinnedWhiteAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry) {
    return FindAttacker<true, true, EPinned::Skip, true>(position, file, rank, pEntry);
}
bool FindUnpinnedWhiteNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                              uint8_t* pEntry) {
    return FindAttacker<true, false, EPinned::Skip, false>(position, file, rank, pEntry);
}
uint8_t ListBlackAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<false, true, EPinned::Mark, true>(position, file, rank, list);
}
uint8_t ListBlackNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<false, false, EPinned::Mark, true>(position, file, rank, list);
}
uint8_t ListUnpinnedBlackAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<false, true, EPinned::Skip, true>(position, file, rank, list);
}
uint8_t ListUnpinnedBlackAttackersOfSquareNoPawnBattery(const TChessboard& position, int8_t file, int8_t rank,
                                                        uint8_t* list) {
    return ListAttackers<false, true, EPinned::Skip, false>(position, file, rank, list);
}
uint8_t ListUnpinnedBlackNonKingAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                                  uint8_t* list) {
    return ListAttackers<false, false, EPinned::Skip, false>(position, file, rank, list);
}
uint8_t ListDirectBlackAttackersOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* list) {
    return ListAttackers<false, true, EPinned::Mark, false>(position, file, rank, list);
}
bool FindBlackAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry) {
    return FindAttacker<false, true, EPinned::Mark, false>(position, file, rank, pEntry);
}
bool FindBlackNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank, uint8_t* pEntry) {
    return FindAttacker<false, false, EPinned::Mark, false>(position, file, rank, pEntry);
}
bool FindUnpinnedBlackNonKingAttackerOfSquare(const TChessboard& position, int8_t file, int8_t rank,
                                              uint8_t* pEntry) {
    return FindAttacker<false, false, EPinned::Skip, false>(position, file, rank, pEntry);
}
bool FindUnpinnedBlackNonKingAttackerOfSquareWithSquareEmptied(TChessboard& position, int8_t file, int8_t rank,
                                                               uint8_t* pEntry, uint8_t square) {
    uint8_t saved = position.squares[square];
    position.squares[square] = 0;
    bool found = FindUnpinnedBlackNonKingAttackerOfSquare(position, file, rank, pEntry);
    position.squares[square] = saved;
    return found;
}
