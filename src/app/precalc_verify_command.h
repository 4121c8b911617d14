#pragma once
// The console command `quarnel precalc --verify TYPE [--fix]`: checks every position of a
// type's table in the Precalc folder against its successors, lists the faults in
// "PrecalcFailures<TYPE>.txt" and, with --fix, repairs the data file (the old one is kept
// as <file>.BAK).
#include <cstdio>
#include <string>
#include <vector>

// Runs the command (args[0] is "precalc", args[1] "--verify"); returns the exit code.
int RunPrecalcVerifyCommand(const std::vector<std::string>& args, FILE* pOut, FILE* pErr);
