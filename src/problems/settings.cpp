#include "problems/settings.h"

#include <string_view>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/system_info.h"
#include "platform/ui_host.h"
#include "problems/language.h"

TSettings g_Settings;
std::atomic<uint32_t> DefaultThreadCount{platform::GetPhysicalCoreCount()};

namespace {

// The texts of the settings reader.
enum ESettingsText : int {
    kTextWarningCaption,
    kTextRecompressionAboveRandomAccess,
    kTextLogMovesNotRecommended,
};

constexpr TLanguageText kSettingsTexts[] = {
    {L"Ostrzeżenie", L"Warning", L"Увага"},
    {L"Wartość parametru AskForGlobalRegisterRecompression nie powinna być większa niż "
     L"UseDataPackedForRandomAccess.",
     L"Value of parameter AskForGlobalRegisterRecompression should not be greater than "
     L"UseDataPackedForRandomAccess.",
     L"Значення параметра AskForGlobalRegisterRecompression не повинно перевищувати "
     L"UseDataPackedForRandomAccess."},
    {L"Program został uruchomiony z opcją zapisu logu pełnej analizy - ta opcja nie jest "
     L"zalecana (znacznie wydłuża rozwiązywanie i tworzy duże pliki logów)",
     L"Program has been opened with the option to write log of full analysis - this option "
     L"is not recommended (it makes solving last much longer and produces large log files)",
     L"Програму запущено з параметром запису журналу повного аналізу - цей параметр не "
     L"рекомендується (він значно подовжує розв'язування і створює великі файли журналу)"},
};

const wchar_t* SettingsText(int32_t nLanguageId, ESettingsText id)
{
    const TLanguageText& text = kSettingsTexts[id];
    return SelectLanguageText(nLanguageId, text.m_wszPolish, text.m_wszEnglish, text.m_wszUkrainian);
}

void ShowStartupInformation(int32_t nLanguageId, ESettingsText id)
{
    platform::GetUiHost().ShowMessage(SettingsText(nLanguageId, id),
                                      SettingsText(nLanguageId, kTextWarningCaption),
                                      platform::UiIcon::Information);
}

class CSettingsReader {
public:
    explicit CSettingsReader(const std::wstring& wsPath) : m_wsPath(wsPath) {}

    int32_t ReadInt(std::wstring_view key, int32_t nDefault) const
    {
        return platform::ReadIniInt(kSection, key, nDefault, m_wsPath);
    }
    bool ReadBool(std::wstring_view key, bool bDefault) const
    {
        return ReadInt(key, bDefault ? 1 : 0) != 0;
    }
    // Byte keys keep the low byte of the number read (300 is kept as 44).
    uint8_t ReadByte(std::wstring_view key, uint8_t nDefault) const
    {
        return static_cast<uint8_t>(ReadInt(key, nDefault));
    }
    int16_t ReadShort(std::wstring_view key, int16_t nDefault) const
    {
        return static_cast<int16_t>(ReadInt(key, nDefault));
    }
    std::wstring ReadString(std::wstring_view key) const
    {
        return platform::ReadIniString(kSection, key, L"", m_wsPath);
    }

    static constexpr std::wstring_view kSection = L"chess";

private:
    const std::wstring& m_wsPath;
};

}  // namespace

void ComputeSettingsMemoryLimits(TSettings& settings, uint64_t nPhysicalMemoryBytes)
{
    const uint64_t nMegabytes = nPhysicalMemoryBytes >> 20;
    settings.TempRegLimitMB =
        static_cast<uint32_t>(nMegabytes * settings.MaxMemRatioForTempReg / 100);
    settings.TempRegLimit20MB = static_cast<uint32_t>(nMegabytes * 20 / 100);
    settings.PrecalcLimitBytes =
        settings.MaxMemRatioForPrecalculatedData * nPhysicalMemoryBytes / 100;
}

std::wstring GetSettingsFilePath()
{
    return platform::BuildPath(L"options.ini");
}

