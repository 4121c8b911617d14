// Fuzzing of the problem file reader: any input must be read or refused with a clean
// exception, never crash, hang or touch memory outside the text. A text that reads must
// also survive the writer: the written file reads again and writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "core/chess_exception.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "problems/theme_tags.h"

namespace {

// Reads the text; true when it was read whole.
bool ReadQuietly(const std::string& sText, TProblemMap& map)
{
    try {
        ReadProblemText(sText, map);
        return true;
    } catch (const ChessException&) {
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader reports every problem it stores on the standard output.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 0;
    FillKnownThemeTags();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string sText(reinterpret_cast<const char*>(data), size);
    TProblemMap first;
    const bool bRead = ReadQuietly(sText, first);
    if (bRead) {
        const std::string sWritten = FormatProblemFileText(first, true);
        TProblemMap second;
        if (!ReadQuietly(sWritten, second))
            __builtin_trap();  // the writer wrote what its reader refuses
        if (FormatProblemFileText(second, true) != sWritten)
            __builtin_trap();  // a round trip changed the collection
        ClearProblemMap(second);
    }
    ClearProblemMap(first);
    AllTags.clear();
    return 0;
}
