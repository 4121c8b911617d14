#pragma once
// The console command `quarnel precalc TYPE [--threads N]`: generates the precalculated
// table of a position type (for example Q for K+Q against K, QR, Rr) into the "Precalc"
// folder of the start directory, with its progress on standard error when that is a
// terminal. An interrupted run (Ctrl-C) continues from the last completed level when
// started again.
#include <cstdio>
#include <string>

struct TConsoleOptions;

// Runs the command (or its --verify form); returns the exit code.
int RunPrecalcCommand(const TConsoleOptions& options, FILE* pOut, FILE* pErr);
// The canonical type name of the letters (white Q R B N P, then black q r b n p), or empty
// with the reason in sError.
std::string ParsePrecalcTypeName(const std::string& sText, std::string& sError);

struct TChessboard;
// Sets up a sample position of a plain type name checked by ParsePrecalcTypeName.
void SetUpSamplePositionOfType(TChessboard& root, const std::string& sName);
