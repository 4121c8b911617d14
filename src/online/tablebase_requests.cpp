#include "online/tablebase_requests.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "core/chess_exception.h"
#include "online/lichess_client.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "problems/chess_problem.h"
#include "problems/settings.h"
#include "registers/do_files.h"

std::atomic<uint32_t> TablebaseRequestsInFlight{0};

namespace {

// How the starters wait for another request: first by yielding, then in steps of 50 ms,
// giving up after the 30th step (1,500 ms).
constexpr int kYieldTurns = 4097;
constexpr uint32_t kWaitStepMs = 50;
constexpr int kWaitSteps = 30;

int CountPieces(const TChessboard& position)
{
    return 2 + position.whiteQueens + position.blackQueens + position.whiteRooks + position.blackRooks +
           position.whiteBishops + position.blackBishops + position.whiteKnights + position.blackKnights +
           position.whitePawns + position.blackPawns;
}

// The gate: bEngine asks for the engine's rule (levels above 0), else the board window's
// (levels 0 and above).
bool IsRequestAllowed(const TChessboard& position, bool bEngine)
{
    const int16_t shLevels = GetEffectiveLichessLevels(position.problem);
    if (bEngine ? shLevels <= 0 : shLevels < 0)
        return false;
    return CountPieces(position) <= TABLEBASE_MAX_PIECES;
}

// Makes the caller the only request in flight; false after waiting 1,500 ms in vain.
bool TakeRequestTurn()
{
    int nYields = 0;
    int nSteps = 0;
    for (;;) {
        uint32_t nExpected = 0;
        if (TablebaseRequestsInFlight.compare_exchange_strong(nExpected, 1))
            return true;
        if (nYields < kYieldTurns) {
            ++nYields;
            platform::Sleep(0);
            continue;
        }
        if (nSteps == kWaitSteps)
            return false;
        platform::Sleep(kWaitStepMs);
        ++nSteps;
    }
}

const TChessboard& RootOf(const TChessboard& position)
{
    if (position.problem && position.problem->m_pRootBoard)
        return *position.problem->m_pRootBoard;
    return position;
}

int16_t ProblemLevelsOf(const TChessboard& position)
{
    return position.problem ? position.problem->m_shLichessLevelsOption : int16_t(-1);
}

}  // namespace

int16_t GetEffectiveLichessLevels(const TChessProblem* pProblem)
{
    if (pProblem && pProblem->m_shLichessLevelsOption > 0)
        return pProblem->m_shLichessLevelsOption;
    return g_Settings.LichessLevels;
}

uint8_t RequestTablebaseAnswer(CLiChess& connection, std::string key, const TChessboard& root,
                               int16_t shProblemLichessLevels, platform::CriticalSection& lock,
                               CTablebaseAnswerCache& cache, const TTablebaseCallback& callback)
{
    // The problem's own positive value switches the service on even when the setting
    // switches it off.
    if (g_Settings.LichessLevels < 0 && shProblemLichessLevels <= 0) {
        TablebaseRequestsInFlight.fetch_sub(1);
        return TABLEBASE_NOT_ANSWERED;
    }
    std::replace(key.begin(), key.end(), ' ', '_');

    uint8_t chResult = TABLEBASE_NOT_ANSWERED;
    try {
        bool bKnown = false;
        {
            platform::CCriticalSectionScope scope(lock);
            bKnown = FindTablebaseCacheEntry(key, cache) != cache.end();
            if (!bKnown)
                cache.insert_or_assign(key, MakeTablebasePlaceholder());
        }
        if (bKnown) {
            chResult = TABLEBASE_ALREADY_KNOWN;
        } else {
            TTablebaseAnswer answer = connection.GetTablebaseAnswer(key);
            if (IsValidTablebaseAnswer(answer)) {
                {
                    platform::CCriticalSectionScope scope(lock);
                    cache.insert_or_assign(key, answer);
                }
                // Outside the cache lock; the file has its own lock and knows the read-only mode.
                AppendDoFileRecord(key, answer, root);
                chResult = TABLEBASE_ANSWERED;
            } else {
                platform::Sleep(0);
            }
        }
    } catch (...) {
        chResult = TABLEBASE_NOT_ANSWERED;
    }

    if (callback) {
        try {
            callback(key, chResult);
        } catch (...) {
            // A failing callback must not keep the request counted as under way.
        }
    }
    TablebaseRequestsInFlight.fetch_sub(1);
    return chResult;
}

