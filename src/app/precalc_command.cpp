#include "app/precalc_command.h"

#include "app/console_program.h"
#include "app/precalc_verify_command.h"
#include "core/chessboard.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "registers/global/global_register.h"
#include "registers/global/position_type.h"
#include "registers/global/precalc_generation.h"

#include <cstdlib>
#include <cstring>
#include <set>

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

int RunPrecalcCommand(const std::vector<std::string>& args, FILE* pOut, FILE* pErr)
{
    if (args.size() < 2) {
        std::fprintf(pErr, "quarnel: precalc needs a position type, for example: quarnel precalc Q\n");
        return kExitUsage;
    }
    if (args[1] == "--verify") {
        return RunPrecalcVerifyCommand(args, pOut, pErr);
    }
    std::uint32_t nThreads = platform::GetLogicalProcessorCount();
    for (std::size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--threads" && i + 1 < args.size()) {
            const std::string& s = args[++i];
            char* pEnd = nullptr;
            const unsigned long n = std::strtoul(s.c_str(), &pEnd, 10);
            if (s.empty() || *pEnd != 0 || n < 1 || n > 1024) {
                std::fprintf(pErr, "quarnel: --threads needs a number from 1 to 1024\n");
                return kExitUsage;
            }
            nThreads = static_cast<std::uint32_t>(n);
        } else {
            std::fprintf(pErr, "quarnel: unknown argument '%s' of precalc\n", args[i].c_str());
            return kExitUsage;
        }
    }
    std::string sError;
    const std::string sName = ParsePrecalcTypeName(args[1], sError);
    if (sName.empty()) {
        std::fprintf(pErr, "quarnel: %s\n", sError.c_str());
        return kExitUsage;
    }

    TChessProblem problem;
    TChessboard& root = *problem.m_pRootBoard;
    SetUpSamplePositionOfType(root, sName);

    if (auto* pConsole = dynamic_cast<platform::CConsoleUiHost*>(&platform::GetUiHost())) {
        pConsole->SetPrintStatus(true);
    }
    TGlobalRegister reg(GetTypeCodeFromName(sName));
    std::fprintf(pErr, "quarnel: generating %s with %u threads into %s\n", sName.c_str(), nThreads,
                 platform::WideToUtf8(reg.GetFileName(kPrecalcFileData, false, 0)).c_str());
    const std::int8_t result = GeneratePrecalculatedData(reg, problem, ShowGenerationProgress, nThreads);
    if (auto* pConsole = dynamic_cast<platform::CConsoleUiHost*>(&platform::GetUiHost())) {
        pConsole->SetPrintStatus(false);
    }
    if (result == 1) {
        std::set<std::uint64_t> none;
        TGlobalRegister done(GetTypeCodeFromName(sName));
        std::uint16_t nLongest = 0;
        if (done.Load(false, true)) {
            nLongest = done.FindMaxMateIndexes(none, 0, false);
        }
        std::fprintf(pOut, "%s: generated, longest mate %u moves\n", sName.c_str(), nLongest);
        return kExitOk;
    }
    if (result < 0) {
        std::fprintf(pErr, "quarnel: generation of %s stopped\n", sName.c_str());
        return kExitFailure;
    }
    const std::vector<std::wstring> errors = GetGenerationErrors();
    std::fprintf(pErr, "quarnel: generation of %s failed%s%s\n", sName.c_str(), errors.empty() ? "" : ": ",
                 errors.empty() ? "" : platform::WideToUtf8(errors.front()).c_str());
    return kExitFailure;
}
