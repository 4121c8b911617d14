// The solved-positions database of a problem: what is known about the problem's position
// across runs of the program, in two small files under "SolvedProblemsDB" named after the
// position's identifier, so that the same position in any collection shares them.
//
// ".cspdb": the depth map, records of 76 bytes, no header: 64-byte key, u16 plies,
// u16 986, u32 first move of the solution (0 none), flag byte, 3 zero bytes; by ascending
// plies, then key order; at most 13,797 records (1,048,572 bytes).
// ".cpdb": the 48-byte summary record, then (when solved) the solution moves as u32 each.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "core/chess_exception.h"
#include "core/chessboard_id.h"
#include "core/move_text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/gui_log.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/file_utils.h"
#include "registers/byte_order.h"
#include "registers/temporary_register.h"

namespace {

constexpr size_t kDatabaseRecordBytes = 76;
constexpr size_t kMaxDatabaseRecords = 13797;
constexpr size_t kSummaryBytes = 48;

uint32_t MoveToU32(TMove m) { return uint32_t(m.from) | uint32_t(m.to) << 8 | uint32_t(m.kind) << 16 | uint32_t(m.score) << 24; }
TMove U32ToMove(uint32_t v) { return TMove{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

void PutOutcome(uint8_t* p, const TSolvedProblemOutcome& o) {
    PutU32(p, o.m_nDate);
    PutU32(p + 4, o.m_nTime);
    PutU32(p + 8, o.m_nSolvingMs);
    PutU32(p + 12, o.m_nConstant);
}
TSolvedProblemOutcome GetOutcome(const uint8_t* p) {
    return TSolvedProblemOutcome{GetU32(p), GetU32(p + 4), GetU32(p + 8), GetU32(p + 12)};
}

void EncodeSummary(const TSolvedProblemSummary& s, uint8_t* p) {
    std::memset(p, 0, kSummaryBytes);
    PutU16(p, uint16_t(s.m_shPlies));
    p[2] = s.m_bNoSolution;
    p[3] = s.m_bSolved;
    PutOutcome(p + 4, s.m_NoSolution);
    PutU32(p + 20, s.m_nKeyMoveFlag);
    std::memcpy(p + 24, s.m_aKeyMove, 3);
    PutOutcome(p + 28, s.m_Solved);
    PutU32(p + 44, uint32_t(s.m_nSolutionMoves));
}

TSolvedProblemSummary DecodeSummary(const uint8_t* p) {
    TSolvedProblemSummary s;
    s.m_shPlies = int16_t(GetU16(p));
    s.m_bNoSolution = p[2];
    s.m_bSolved = p[3];
    s.m_NoSolution = GetOutcome(p + 4);
    s.m_nKeyMoveFlag = GetU32(p + 20);
    std::memcpy(s.m_aKeyMove, p + 24, 3);
    s.m_aKeyMove[2] &= 0x3F;
    s.m_chReserved = 0;
    s.m_Solved = GetOutcome(p + 28);
    s.m_nSolutionMoves = int32_t(GetU32(p + 44));
    return s;
}

// The outcome stamp: local date and time now, the solving time and the constant.
TSolvedProblemOutcome MakeOutcome(uint32_t nSolvingMs) {
    const std::optional<std::tm> t = platform::GetLocalTimeNow();
    TSolvedProblemOutcome o;
    if (t) {
        o.m_nDate = uint32_t((t->tm_year + 1900) * 10000 + (t->tm_mon + 1) * 100 + t->tm_mday);
        o.m_nTime = uint32_t(t->tm_hour * 10000 + t->tm_min * 100 + t->tm_sec);
    }
    o.m_nSolvingMs = nSolvingMs;
    o.m_nConstant = kSubproblemInfoConstant;
    return o;
}

// Writes the bytes in place of the file: the old file goes to its backup name first and
// is replaced only by a complete new one.
bool ReplaceWithBackup(const std::string& sPath, const std::string& sBytes) {
    const std::wstring wsPath = platform::Utf8ToWide(sPath);
    if (platform::FileExists(wsPath)) CopyFileToBackupW(wsPath);
    try {
        return platform::ReplaceFileAtomically(wsPath, sBytes);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

template <>
void TChessboardRegister<bool>::SetProblemPosition(const TChessboard& position, TChessProblem* pProblem) {
    if (std::memcmp(m_ProblemPosition.m_aSquares, position.squares, 64) == 0) return;
    std::memcpy(m_ProblemPosition.m_aSquares, position.squares, 64);
    TChessboardId id;
    id.FromBoard(position.squares);
    Clear();
    if (m_bNoFiles) return;
    m_sDatabasePath = platform::WideToUtf8(id.BuildFilePath(L"SolvedProblemsDB", L".cspdb"));
    m_sSummaryPath = platform::WideToUtf8(id.BuildFilePath(L"SolvedProblemsDB", L".cpdb"));
    if (pProblem) {
        pProblem->m_bSolvedFilesPending = 1;
    } else {
        ReadDatabaseFile();
        ReadSummaryFile();
    }
}

template <>
bool TChessboardRegister<bool>::ReadDatabaseFile() {
    if (m_bNoFiles) return false;
    FILE* pFile = platform::OpenFile(platform::Utf8ToWide(m_sDatabasePath), "rb");
    if (!pFile) {
        Clear();
        return false;
    }
    // Whole records only, no more than the format holds, each with the constant and a flag
    // of 0 or 1; a file that is cut, too long or damaged changes nothing. The size is
    // checked before anything is read.
    const std::optional<uint64_t> nSize = platform::GetOpenFileSize(pFile);
    std::string bytes;
    bool bRead = nSize && *nSize % kDatabaseRecordBytes == 0 && *nSize <= kMaxDatabaseRecords * kDatabaseRecordBytes;
    if (bRead) {
        bytes.resize(size_t(*nSize));
        bRead = std::fread(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    }
    std::fclose(pFile);
    if (!bRead) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t nRecords = bytes.size() / kDatabaseRecordBytes;
    for (size_t i = 0; i < nRecords; ++i) {
        const uint8_t* r = p + i * kDatabaseRecordBytes;
        if (GetU16(r + 66) != kSubproblemInfoConstant || r[72] > 1 || GetU16(r + 64) == 0) return false;
    }
    // The records go into a register of their own (pruning off, so that records of one
    // key at several depths all stay); records that contradict each other make the file
    // damaged, and this register is left as it was.
    TChessboardRegister<bool> loaded;
    loaded.m_bNoFiles = 1;
    loaded.m_bPruneRedundant = 0;
    loaded.m_nItemCapacity = 0xFFFFFFFF;
    try {
        for (size_t i = 0; i < nRecords; ++i) {
            const uint8_t* r = p + i * kDatabaseRecordBytes;
            TChessboardRegisterItem key;
            std::memcpy(key.m_aSquares, r, 64);
            const uint16_t nPlies = GetU16(r + 64);
            const uint32_t nExtra = GetU32(r + 68);
            if (nPlies & 1)
                loaded.Insert(nPlies, key, r[72] != 0, &nExtra, false);
            else
                loaded.InsertDefence(nPlies, key, r[72] != 0, &nExtra, false);
            // A record that a shallower one already implies is kept as well: the file is
            // loaded as it was written.
            TInfo info;
            info.m_nPlies = nPlies;
            info.m_nExtra = nExtra;
            info.m_bFlag = r[72] != 0;
            if (loaded.m_mapDepths[nPlies].try_emplace(key, info).second && (nPlies & 1)) ++loaded.m_nItemCount;
        }
    } catch (const ChessException&) {
        return false;
    }
    Clear();
    CRwSpinLockExclusiveGuard guard(&m_RegisterLock);
    m_mapDepths.swap(loaded.m_mapDepths);
    m_nItemCount = loaded.m_nItemCount.load();
    return true;
}

template <>
bool TChessboardRegister<bool>::WriteDatabaseFile() {
    if (m_bNoFiles) return false;
    std::string sBytes;
    size_t nRecords = 0, nTotal = 0;
    {
        CRwSpinLockSharedGuard guard(&m_RegisterLock);
        for (const auto& [nPlies, positions] : m_mapDepths) {
            for (const auto& [key, info] : positions) {
                ++nTotal;
                if (nRecords == kMaxDatabaseRecords) continue;
                uint8_t r[kDatabaseRecordBytes] = {};
                std::memcpy(r, key.m_aSquares, 64);
                PutU16(r + 64, nPlies);
                PutU16(r + 66, kSubproblemInfoConstant);
                PutU32(r + 68, info.m_nExtra);
                r[72] = info.m_bFlag ? 1 : 0;
                sBytes.append(reinterpret_cast<const char*>(r), sizeof r);
                ++nRecords;
            }
        }
    }
    const bool bWritten = ReplaceWithBackup(m_sDatabasePath, sBytes);
    if (nRecords < nTotal) {
        // The format holds no more: the shallowest results are kept, the caller is told and
        // the application log says which file was cut.
        char szCounts[64];
        std::snprintf(szCounts, sizeof szCounts, " (%zu of %zu records written)", nRecords, nTotal);
        WriteGuiLog("Solved-positions database file full: %s", (m_sDatabasePath + szCounts).c_str());
        return false;
    }
    return bWritten;
}

template <>
bool TChessboardRegister<bool>::ReadSummaryFile() {
    if (m_bNoFiles) return false;
    const std::optional<std::string> bytes = platform::ReadWholeFile(platform::Utf8ToWide(m_sSummaryPath));
    if (!bytes || bytes->size() < kSummaryBytes) return false;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes->data());
    const TSolvedProblemSummary summary = DecodeSummary(p);
    CMoveVector moves;
    if (summary.m_nSolutionMoves >= 1) {
        // The count is checked against what the file holds before anything is sized by it.
        const size_t nAvailable = (bytes->size() - kSummaryBytes) / 4;
        if (size_t(summary.m_nSolutionMoves) > nAvailable) return false;
        moves.m_vMoves.reserve(size_t(summary.m_nSolutionMoves));
        for (int32_t i = 0; i < summary.m_nSolutionMoves; ++i)
            moves.m_vMoves.push_back(U32ToMove(GetU32(p + kSummaryBytes + 4 * size_t(i))));
    }
    m_Summary = summary;
    m_SolutionMoves = std::move(moves);
    return true;
}

template <>
bool TChessboardRegister<bool>::WriteSummaryFile() {
    if (m_bNoFiles) return false;
    uint8_t record[kSummaryBytes];
    EncodeSummary(m_Summary, record);
    std::string sBytes(reinterpret_cast<const char*>(record), sizeof record);
    if (m_Summary.m_bSolved && !m_SolutionMoves.empty()) {
        for (const TMove& move : m_SolutionMoves) {
            uint8_t b[4];
            PutU32(b, MoveToU32(move));
            sBytes.append(reinterpret_cast<const char*>(b), 4);
        }
    }
    return ReplaceWithBackup(m_sSummaryPath, sBytes);
}

template <>
void TChessboardRegister<bool>::RecordNoSolution(int16_t nPlies, const TMove* pKeyMove, uint32_t nSolvingMs) {
    if (pKeyMove && pKeyMove->from == m_Summary.m_aKeyMove[0] && pKeyMove->to == m_Summary.m_aKeyMove[1] &&
        (pKeyMove->kind & 0x1F) == (m_Summary.m_aKeyMove[2] & 0x1F))
        return;
    m_Summary.m_shPlies = nPlies;
    m_Summary.m_bNoSolution = 1;
    m_Summary.m_NoSolution = MakeOutcome(nSolvingMs);
    if (pKeyMove) {
        m_Summary.m_nKeyMoveFlag = 1;
        m_Summary.m_aKeyMove[0] = pKeyMove->from;
        m_Summary.m_aKeyMove[1] = pKeyMove->to;
        m_Summary.m_aKeyMove[2] = uint8_t(pKeyMove->kind & 0x1F);
    } else {
        m_Summary.m_nKeyMoveFlag = 0;
    }
    WriteSummaryFile();
}

template <>
void TChessboardRegister<bool>::RecordSolution(const CMoveVector& moves, int16_t nPlies, uint32_t nSolvingMs) {
    m_Summary.m_shPlies = nPlies;
    m_Summary.m_bSolved = 1;
    m_Summary.m_Solved = MakeOutcome(nSolvingMs);
    m_Summary.m_nSolutionMoves = int32_t(moves.size());
    m_SolutionMoves = moves;
    WriteSummaryFile();
}

template <>
bool TChessboardRegister<bool>::HasSolutionFor(int16_t nPlies) const {
    if (uint16_t(nPlies) & 0x8000) return m_Summary.m_bSolved != 0;
    return m_Summary.m_bSolved && m_Summary.m_shPlies == nPlies;
}

template <>
bool TChessboardRegister<bool>::HasNoSolutionFor(int16_t nPlies) const {
    if (uint16_t(nPlies) & 0x8000) return m_Summary.m_bNoSolution != 0;
    if (!m_Summary.m_bNoSolution) return false;
    return m_Summary.m_nKeyMoveFlag == 0 ? m_Summary.m_shPlies >= nPlies : nPlies >= m_Summary.m_shPlies;
}

template <>
void TChessboardRegister<bool>::PrintSolutionMoves(std::string* pText, bool bLines, const uint8_t* pSquares) const {
    std::string sOut;
    if (bLines) sOut += '\n';
    for (size_t i = 0; i < m_SolutionMoves.size(); ++i) {
        char szMove[16] = {};
        MoveToTextOnBoard(m_SolutionMoves[i], szMove, pSquares);
        char szNumber[32];
        std::snprintf(szNumber, sizeof szNumber, "%zu. ", i + 1);
        sOut += szNumber;
        sOut += szMove;
        if (bLines) sOut += '\n';
    }
    if (pText)
        *pText += sOut;
    else
        std::fputs(sOut.c_str(), stdout);
}