void ReadSettingsFromFile(const std::wstring& wsPath, uint64_t nPhysicalMemoryBytes,
                          TSettings& s)
{
    const CSettingsReader ini(wsPath);
    const TSettings defaults;

    s.LanguageId = ini.ReadInt(L"LanguageId", defaults.LanguageId);
    s.QuickMode = ini.ReadBool(L"QuickMode", defaults.QuickMode);
    s.WarningOnLichessDataRepetition =
        ini.ReadBool(L"WarningOnLichessDataRepetition", defaults.WarningOnLichessDataRepetition);
    // Kept as the key's value plus 1, so that the key -1 turns the scheduler off.
    s.SchedulerLevels = static_cast<int16_t>(ini.ReadShort(L"SchedulerLevels", 5) + 1);
    s.CheckTempRegCoherency = ini.ReadBool(L"CheckTempRegCoherency", defaults.CheckTempRegCoherency);
    s.CustomScheduler = ini.ReadBool(L"CustomScheduler", defaults.CustomScheduler);
    s.ObserverLevels = ini.ReadShort(L"ObserverLevels", defaults.ObserverLevels);
    s.LichessLevels = ini.ReadShort(L"LichessLevels", defaults.LichessLevels);
    s.WarnAboutSecondInstanceOfProgram =
        ini.ReadByte(L"WarnAboutSecondInstanceOfProgram", defaults.WarnAboutSecondInstanceOfProgram);
    s.PromptHeuristics = ini.ReadBool(L"PromptHeuristics", defaults.PromptHeuristics);
    s.MaxMemRatioForTempReg = ini.ReadByte(L"MaxMemRatioForTempReg", defaults.MaxMemRatioForTempReg);
    s.ClearRegisterOnStartSolving =
        ini.ReadBool(L"ClearRegisterOnStartSolving", defaults.ClearRegisterOnStartSolving);
    s.MaxMemRatioForPrecalculatedData =
        ini.ReadByte(L"MaxMemRatioForPrecalculatedData", defaults.MaxMemRatioForPrecalculatedData);
    ComputeSettingsMemoryLimits(s, nPhysicalMemoryBytes);
    s.LetAnalyzeTheSameMoveInTwoThreads =
        ini.ReadBool(L"LetAnalyzeTheSameMoveInTwoThreads", defaults.LetAnalyzeTheSameMoveInTwoThreads);
    s.CommentCompatibilityMode =
        ini.ReadBool(L"CommentCompatibilityMode", defaults.CommentCompatibilityMode);
    s.ShowMainVariant = ini.ReadBool(L"ShowMainVariant", defaults.ShowMainVariant);
    const int32_t nMainVariant = ini.ReadInt(L"UseMainVariantAsSortIndications", 0);
    s.UseMainVariantAsSortIndications =
        static_cast<uint8_t>(nMainVariant == 0 || nMainVariant == 1 ? nMainVariant : 2);
    s.LogMoves = ini.ReadBool(L"LogMoves", defaults.LogMoves);
    s.RegisterInfoLog = ini.ReadBool(L"RegisterInfoLog", defaults.RegisterInfoLog);
    s.TryRelaxSpecialHeuristicsLog =
        ini.ReadBool(L"TryRelaxSpecialHeuristicsLog", defaults.TryRelaxSpecialHeuristicsLog);
    s.MinimizeToTray = ini.ReadByte(L"MinimizeToTray", defaults.MinimizeToTray);
    s.AskForGlobalRegisterRecompression = ini.ReadByte(
        L"AskForGlobalRegisterRecompression", defaults.AskForGlobalRegisterRecompression);
    s.UseDataPackedForRandomAccess =
        ini.ReadByte(L"UseDataPackedForRandomAccess", defaults.UseDataPackedForRandomAccess);
    s.GlobalRegisterForceDiskAccess =
        ini.ReadBool(L"GlobalRegisterForceDiskAccess", defaults.GlobalRegisterForceDiskAccess);

    s.PrecalcPath.clear();
    std::wstring wsPrecalcPath = ini.ReadString(L"PrecalcPath");
    if (wsPrecalcPath.size() > 254)
        wsPrecalcPath.resize(254);
    if (!wsPrecalcPath.empty())
        s.PrecalcPath = std::move(wsPrecalcPath);

    if (s.AskForGlobalRegisterRecompression > s.UseDataPackedForRandomAccess) {
        ShowStartupInformation(s.LanguageId, kTextRecompressionAboveRandomAccess);
        s.AskForGlobalRegisterRecompression = s.UseDataPackedForRandomAccess;
    }

    s.AskIfSaveAfterDecompressAllToMem =
        ini.ReadBool(L"AskIfSaveAfterDecompressAllToMem", defaults.AskIfSaveAfterDecompressAllToMem);
    if (s.LogMoves)
        ShowStartupInformation(s.LanguageId, kTextLogMovesNotRecommended);

    s.MultithreadingLevels = ini.ReadBool(L"MultithreadingLevels", defaults.MultithreadingLevels);
    s.LogToFileTmpRegLoad = ini.ReadBool(L"LogToFileTmpRegLoad", defaults.LogToFileTmpRegLoad);
    s.CustomizedVersion = ini.ReadBool(L"CustomizedVersion", defaults.CustomizedVersion);
    s.EnableManualEngineControl =
        ini.ReadBool(L"EnableManualEngineControl", defaults.EnableManualEngineControl);
    s.ScalingWarningDismissed = ini.ReadBool(L"ScalingWarningDismissed", defaults.ScalingWarningDismissed);
    s.UsePredefinedIndications =
        ini.ReadByte(L"UsePredefinedIndications", defaults.UsePredefinedIndications);
    s.AutoSaveMinutes = ini.ReadInt(L"AutoSaveMinutes", defaults.AutoSaveMinutes);
    s.AutoSaveMB = ini.ReadInt(L"AutoSaveMB", defaults.AutoSaveMB);
    s.MaxProblemFileMB = ini.ReadInt(L"MaxProblemFileMB", defaults.MaxProblemFileMB);

    const std::wstring wsServer = ini.ReadString(L"LichessServerAddress");
    s.LichessServerAddress = wsServer.empty() ? defaults.LichessServerAddress : wsServer;
    const int32_t nInterval = ini.ReadInt(L"LichessRequestIntervalMs", defaults.LichessRequestIntervalMs);
    s.LichessRequestIntervalMs = nInterval < 0 ? 0 : (nInterval > 60000 ? 60000 : nInterval);

    for (size_t i = 0; i < s.LinkEndpointBase.size(); ++i) {
        const std::wstring wsKey = std::wstring(L"LinkEndpointBase") + LinkEndpointLetters[i];
        std::wstring wsBase = ini.ReadString(wsKey.c_str());
        while (!wsBase.empty() && wsBase.back() == L'/')
            wsBase.pop_back();
        s.LinkEndpointBase[i] = wsBase.empty() ? defaults.LinkEndpointBase[i] : wsBase;
    }
}

