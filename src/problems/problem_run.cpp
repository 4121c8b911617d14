// Bringing a problem into the shape of a run: the root rebuilt for the thread count, the
// solve mode, scheduler and multithreading levels settled, the heuristic options put on
// the position, stored positions put back into the register, the expected order of
// White's first moves checked.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "heuristics/heur_params.h"
#include "core/line_trace.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "platform/system_info.h"
#include "problems/chess_problem.h"
#include "problems/problem_text_lexer.h"
#include "problems/settings.h"
#include "registers/temporary_register.h"

namespace {

// The mark that CompareExpectedSortWhiteMoves adds to the squares of an expected move.
constexpr uint8_t kExpectedSortFailureMark = 64;

// The search-data fields a snapshot of the current position keeps, copied either way
// (search data to snapshot, snapshot back to search data); the DLFU home squares are left
// to the caller, since putting them back follows the listed men along the line.
template <class TTo, class TFrom>
void CopyRunFieldsOfSearchData(TTo& to, const TFrom& from)
{
    to.m_bDLFUEff = from.m_bDLFUEff;
    to.m_nDLFUCount = from.m_nDLFUCount;
    std::memcpy(to.m_aDLFURootSquares, from.m_aDLFURootSquares, 8);
    to.m_bDLFUPawnListed = from.m_bDLFUPawnListed;
    to.m_bDLFUUseHomeSquares = from.m_bDLFUUseHomeSquares;
    to.m_bApplyDLFUDynamically = from.m_bApplyDLFUDynamically;
    to.m_nKeyWhiteFigureSquare = from.m_nKeyWhiteFigureSquare;
    to.m_chFFMKind = from.m_chFFMKind;
    to.m_chVerifyHeuristics = from.m_chVerifyHeuristics;
    to.m_bFFMCustom = from.m_bFFMCustom;
    to.m_bFFMPreliminary = from.m_bFFMPreliminary;
}

uint8_t PhysicalCoresCapped()
{
    return static_cast<uint8_t>(std::clamp<uint32_t>(platform::GetPhysicalCoreCount(), 1, 255));
}

uint8_t MirrorSquareByFile(uint8_t square)
{
    return static_cast<uint8_t>((square & ~7) | (7 - (square & 7)));
}

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    const size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

platform::CriticalSection SnapshotLock;

void TChessProblem::StoreCurrentPosition(const TChessboard& position)
{
    platform::CCriticalSectionScope lock(SnapshotLock);
    TProblemSnapshot& snap = m_snapCurrent;
    const int8_t chLevel = m_bWhiteSearchRun ? -1 : 1;
    if (snap.m_chLevel != 0) {
        const bool bSameSquares = std::memcmp(snap.m_aSquares, position.squares, 64) == 0;
        if ((snap.m_chLevel == 1 && chLevel == -1) || (snap.m_chLevel == chLevel && bSameSquares))
            return;
    }
    TProblemSnapshot fresh;
    std::memcpy(fresh.m_aSquares, position.squares, 64);
    fresh.m_chLevel = chLevel;
    fresh.m_bSafeMode = m_bSafeMode;
    fresh.m_shShortMateDepth = m_shShortMateDepth;
    fresh.m_nHeur = position.Heur;
    fresh.m_nHeurParams = position.HeurParams;
    if (position.context != nullptr) {
        const TSearchData& data = position.context->m_SearchData;
        CopyRunFieldsOfSearchData(fresh, data);
        std::memcpy(fresh.m_aDLFUHomeSquares, data.m_aDLFUHomeSquares, 8);
    }
    fresh.m_chKeyLine = m_chKeyLine;
    fresh.m_shKeyDiagonal = m_shKeyDiagonal;
    snap = fresh;
}

bool TChessProblem::RestoreCurrentPosition(TChessboard& position)
{
    platform::CCriticalSectionScope lock(SnapshotLock);
    const TProblemSnapshot& snap = m_snapCurrent;
    if (snap.m_chLevel == 0)
        return false;
    m_bSafeMode = snap.m_bSafeMode;
    m_shShortMateDepth = snap.m_shShortMateDepth;
    if (std::memcmp(snap.m_aSquares, position.squares, 64) != 0)
        return false;
    position.Heur = snap.m_nHeur;
    position.HeurParams = snap.m_nHeurParams;
    if (position.context != nullptr) {
        TSearchData& data = position.context->m_SearchData;
        CopyRunFieldsOfSearchData(data, snap);
        for (int i = 0; i < 8; ++i) {
            // The listed men are followed to where they stand on this line now.
            const uint8_t square = snap.m_aDLFUHomeSquares[i];
            data.m_aDLFUHomeSquares[i] = square == 255 ? 255 : TracePieceFromRootSquare(position, square);
        }
        if (snap.m_nHeur & SH_KEYWHITEFIGURE) {
            const int8_t nSquare = snap.m_nKeyWhiteFigureSquare;
            position.context->m_bKeyWhiteFigureOrthogonal =
                (nSquare >= 0 && nSquare < 64 && position.squares[nSquare] == WHITE_ROOK) ? 1 : 0;
        }
    }
    m_chKeyLine = snap.m_chKeyLine;
    m_shKeyDiagonal = snap.m_shKeyDiagonal;
    return true;
}

TChessboard* TChessProblem::PrepareForSolving(uint8_t nThreads)
{
    // Scheduler levels: the run's override, else the setting or the problem's option.
    if (m_pEngineOverrides != nullptr && m_pEngineOverrides->m_chSchedulerLevels >= 0) {
        m_chSchedulerLevels = static_cast<uint8_t>(m_pEngineOverrides->m_chSchedulerLevels);
        m_bCustomScheduler = m_chSchedulerLevels != 0 ? 1 : 0;
    } else {
        int16_t shLevels = g_Settings.SchedulerLevels;
        if (m_shSchedulerLevelsOption >= 0)
            shLevels = m_shSchedulerLevelsOption;
        m_chSchedulerLevels = static_cast<uint8_t>(std::clamp<int16_t>(shLevels, 0, 255));
        if (m_chSchedulerLevels == 0)
            m_bCustomScheduler = 0;
    }

    // Solve mode: a mode set for this one run is kept once.
    if (m_chSolveMode & SOLVE_MODE_KEEP_ONCE) {
        m_chSolveMode = static_cast<uint8_t>(m_chSolveMode & ~SOLVE_MODE_KEEP_ONCE);
    } else {
        uint8_t chMode = m_chRequestedSolveMode;
        if (chMode == 0)
            chMode = (m_chRequestedThreads > 1 || platform::GetPhysicalCoreCount() > 1)
                         ? SOLVE_MODE_FIRST_SOLUTION | SOLVE_MODE_MULTITHREADED_ROOT
                         : SOLVE_MODE_FIRST_SOLUTION;
        if (m_nOptions & OPTION_ALLSOLUTIONS) {
            if (chMode == (SOLVE_MODE_FIRST_SOLUTION | SOLVE_MODE_MULTITHREADED_ROOT))
                chMode = SOLVE_MODE_ALL_SOLUTIONS | SOLVE_MODE_MULTITHREADED_ROOT;
            else if (chMode == SOLVE_MODE_FIRST_SOLUTION)
                chMode = SOLVE_MODE_ALL_SOLUTIONS;
        }
        m_chSolveMode = chMode;
    }

    // Thread count: the run's override, the caller's count, or the problem's request.
    uint8_t nCount;
    if (m_pEngineOverrides != nullptr && m_pEngineOverrides->m_nThreads > 0) {
        nCount = m_pEngineOverrides->m_nThreads == INT64_MAX
                     ? PhysicalCoresCapped()
                     : static_cast<uint8_t>(std::min<int64_t>(m_pEngineOverrides->m_nThreads, 255));
    } else if (nThreads != 0) {
        nCount = nThreads;
        m_chSolveMode |= SOLVE_MODE_MULTITHREADED_ROOT;
    } else {
        nCount = m_chRequestedThreads;
    }
    SetThreadCount(nCount);

    if (m_chSolveMode & SOLVE_MODE_MULTITHREADED_ROOT) {
        if (m_pEngineOverrides != nullptr && m_pEngineOverrides->m_chMultithreadingLevels >= 0)
            m_chMultithreadingLevels = static_cast<uint8_t>(m_pEngineOverrides->m_chMultithreadingLevels);
        else if (m_chLevelsOption >= 0)
            m_chMultithreadingLevels = static_cast<uint8_t>(m_chLevelsOption);
        else
            m_chMultithreadingLevels = g_Settings.MultithreadingLevels ? 1 : 0;
    }
    EnsureSearchContext();
    return m_pRootBoard;
}

void TChessProblem::SetThreadCount(uint8_t nThreads)
{
    uint8_t nWanted = m_chThreadsOption >= 0 ? static_cast<uint8_t>(m_chThreadsOption) : nThreads;
    if (nWanted == 0)
        nWanted = PhysicalCoresCapped();
    // Minimal form: the root is a single position for every thread count until the
    // multithreaded root object exists, so an equal count keeps the root as it is.
    if (nWanted == m_chThreads && nWanted == m_chThreadsInUse && m_pRootBoard != nullptr)
        return;

    m_chThreads = nWanted;
    m_chThreadsInUse = nWanted;
    std::array<uint8_t, 64> squares{};
    uint8_t chModeBits = m_chSolveMode;
    if (m_pRootBoard != nullptr) {
        std::memcpy(squares.data(), m_pRootBoard->squares, 64);
        FreeSearchContext(m_pRootBoard);
        delete m_pRootBoard;
        m_pRootBoard = nullptr;
    }
    auto* pRoot = new TChessboard(true);
    pRoot->problem = this;
    pRoot->pliesLeft = m_nPlies;
    pRoot->rootPlies = m_nPlies;
    std::memcpy(pRoot->squares, squares.data(), 64);
    m_pRootBoard = pRoot;
    m_pShownBoard = pRoot;
    if (nWanted > 1)
        chModeBits |= SOLVE_MODE_MULTITHREADED_ROOT;
    m_chSolveMode = chModeBits;
}

void TChessProblem::ApplyHeuristicOptions(TChessboard& position)
{
    if (m_mapHeuristicOptions.empty())
        return;
    for (const auto& [nBit, sText] : m_mapHeuristicOptions) {
        const uint32_t nMask = static_cast<uint32_t>(nBit);
        if (EqualsIgnoringCase(sText, "OFF")) {
            position.Heur &= ~nMask;
            position.HeurParams = ComputeHeurParams(position);
            continue;
        }
        position.Heur |= nMask;
        if (nMask == SH_KEEPKINGONTHEEDGE)
            position.Heur &= ~(SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED);
        else if (nMask == SH_KEEPKINGWITHINEXTEDGE)
            position.Heur &= ~(SH_ASSERTBLACKKINGSURROUNDED | SH_KEEPKINGONTHEEDGE);
        else if (nMask == SH_ASSERTBLACKKINGSURROUNDED)
            position.Heur &= ~(SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE);
        else if (nMask == SH_DONTLETFIGUREUNBLOCK) {
            CSquareSet squares = ParseSetOfSquares(sText);
            if ((m_bMirroredRun || m_bMirroredByTest) != 0) {
                for (uint8_t i = 0; i < squares.m_nCount; ++i)
                    squares.m_aSquares[i] = MirrorSquareByFile(squares.m_aSquares[i]);
            }
            if (position.pass < 2 && position.context != nullptr) {
                TSearchData& data = position.context->m_SearchData;
                const uint8_t nCount = std::min<uint8_t>(squares.m_nCount, 8);
                std::fill(std::begin(data.m_aDLFUHomeSquares), std::end(data.m_aDLFUHomeSquares), uint8_t{255});
                std::fill(std::begin(position.dlfuSquares), std::end(position.dlfuSquares), uint8_t{255});
                for (uint8_t i = 0; i < nCount; ++i) {
                    data.m_aDLFUHomeSquares[i] = squares.m_aSquares[i];
                    position.dlfuSquares[i] = squares.m_aSquares[i];
                }
                data.m_nDLFUCount = nCount;
                position.Heur |= SH_DONTLETFIGUREUNBLOCK;
            }
        }
        position.HeurParams = ComputeHeurParams(position);
    }
    position.HeurParams = ComputeHeurParams(position);
}

void TChessProblem::StorePosition(const uint8_t* pSquares, uint16_t nPlies)
{
    TStoredPosition entry;
    std::memcpy(entry.first.data(), pSquares, 64);
    entry.second = nPlies;
    m_setStoredPositions.insert(entry);
}

void TChessProblem::ReinsertStoredPositionsIntoRegister(const TChessboard& position)
{
    for (const TStoredPosition& stored : m_setStoredPositions) {
        TChessboard copy = position;
        std::memcpy(copy.squares, stored.first.data(), 64);
        const uint32_t nCapacity = m_TempRegister.m_nItemCapacity.load();
        if (m_TempRegister.GetItemCount() >= nCapacity) {
            if (nCapacity == 0)
                continue;
            m_TempRegister.EmptySomeDataWhenRegisterFull(false);
            if (m_TempRegister.GetItemCount() >= nCapacity)
                continue;
        }
        m_TempRegister.Insert(stored.second, &copy, true);
    }
}

void TChessProblem::CompareExpectedSortWhiteMoves(const TMove* pMoves, size_t nCount, TChessboard* pPosition)
{
    // Minimal form: the heuristic move filter keeps every move yet, so the list given with
    // a position is compared as it is.
    (void)pPosition;
    const bool bMirror = (m_bMirroredRun || m_bMirroredByTest) != 0;
    for (size_t i = 0; i < m_vExpectedSortWhiteMoves.size(); ++i) {
        TMove expected = m_vExpectedSortWhiteMoves[i];
        if (bMirror) {
            expected.from = MirrorSquareByFile(expected.from);
            expected.to = MirrorSquareByFile(expected.to);
        }
        const bool bDiffers = i >= nCount || pMoves[i].from != expected.from || pMoves[i].to != expected.to ||
                              ((pMoves[i].kind ^ expected.kind) & MOVE_KIND_MASK) != 0;
        if (bDiffers) {
            m_vExpectedSortWhiteMoves[i].from = static_cast<uint8_t>(m_vExpectedSortWhiteMoves[i].from + kExpectedSortFailureMark);
            m_vExpectedSortWhiteMoves[i].to = static_cast<uint8_t>(m_vExpectedSortWhiteMoves[i].to + kExpectedSortFailureMark);
            RequestStop();
            break;
        }
    }
    if (m_nOptions & OPTION_EXPECTEDSORTWHITEMOVESONLY)
        RequestStop();
}

std::string TChessProblem::GetExpectedSortFailure()
{
    for (size_t i = 0; i < m_vExpectedSortWhiteMoves.size(); ++i) {
        TMove& move = m_vExpectedSortWhiteMoves[i];
        if (move.from >= kExpectedSortFailureMark && move.to >= kExpectedSortFailureMark) {
            move.from = static_cast<uint8_t>(move.from - kExpectedSortFailureMark);
            move.to = static_cast<uint8_t>(move.to - kExpectedSortFailureMark);
            return "ExpectedSortWhiteMoves failed: move " + std::to_string(i + 1);
        }
    }
    return {};
}
