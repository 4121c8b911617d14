#pragma once
// The console command `quarnel precalc --verify TYPE [--fix]`: checks every position of a
// type's table in the Precalc folder against its successors, lists the faults in
// "PrecalcFailures<TYPE>.txt" and, with --fix, repairs the data file (the old one is kept
// as <file>.BAK).
#include <cstdio>

struct TConsoleOptions;

// Runs the command for the options' type; returns the exit code.
int RunPrecalcVerifyCommand(const TConsoleOptions& options, FILE* pOut, FILE* pErr);
