#pragma once
// The console program `quarnel`: its command line and its commands `solve`, `regress`
// and `precalc`. Results go to standard output; progress (only on a terminal), notes,
// questions and errors to standard error.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The most threads of `solve`, and of `precalc`.
inline constexpr uint32_t kMaxSolveThreads = 64;
inline constexpr uint32_t kMaxPrecalcThreads = 1024;

// The parsed command line.
struct TConsoleOptions {
    enum class ECommand { None, Help, Version, Solve, Regress, Precalc };
    enum class ESolutions { FromFile, First, All };

    ECommand m_command = ECommand::None;
    std::string m_sHelp;  // the usage text to print for Help (the program's or a command's)

    // solve and regress
    std::string m_sFile;
    std::vector<uint32_t> m_vProblems;  // -p N ...; empty = every problem
    ESolutions m_solutions = ESolutions::FromFile;
    uint32_t m_nThreads = 1;
    bool m_bQuick = false;
    bool m_bMirror = false;

    // precalc
    std::string m_sPrecalcTarget;  // a type name or a FEN
    bool m_bVerify = false;
    bool m_bFix = false;
    uint32_t m_nPrecalcThreads = 0;  // 0: one per logical processor
};

// A whole positive decimal number within [1, nMax], digits only (no sign, no blanks);
// false for anything else, nValue then unchanged.
bool ParsePositiveNumber(const std::string& sText, uint32_t nMax, uint32_t& nValue);

// Parses the arguments after the program name; false with the message in sError for a
// wrong command line. `--help` of the program or of a command gives the command Help with
// the usage text.
bool ParseConsoleOptions(const std::vector<std::string>& args, TConsoleOptions& options, std::string& sError);

// Runs the program with the arguments after its name; returns the exit code.
int RunConsoleProgram(const std::vector<std::string>& args, FILE* pOut, FILE* pErr);