uint8_t QueryOnlineTablebaseSync(const TChessboard& position)
{
    if (!IsRequestAllowed(position, true))
        return TABLEBASE_REFUSED;
    if (!TakeRequestTurn())
        return TABLEBASE_GAVE_UP;
    std::shared_ptr<CLiChess> client;
    try {
        client = GetOnlineTablebaseClient();
    } catch (...) {
        TablebaseRequestsInFlight.fetch_sub(1);
        return TABLEBASE_REFUSED;
    }
    RequestTablebaseAnswer(*client, MakeTablebaseKey(position), RootOf(position), ProblemLevelsOf(position),
                           TablebaseAnswerLock, TablebaseAnswerCache, nullptr);
    return TABLEBASE_REFUSED;
}

uint8_t StartOnlineTablebaseRequest(const TChessboard& position, TTablebaseCallback callback)
{
    if (!IsRequestAllowed(position, false))
        return TABLEBASE_REFUSED;
    if (!TakeRequestTurn())
        return TABLEBASE_GAVE_UP;

    platform::CThreadHandle thread;
    try {
        // The thread keeps its own copies: the position, its problem and its root may be
        // gone before it ends. The root serves only to name the cache file.
        TChessboard root = RootOf(position);
        root.problem = nullptr;
        root.parent = nullptr;
        root.context = nullptr;
        thread = platform::StartThread(
            [client = GetOnlineTablebaseClient(), key = MakeTablebaseKey(position), root,
             shLevels = ProblemLevelsOf(position), callback = std::move(callback)]() mutable {
                RequestTablebaseAnswer(*client, std::move(key), root, shLevels, TablebaseAnswerLock,
                                       TablebaseAnswerCache, callback);
            },
            0);
    } catch (...) {
        TablebaseRequestsInFlight.fetch_sub(1);
        throw;
    }
    if (!thread) {
        TablebaseRequestsInFlight.fetch_sub(1);
        throw ChessException("thread creation: Resource temporarily unavailable");
    }
    thread.Detach();
    return TABLEBASE_THREAD_STARTED;
}

uint8_t AwaitRootTablebaseAnswer(const TChessboard& root, uint32_t nWaitMs)
{
    // The engine run asks only where the engine may.
    if (!IsRequestAllowed(root, true))
        return TABLEBASE_REFUSED;

    // Shared with the request thread, which may end after this wait has given up.
    struct TWait {
        std::mutex m_mutex;
        std::condition_variable m_cv;
        bool m_bDone = false;
        uint8_t m_chResult = TABLEBASE_NOT_ANSWERED;
    };
    auto wait = std::make_shared<TWait>();
    const uint8_t chStarted = StartOnlineTablebaseRequest(root, [wait](const std::string&, uint8_t chResult) {
        {
            std::lock_guard<std::mutex> guard(wait->m_mutex);
            wait->m_bDone = true;
            wait->m_chResult = chResult;
        }
        wait->m_cv.notify_all();
    });
    if (chStarted != TABLEBASE_THREAD_STARTED)
        return chStarted;
    std::unique_lock<std::mutex> guard(wait->m_mutex);
    if (!wait->m_cv.wait_for(guard, std::chrono::milliseconds(nWaitMs), [&] { return wait->m_bDone; }))
        return TABLEBASE_GAVE_UP;
    return wait->m_chResult;
}
