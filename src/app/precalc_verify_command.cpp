#include "app/precalc_verify_command.h"

#include "app/console_program.h"
#include "app/precalc_command.h"
#include "core/chessboard.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "registers/global/global_register_cache.h"
#include "search/precalc/precalc_verification.h"

#include <cstring>
#include <memory>

int RunPrecalcVerifyCommand(const TConsoleOptions& command, FILE* pOut, FILE* pErr)
{
    TVerificationOptions options;
    options.m_nFix = command.m_bFix ? 1 : 0;
    std::string sError;
    const std::string sName = ParsePrecalcTypeName(command.m_sPrecalcTarget, sError);
    if (sName.empty()) {
        std::fprintf(pErr, "quarnel: %s\n", sError.c_str());
        return kExitUsage;
    }
    TChessProblem problem;
    problem.EnsureSearchContext();
    TChessboard& root = *problem.m_pRootBoard;
    SetUpSamplePositionOfType(root, sName);
    std::unique_ptr<TGlobalRegisterCache> pOwnCache;
    if (GetGlobalRegisterCache() == nullptr) {
        pOwnCache = std::make_unique<TGlobalRegisterCache>();
        SetGlobalRegisterCache(pOwnCache.get());
    }
    const TVerificationResult result = VerifyGlobalRegisterData(problem, root, options);
    if (pOwnCache) {
        SetGlobalRegisterCache(nullptr);
    }
    std::string sStatus;
    if (auto* pConsole = dynamic_cast<platform::CConsoleUiHost*>(&platform::GetUiHost())) {
        sStatus = platform::WideToUtf8(pConsole->GetStatusText());
    }
    if (result.m_nProcessed == 0 && result.m_nResult != 1) {
        std::fprintf(pErr, "quarnel: no precalculated data of %s to verify\n", sName.c_str());
        return kExitFailure;
    }
    std::fprintf(pOut, "%s: %s\n", sName.c_str(), sStatus.c_str());
    if (result.m_nFaults != 0) {
        std::fprintf(pOut, "failures listed in %s\n", platform::WideToUtf8(result.m_wsFailureList).c_str());
    }
    if (!result.m_wsBackup.empty()) {
        std::fprintf(pOut, "old data kept in %s\n", platform::WideToUtf8(result.m_wsBackup).c_str());
    }
    return result.m_nResult == 1 && result.m_nFaults == 0 ? kExitOk : kExitFailure;
}
