#include "app/precalc_command.h"

#include "app/console_interrupt.h"
#include "app/console_program.h"
#include "app/precalc_verify_command.h"
#include "core/chessboard.h"
#include "core/move.h"
#include "parallel/search_context.h"
#include "platform/console.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "registers/global/global_register.h"
#include "registers/global/position_type.h"
#include "search/precalc/precalc_generation.h"

#include <cstring>
#include <set>
#include <string_view>

std::string ParsePrecalcTypeName(const std::string& sText, std::string& sError)
{
    static const char kOrder[] = "QRBNPqrbnp";
    TMaterialCounts counts{};
    for (const char c : sText) {
        const char* p = std::strchr(kOrder, c);
        if (c == 0 || p == nullptr) {
            sError = std::string("'") + c + "' is no piece letter (use Q R B N P for White, q r b n p for Black)";
            return {};
        }
        ++counts.m_aCounts[p - kOrder];
    }
    if (sText.empty()) {
        sError = "the type needs at least one man besides the kings";
        return {};
    }
    if (sText.size() > 5) {
        sError = "a type has at most five men besides the kings";
        return {};
    }
    return GetPositionTypeNameFromCounts(counts);
}

void SetUpSamplePositionOfType(TChessboard& root, const std::string& sName)
{
    // Kings on f7 and h7, the men from a2 on.
    std::memset(root.squares, 0, sizeof root.squares);
    root.squares[53] = WHITE_KING;
    root.squares[55] = BLACK_KING;
    for (std::size_t i = 0; i < sName.size(); ++i) {
        root.squares[8 + i] = LetterToPieceCode[static_cast<std::uint8_t>(sName[i])];
    }
    root.InitFromSquaresNoThrow(true);
}

int RunPrecalcCommand(const TConsoleOptions& options, FILE* pOut, FILE* pErr)
{
    if (options.m_bVerify) {
        return RunPrecalcVerifyCommand(options, pOut, pErr);
    }
    const std::string& sTarget = options.m_sPrecalcTarget;
    const std::uint32_t nThreads =
        options.m_nPrecalcThreads != 0 ? options.m_nPrecalcThreads : platform::GetLogicalProcessorCount();
    TChessProblem problem;
    problem.EnsureSearchContext();
    TChessboard& root = *problem.m_pRootBoard;
    std::string sName;
    const bool bPosition = sTarget.find('/') != std::string::npos;
    if (bPosition) {
        // A sample position (FEN), as the window generates the type of the shown position; a
        // position of more than five men besides the kings gets the custom type of its blocked men.
        bool bValid = false;
        try {
            bValid = root.SetFromFEN(sTarget, nullptr, nullptr);
        } catch (...) {
            bValid = false;  // a set-up error of the position
        }
        // The tables hold White-to-move positions: a side field other than "w" is refused.
        const std::size_t nSide = sTarget.find_first_not_of(' ', sTarget.find(' '));
        const bool bWhiteToMove = nSide == std::string::npos || (sTarget[nSide] == 'w' &&
                                                                 (nSide + 1 == sTarget.size() || sTarget[nSide + 1] == ' '));
        if (!bValid || !bWhiteToMove || root.blackKingChecker != NO_SQUARE) {
            std::fprintf(pErr, "quarnel: '%s' is no legal position with White to move\n", sTarget.c_str());
            return kExitUsage;
        }
        root.problem = &problem;
        CSquareSet fixedSquares, capturableSquares;
        if (GetPositionTypeCodeForLookup(root, fixedSquares, capturableSquares) == 0 && root.context != nullptr) {
            root.context->m_chCustomTypeDecision = 1;
        }
    } else {
        std::string sError;
        sName = ParsePrecalcTypeName(sTarget, sError);
        if (sName.empty()) {
            std::fprintf(pErr, "quarnel: %s\n", sError.c_str());
            return kExitUsage;
        }
        SetUpSamplePositionOfType(root, sName);
    }

    // Progress lines are for a person watching: on standard error, and only on a terminal.
    const bool bShowProgress = platform::IsStandardErrorTerminal();
    auto* pConsole = dynamic_cast<platform::CConsoleUiHost*>(&platform::GetUiHost());
    if (pConsole != nullptr && bShowProgress) {
        pConsole->SetPrintStatus(true);
    }
    TGlobalRegister reg;
    if (!bPosition) {
        reg.SetPlainType(GetTypeCodeFromName(sName));
        std::fprintf(pErr, "quarnel: generating %s with %u threads into %s\n", sName.c_str(), nThreads,
                     platform::WideToUtf8(reg.GetFileName(kPrecalcFileData, false, 0)).c_str());
    }
    std::int8_t result = 0;
    {
        // Ctrl-C stops the generation after its current step; the levels completed so far
        // stay on disk and the next run continues from them.
        CConsoleInterrupt interrupt([&problem] { problem.RequestStop(); });
        result = GeneratePrecalculatedData(reg, problem, ShowGenerationProgress, nThreads);
    }
    if (pConsole != nullptr) {
        pConsole->SetPrintStatus(false);
    }
    if (bPosition) {
        sName = reg.m_sTypeName.empty() ? sTarget : reg.m_sTypeName;
    }
    if (result == 1) {
        std::set<std::uint64_t> none;
        std::uint16_t nLongest = 0;
        if (!reg.m_setFixedSquares.empty()) {
            nLongest = reg.FindMaxMateIndexes(none, 0, false);  // the data are still in memory
        } else {
            TGlobalRegister done(GetTypeCodeFromName(sName));
            if (done.Load(false, true)) {
                nLongest = done.FindMaxMateIndexes(none, 0, false);
            }
        }
        std::fprintf(pOut, "%s: generated, longest mate %u moves\n", sName.c_str(), nLongest);
        return kExitOk;
    }
    if (result < 0) {
        std::fprintf(pErr, "quarnel: generation of %s stopped\n", sName.c_str());
        return kExitFailure;
    }
    const std::vector<std::wstring> errors = GetGenerationErrors();
    const std::string sReason = errors.empty() ? std::string() : platform::WideToUtf8(errors.front());
    std::fprintf(pErr, "quarnel: generation of %s failed%s%s\n", sName.c_str(), sReason.empty() ? "" : ": ",
                 sReason.c_str());
    // A type needs the tables of the types its captures and promotions lead to.
    static constexpr std::string_view kMissingType = "No global register found for position type ";
    if (sReason.starts_with(kMissingType)) {
        const std::string sMissing = sReason.substr(kMissingType.size());
        std::fprintf(pErr, "quarnel: generate the smaller type first: quarnel precalc %s\n", sMissing.c_str());
    }
    return kExitFailure;
}
