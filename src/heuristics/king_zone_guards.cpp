#include "heuristics/king_zone_guards.h"

#include "core/attackers.h"
#include "core/make_move.h"
#include "core/movegen.h"
#include "parallel/search_context.h"
#include "search/legal_filters.h"

uint8_t CountWhitePiecesGuardingBlackKingZone(const TChessboard& b) {
    bool seen[64] = {};
    uint8_t count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.blackKingFile + df, r = b.blackKingRank + dr;
            if ((!df && !dr) || !IsOnBoard(f, r)) continue;
            uint8_t list[64];
            const uint8_t n = ListUnpinnedWhiteNonKingAttackersOfSquare(b, int8_t(f), int8_t(r), list);
            for (uint8_t i = 0; i < n; ++i) {
                const uint8_t s = list[i] & ATTACKER_SQUARE_MASK;
                if (seen[s] || b.squares[s] == WHITE_PAWN) continue;
                seen[s] = true;
                ++count;
            }
        }
    return count;
}

namespace {

uint8_t HasMobileBlackOfficerBlackToMove(TChessboard& b) {
    for (int s = 0; s < 64; ++s) {
        const uint8_t code = b.squares[s];
        if (!(code & COLOR_BLACK) || (code & KIND_MASK) == KIND_KING || (code & KIND_MASK) == KIND_PAWN) continue;
        TMove moves[64];
        uint8_t n = GenerateBlackPieceMoves(b, uint8_t(s), moves);
        if (n && FilterLegalBlackMoves(b, moves, n)) return 1;
    }
    if (b.parent && b.lastMove.from == b.lastMove.to) {
        const uint8_t c = b.parent->whiteKingChecker;
        if (c < 64 && (b.squares[c] & COLOR_BLACK) && (b.squares[c] & KIND_MASK) != KIND_PAWN &&
            (b.squares[c] & KIND_MASK) != KIND_KING)
            return 1;
    }
    return 0;
}

}  // namespace

uint8_t HasMobileBlackOfficer(TChessboard& b) {
    if (!b.IsWhiteToMove()) return HasMobileBlackOfficerBlackToMove(b);
    TChessboard* c = CopyToNextPlySlot(b);
    if (!c) return HasMobileBlackOfficerBlackToMove(b);
    if (c->pliesLeft) --c->pliesLeft;
    const uint8_t k = b.GetWhiteKingSquare();
    c->lastMove = TMove{k, k, 0, 0};
    if (c->context && c->pliesLeft < TSearchData::PLY_SLOTS) c->context->m_SearchData.m_aRepetitionMark[c->pliesLeft] = 0;
    c->blackKingChecker = b.blackKingChecker;
    return HasMobileBlackOfficerBlackToMove(*c);
}
