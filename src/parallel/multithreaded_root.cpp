#include "parallel/multithreaded_root.h"

#include <atomic>

#include "platform/ui_host.h"
#include "problems/language.h"
#include "problems/settings.h"
#include "search/mate_search.h"

namespace {

// Says once per process that the run uses one thread.
void ReportSingleThreadFallback()
{
    static std::atomic<bool> s_bReported{false};
    if (s_bReported.exchange(true))
        return;
    platform::GetUiHost().ShowMessage(
        GetLanguageText(L"Wielowątkowe rozwiązywanie nie jest jeszcze dostępne: zadanie jest rozwiązywane w jednym wątku.",
                        L"Multithreaded solving is not available yet: the problem is solved in one thread.",
                        L"Багатопотоковий розв'язок ще недоступний: задачу розв'язується в одному потоці."),
        GetLanguageText(L"Informacja", L"Information", L"Інформація"), platform::UiIcon::Information);
}

}  // namespace

// Minimal form: the worker threads are not built yet; the root is solved in the calling
// thread by the single-thread root solve, after a note that says so.
int8_t SolveRootMultithreaded(TChessboard& root, uint16_t nPlies, CMoveVector* pResults, bool bProposalAllowed)
{
    ReportSingleThreadFallback();
    return SolveRoot(root, nPlies, pResults,
                     {.m_bAllowThreadProposal = bProposalAllowed,
                      .m_bFreshRegister = g_Settings.ClearRegisterOnStartSolving,
                      .m_bCallCompletion = true});
}

// Minimal form: as SolveRootMultithreaded, with the moves log.
int8_t SolveRootMultithreadedWithLog(TChessboard& root, uint16_t nPlies, CMoveVector* pResults,
                                     bool bProposalAllowed)
{
    ReportSingleThreadFallback();
    return SolveRootWithLog(root, nPlies, pResults,
                            {.m_bAllowThreadProposal = bProposalAllowed,
                             .m_bFreshRegister = g_Settings.ClearRegisterOnStartSolving,
                             .m_bCallCompletion = true});
}
