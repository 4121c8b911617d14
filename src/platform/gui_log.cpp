#include "platform/gui_log.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/system_info.h"

std::wstring g_strGuiLogPath;

namespace {

std::string FormatLocalTime()
{
    char buffer[128] = {};
    if (const auto local = platform::GetLocalTimeNow()) {
        std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &*local);
    }
    return buffer;
}

// The caller's format with its one "%s" (if any) replaced by the text; no other
// conversion is honoured, so a format can never read arguments that are not there.
std::string FillFormat(const char* szFormat, const char* szText)
{
    std::string sLine;
    for (const char* p = szFormat; *p != 0; ++p) {
        if (p[0] == '%' && p[1] == 's' && szText != nullptr) {
            sLine += szText;
            szText = nullptr;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            sLine += '%';
            ++p;
        } else {
            sLine += *p;
        }
    }
    return sLine;
}

}  // namespace

void WriteGuiLog(const char* szFormat, const char* szText)
{
    if (szFormat == nullptr) {
        return;
    }
    std::string sLine = FormatLocalTime() + ", " + std::to_string(platform::GetCurrentProcessId()) + ": " +
                        FillFormat(szFormat, szText) + "\n";
    const std::wstring wsPath = g_strGuiLogPath.empty() ? platform::BuildPath(L"chessGUI.log") : g_strGuiLogPath;
    FILE* pFile = platform::OpenFile(wsPath, "a");
    if (pFile == nullptr) {
        return;
    }
    std::fwrite(sLine.data(), 1, sLine.size(), pFile);
    std::fclose(pFile);
}
