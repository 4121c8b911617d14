#include "problems/shown_board.h"

#include <string>
#include <utility>
#include <vector>

#include "core/chessboard.h"
#include "core/make_move.h"
#include "core/short_notation.h"
#include "problems/chess_problem.h"

std::atomic<TChessboard*> ShownBoard{nullptr};
std::map<int32_t, CMoveRecordVector> MoveRecordMap;

void RemoveLastMoveRecordIfMatches(uint32_t nMove, int32_t nProblem) {
    if (nProblem == -1) {
        const TChessboard* shown = ShownBoard.load();
        if (!shown || !shown->problem) return;
        nProblem = int32_t(shown->problem->GetId());
    }
    auto it = MoveRecordMap.find(nProblem);
    if (it == MoveRecordMap.end()) return;
    std::vector<TMoveRecord>& records = it->second.m_vRecords;
    if (records.empty()) return;
    if (records.back().move == TMove::FromUint32(nMove))
        records.pop_back();
    else
        records.clear();
}

uint32_t CountPositionsInShownLine() {
    uint32_t n = 0;
    for (const TChessboard* p = ShownBoard.load(); p; p = p->parent) ++n;
    return n;
}

TChessboard* PlayMoveSequence(TChessboard* p, std::string_view text) {
    if (!p || text.empty()) return nullptr;
    const std::map<int32_t, CMoveRecordVector> savedRecords = MoveRecordMap;
    // What each ply slot held before the sequence wrote into it.
    std::vector<std::pair<TChessboard*, TChessboard>> savedSlots;
    TChessboard* current = p;
    int moveNumber = 1;
    size_t i = 0;
    auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    auto fail = [&]() -> TChessboard* {
        for (auto& [slot, contents] : savedSlots) *slot = contents;
        MoveRecordMap = savedRecords;
        return nullptr;
    };
    for (;;) {
        while (i < text.size() && isBlank(text[i])) ++i;
        if (i == text.size()) break;
        const std::string number = std::to_string(moveNumber) + ".";
        if (text.substr(i, number.size()) == number) {
            i += number.size();
            while (i < text.size() && isBlank(text[i])) ++i;
            if (i == text.size()) break;
        }
        size_t end = i;
        while (end < text.size() && !isBlank(text[end])) ++end;
        const std::string_view token = text.substr(i, end - i);
        i = end;
        if (token.size() >= 15) return fail();
        TChessboard* slot = GetNextPlySlot(*current);
        if (!slot || slot == current) return fail();
        savedSlots.emplace_back(slot, *slot);
        TChessboard* next = MakeMove(current, token, RemoveLastMoveRecordIfMatches);
        if (!next) return fail();
        current = next;
        if (current->IsWhiteToMove()) ++moveNumber;
    }
    return current;
}
