#include "problems/move_statistics.h"

#include <new>

#include "platform/clock.h"
#include "problems/chess_problem.h"

CMoveStatisticsRecorder::CMoveStatisticsRecorder(TMove move, TChessProblem* pProblem, CMoveStatisticsVector* pTarget)
    : m_Move(move),
      m_pProblem(pProblem),
      m_pTarget(pTarget),
      m_nNodesAtStart(pProblem ? pProblem->m_nNodes.load() : 0),
      m_nTicksAtStart(platform::GetTickCount()) {}

void CMoveStatisticsRecorderDeleter::operator()(CMoveStatisticsRecorder* p) const {
    if (!p) return;
    if (!p->discard && p->m_pTarget) {
        TMoveStatistics entry;
        entry.move = p->m_Move;
        entry.nodes = (p->m_pProblem ? p->m_pProblem->m_nNodes.load() : 0) - p->m_nNodesAtStart;
        entry.milliseconds = platform::GetTickCount() - p->m_nTicksAtStart;
        entry.mark = p->mark;
        bool bPresent = false;
        if (p->m_pTarget->m_bUnique)
            for (const TMoveStatistics& s : p->m_pTarget->m_vEntries)
                if (s.move == entry.move) bPresent = true;
        if (!bPresent) {
            try {
                p->m_pTarget->m_vEntries.push_back(entry);
            } catch (const std::bad_alloc&) {
                AllocationFailureCount.fetch_add(1);
            }
        }
    }
    delete p;
}
