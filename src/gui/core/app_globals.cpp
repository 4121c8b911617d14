#include "gui/core/app_globals.h"

#include "core/chessboard.h"
#include "problems/chess_problem.h"
#include "platform/clock.h"

std::atomic<uint32_t> StatusRefreshTime{platform::GetTickCount() - 3600u};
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
