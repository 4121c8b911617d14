#pragma once
// The program settings: section "chess" of options.ini in the start directory.
// One global record, filled once at start-up by ReadSettings and changed afterwards
// only by the options dialog on the GUI thread; every other thread only reads it.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>

struct TSettings {
    // Members carry the names of their ini keys.
    int32_t LanguageId = 1;                      // 0 Polish, 1 English, 2 Ukrainian
    bool QuickMode = true;
    bool WarningOnLichessDataRepetition = false;
    int16_t SchedulerLevels = 6;                 // kept as the key's value plus 1
    bool CheckTempRegCoherency = true;
    bool CustomScheduler = true;
    int16_t ObserverLevels = 0;
    int16_t LichessLevels = 1;
    uint8_t WarnAboutSecondInstanceOfProgram = 2;
    bool PromptHeuristics = false;
    uint8_t MaxMemRatioForTempReg = 20;          // percent of physical memory
    bool ClearRegisterOnStartSolving = true;
    uint8_t MaxMemRatioForPrecalculatedData = 20;  // percent of physical memory
    bool LetAnalyzeTheSameMoveInTwoThreads = true;
    bool CommentCompatibilityMode = false;
    bool ShowMainVariant = true;
    uint8_t UseMainVariantAsSortIndications = 0;  // 0, 1 or 2
    bool LogMoves = false;
    bool RegisterInfoLog = false;
    bool TryRelaxSpecialHeuristicsLog = false;
    uint8_t MinimizeToTray = 2;
    uint8_t AskForGlobalRegisterRecompression = 0;  // never above UseDataPackedForRandomAccess
    uint8_t UseDataPackedForRandomAccess = 2;
    bool GlobalRegisterForceDiskAccess = true;
    std::wstring PrecalcPath;                    // at most 254 characters
    bool AskIfSaveAfterDecompressAllToMem = false;
    bool MultithreadingLevels = true;
    bool LogToFileTmpRegLoad = false;
    bool CustomizedVersion = false;
    bool EnableManualEngineControl = false;
    bool ScalingWarningDismissed = false;
    uint8_t UsePredefinedIndications = 0;
    int32_t AutoSaveMinutes = 240;
    int32_t AutoSaveMB = 256;
    // Largest problem file read, in MiB; a larger one is refused with a message.
    int32_t MaxProblemFileMB = 256;
    // The online tablebase service: its http or https address, and the least time
    // between two requests to it in milliseconds (0 to 60000).
    std::wstring LichessServerAddress = L"https://tablebase.lichess.ovh/";
    int32_t LichessRequestIntervalMs = 1000;
    // The base addresses (scheme and host) of the problem databases that references in
    // descriptions link to, one per reference letter in the order of LinkEndpointLetters;
    // keys "LinkEndpointBase" followed by the letter. An empty base leaves references of
    // its letter as plain text.
    std::array<std::wstring, 6> LinkEndpointBase = {
        L"http://www.yacpdb.org",       // Y: YACPDB, problem page by id
        L"https://pdb.dieschwalbe.de",  // P: PDB, search by problem id
        L"",                            // A: a database searched by problem number
        L"http://www.bstephen.me.uk",   // M: Meson, search by problem id
        L"",                            // G: a web site's comment page by number
        L"https://www.chessstar.com",   // S: annual composing contests by element id
    };

    // Derived from the physical memory when the settings are read.
    uint32_t TempRegLimitMB = 0;     // memory limit of one temporary register, MB
    uint32_t TempRegLimit20MB = 0;   // one fifth of the physical memory, MB
    uint64_t PrecalcLimitBytes = 0;  // byte budget of precalculated data
};

// The reference letters of LinkEndpointBase, in its order.
inline constexpr const wchar_t* LinkEndpointLetters = L"YPAMGS";

// The program's settings record.
extern TSettings g_Settings;

// The default number of solving threads: the physical core count at start-up; the main
// routine may lower it after reading the settings.
extern std::atomic<uint32_t> DefaultThreadCount;

// Name of the settings file inside the start directory.
inline constexpr const char* kSettingsFileName = "options.ini";
inline constexpr const char* kSettingsSection = "chess";

// Reads every key of section "chess" of options.ini in the start directory into
// g_Settings (missing file, section or key: the default) and computes the derived
// memory limits from the physical memory. Shows the start-up warnings through the UI host.
void ReadSettings();

// Writes the keys the options dialog can change back to options.ini (the file is
// replaced atomically; a failed write leaves the old file and is otherwise ignored).
void WriteSettings();

// The memory limits derived from a physical memory size and the two ratio keys.
void ComputeSettingsMemoryLimits(TSettings& settings, uint64_t nPhysicalMemoryBytes);

// The steps of ReadSettings and WriteSettings on a given file and memory size.
void ReadSettingsFromFile(const std::wstring& wsPath, uint64_t nPhysicalMemoryBytes,
                          TSettings& settings);
// False when the file could not be written (it then stays as it was).
bool WriteSettingsToFile(const std::wstring& wsPath, const TSettings& settings);
// The path of options.ini in the start directory.
std::wstring GetSettingsFilePath();
