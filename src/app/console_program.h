#pragma once
// The console program `quarnel`: its command line and its two commands, `solve` and
// `regress`. Results go to standard output, progress (only on a terminal) and errors to
// standard error.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The parsed command line.
struct TConsoleOptions {
    enum class ECommand { None, Help, Version, Solve, Regress };
    enum class ESolutions { FromFile, First, All };

    ECommand m_command = ECommand::None;
    std::string m_sFile;
    std::vector<uint32_t> m_vProblems;  // -p N ...; empty = every problem
    ESolutions m_solutions = ESolutions::FromFile;
    uint32_t m_nThreads = 1;
    bool m_bQuick = false;
};

// A whole positive decimal number within [1, nMax], digits only (no sign, no blanks);
// false for anything else, nValue then unchanged.
bool ParsePositiveNumber(const std::string& sText, uint32_t nMax, uint32_t& nValue);

// Parses the arguments after the program name; false with the message in sError for a
// wrong command line.
bool ParseConsoleOptions(const std::vector<std::string>& args, TConsoleOptions& options, std::string& sError);

// Runs the program with the arguments after its name; returns the exit code.
int RunConsoleProgram(const std::vector<std::string>& args, FILE* pOut, FILE* pErr);