void ReadSettings()
{
    ReadSettingsFromFile(GetSettingsFilePath(), platform::GetPhysicalMemoryBytes(), g_Settings);
}

bool WriteSettingsToFile(const std::wstring& wsPath, const TSettings& s)
{
    const auto flag = [](bool b) { return std::wstring(b ? L"1" : L"0"); };
    // 0, 1, or 2 for anything above 1.
    const auto upToTwo = [](unsigned n) { return std::to_wstring(n > 1 ? 2u : n); };
    const std::pair<const wchar_t*, std::wstring> values[] = {
        {L"QuickMode", flag(s.QuickMode)},
        {L"SchedulerLevels", std::to_wstring(s.SchedulerLevels - 1)},
        {L"CustomScheduler", flag(s.CustomScheduler)},
        {L"ObserverLevels", std::to_wstring(s.ObserverLevels)},
        {L"LichessLevels", std::to_wstring(s.LichessLevels)},
        {L"WarnAboutSecondInstanceOfProgram", upToTwo(s.WarnAboutSecondInstanceOfProgram)},
        {L"PromptHeuristics", flag(s.PromptHeuristics)},
        {L"MaxMemRatioForTempReg", std::to_wstring(s.MaxMemRatioForTempReg)},
        {L"ClearRegisterOnStartSolving", flag(s.ClearRegisterOnStartSolving)},
        {L"GlobalRegisterForceDiskAccess", flag(s.GlobalRegisterForceDiskAccess)},
        {L"MaxMemRatioForPrecalculatedData", std::to_wstring(s.MaxMemRatioForPrecalculatedData)},
        {L"CommentCompatibilityMode", flag(s.CommentCompatibilityMode)},
        {L"ShowMainVariant", flag(s.ShowMainVariant)},
        {L"UseMainVariantAsSortIndications", upToTwo(s.UseMainVariantAsSortIndications)},
        {L"LogMoves", flag(s.LogMoves)},
        {L"LetAnalyzeTheSameMoveInTwoThreads", flag(s.LetAnalyzeTheSameMoveInTwoThreads)},
        {L"RegisterInfoLog", flag(s.RegisterInfoLog)},
        {L"TryRelaxSpecialHeuristicsLog", flag(s.TryRelaxSpecialHeuristicsLog)},
        {L"MinimizeToTray", std::to_wstring(s.MinimizeToTray)},
        {L"MultithreadingLevels", flag(s.MultithreadingLevels)},
        {L"EnableManualEngineControl", flag(s.EnableManualEngineControl)},
        {L"UsePredefinedIndications", upToTwo(s.UsePredefinedIndications)},
        {L"AutoSaveMinutes", std::to_wstring(s.AutoSaveMinutes)},
        {L"AutoSaveMB", std::to_wstring(s.AutoSaveMB)},
        {L"MaxProblemFileMB", std::to_wstring(s.MaxProblemFileMB)},
    };

    // The keys are applied to a working copy, which then replaces the file in one step,
    // so that the file holds either all the new values or none of them.
    const std::wstring wsWorkPath = wsPath + L".new";
    platform::RemoveFile(wsWorkPath);
    bool bOk = true;
    if (const auto contents = platform::ReadWholeFile(wsPath)) {
        try {
            bOk = platform::ReplaceFileAtomically(wsWorkPath, *contents);
        } catch (...) {
            bOk = false;
        }
    }
    for (const auto& [wszKey, wsValue] : values) {
        if (!bOk)
            break;
        bOk = platform::WriteIniString(CSettingsReader::kSection, wszKey, wsValue, wsWorkPath);
    }
    if (bOk) {
        if (const auto contents = platform::ReadWholeFile(wsWorkPath)) {
            try {
                bOk = platform::ReplaceFileAtomically(wsPath, *contents);
            } catch (...) {
                bOk = false;
            }
        } else {
            bOk = false;
        }
    }
    platform::RemoveFile(wsWorkPath);
    return bOk;
}

void WriteSettings()
{
    WriteSettingsToFile(GetSettingsFilePath(), g_Settings);
}
