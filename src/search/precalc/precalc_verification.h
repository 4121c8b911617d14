#pragma once
// Verification of precalculated data: every position of a type is checked against the
// value its successors give (DeriveMateByGlobalRegister); disagreements go to
// the failure list "PrecalcFailures<type>[_pass2].txt" in the start directory and can be
// repaired. Repairs change the data in memory at once (later checks of the same run see
// them); the data file is rewritten only after the parallel loop has ended: a new file
// with the repaired elements replaces the old one atomically, and the old data stay in a
// backup beside it (path + ".BAK", or + ".BAK" and a number when that name is taken);
// the compressed copies made from the old file are moved to backups as well.
#include <atomic>
#include <cstdint>
#include <string>

struct TChessboard;
class TChessProblem;

struct TVerificationOptions {
    bool m_bPartial = false;      // partially generated data: stored 0 may stand for a long mate
    bool m_bUnderDriver = false;  // run by the all-types driver: no questions, no boxes
    // -1 ask the user (the answer Cancel asks again at the first fault), 0 do not repair
    // the file, 1 repair it.
    int m_nFix = -1;
    std::uint32_t m_nMaxThreads = 0;  // 0: as many as the machine has physical cores
};

struct TVerificationResult {
    std::int8_t m_nResult = 0;  // 1 done, 0 failure, -1 cancelled or stopped
    std::uint64_t m_nProcessed = 0;
    std::uint64_t m_nFaults = 0;
    std::uint64_t m_nFixable = 0;
    std::uint64_t m_nFixed = 0;
    std::wstring m_wsFailureList;  // path of the list of this run's pass
    std::wstring m_wsBackup;       // the old data file after a repair, else empty
};

// Verifies the type of the shown position; the problem's solve state stops or pauses the
// run. The status line gets the progress and the final counts.
TVerificationResult VerifyGlobalRegisterData(TChessProblem& problem, TChessboard& shown,
                                             const TVerificationOptions& options);

// Path of the failure list of a type and pass (1 or 2).
std::wstring GetPrecalcFailureListPath(const std::string& sTypeName, int nPass);

// The driver over every plain type of three to seven men, without and then with pawns: it
// verifies each type whose data are present (bVerify; with bResume only from the type of
// the shown position on, the types before it are only loaded) or only loads it, and lists
// the types whose data are missing. Without bResume it first asks whether to verify, with
// bVerify as the default answer. 1 done, -1 stopped or ended by the user.
std::int8_t VerifyAllGlobalRegisterFiles(TChessProblem& problem, TChessboard& shown, bool bVerify, bool bResume);
