// Fuzzing of the reader of free-form pasted problem texts: any text gives an answer without
// a crash or a hang, its items are within their ranges, and applying the answer to a
// position either works or throws one of the set-up exceptions.
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "problems/problem_info.h"
#include "platform/text.h"
#include "problems/chess_problem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::wstring wsText = platform::Utf8ToWide(std::string(reinterpret_cast<const char*>(data), size));
    const TProblemInfo info = ParseProblemInfo(wsText);
    if (info.year != 0 && (info.year < 1000 || info.year > 2999)) std::abort();
    if (info.award < 0 || info.award > 3) std::abort();
    if (!info.found && (info.year || info.award || info.moves || !info.fen.empty() || !info.authors.empty()))
        std::abort();
    TChessProblem problem;
    TChessboard& root = *problem.m_pRootBoard;
    try {
        ApplyProblemInfo(root, info);
    } catch (const ChessException&) {
    } catch (const std::exception&) {
    }
    if (problem.m_nPlies > 599) std::abort();
    return 0;
}
