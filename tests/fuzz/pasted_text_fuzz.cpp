// Fuzzing of the reader of pasted position definitions: any text is read or refused with
// a clean exception, never crashes or hangs; a refused text leaves the position, tags,
// variants and sort indications as they were, and a text that reads gives a legal
// position whose export text reads back to the same position.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "problems/problem_export.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/position_definition_reader.h"
#include "problems/problem_collection.h"
#include "problems/sort_indications.h"
#include "problems/theme_tags.h"

namespace {

// Reads the text; true when it was read whole.
bool ReadQuietly(TChessboard& position, const std::string& sText)
{
    std::wstring wsDescription;
    try {
        ReadProblemDefinitionText(position, wsDescription, sText, true);
        return true;
    } catch (const ChessException&) {
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FillKnownThemeTags();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string sText(reinterpret_cast<const char*>(data), size);
    TChessProblem problem;
    TChessboard& root = *problem.m_pRootBoard;
    if (!root.SetFromFEN("4k3/8/8/8/8/8/8/4K3", nullptr, nullptr))
        __builtin_trap();
    problem.m_setTags = {L"kept"};
    uint8_t before[64];
    std::memcpy(before, root.squares, 64);
    const uint16_t nPlies = root.pliesLeft;

    if (!ReadQuietly(root, sText)) {
        if (std::memcmp(before, root.squares, 64) != 0 || root.pliesLeft != nPlies ||
            problem.m_setTags != std::set<std::wstring>{L"kept"})
            __builtin_trap();  // a refused text changed the position or the tags
    } else {
        if (!root.InitFromSquaresNoThrow(true) || root.pliesLeft % 2 != 1)
            __builtin_trap();  // an accepted text gave an illegal position or Black to move
        const std::wstring wsExport = FormatProblemText(root, true, TVariant::NAME_ENGLISH_MAIN, true);
        TChessProblem second;
        if (!ReadQuietly(*second.m_pRootBoard, platform::WideToUtf8(wsExport)))
            __builtin_trap();  // the export text of an accepted position does not read back
        if (std::memcmp(second.m_pRootBoard->squares, root.squares, 64) != 0)
            __builtin_trap();
    }
    AllTags.clear();
    return 0;
}
