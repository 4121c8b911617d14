#pragma once
// Requests to the online tablebase: one at a time, either on the asking thread (the
// search) or on a detached thread (the board window and the engine run's root). Every
// valid answer goes into the answer cache and is appended to the problem's cache file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "core/chessboard.h"
#include "online/tablebase_cache.h"
#include "platform/sync.h"

class CLiChess;
class TChessProblem;

// Results of a request.
inline constexpr uint8_t TABLEBASE_NOT_ANSWERED = 0;   // refused, failed, invalid answer
inline constexpr uint8_t TABLEBASE_ANSWERED = 1;       // answered, stored and recorded
inline constexpr uint8_t TABLEBASE_ALREADY_KNOWN = 2;  // the key was in the cache (answered or pending)
// Results of the starters.
inline constexpr uint8_t TABLEBASE_REFUSED = 0;        // the gate said no: nothing asked
inline constexpr uint8_t TABLEBASE_THREAD_STARTED = 1;
inline constexpr uint8_t TABLEBASE_GAVE_UP = 255;      // another request stayed in flight too long

// The most pieces (kings included) of a position the service knows.
inline constexpr int TABLEBASE_MAX_PIECES = 7;
// How long the engine run waits at the root of a problem for the service's answer.
inline constexpr uint32_t ROOT_TABLEBASE_WAIT_MS = 1500;

// Called on the request's thread with the key text and the result, before the request
// counts as ended. Never called while the cache lock is held.
using TTablebaseCallback = std::function<void(const std::string& key, uint8_t chResult)>;

// Requests under way (0 or 1: a starter raises it from 0 to 1 in one step).
extern std::atomic<uint32_t> TablebaseRequestsInFlight;

// The levels setting that holds for the problem: its own positive LICHESSLEVELS value,
// else the program's LichessLevels setting.
int16_t GetEffectiveLichessLevels(const TChessProblem* pProblem);

// Asks about one key (the caller has raised TablebaseRequestsInFlight; it is lowered here
// on every way out). Refused (0, no callback) when the service is switched off for the
// problem (shProblemLichessLevels is the problem's LICHESSLEVELS value, -1 when none).
// A key already in the cache gives 2. Otherwise a placeholder is stored under the key,
// the service is asked without any lock held, and a valid answer replaces the
// placeholder and is appended to the cache file of root (1); a failed or invalid answer
// leaves the placeholder, so the key is not asked again until the cache is emptied (0).
uint8_t RequestTablebaseAnswer(CLiChess& connection, std::string key, const TChessboard& root,
                               int16_t shProblemLichessLevels, platform::CriticalSection& lock,
                               CTablebaseAnswerCache& cache, const TTablebaseCallback& callback);

// The search's request on its own thread. Refused (0) when the service is off for the
// engine (levels 0 or below) or the position has more than seven pieces; 255 when another
// request stayed in flight for 1,500 ms; otherwise 0 after the request ran (look the
// position up in the cache afterwards).
uint8_t QueryOnlineTablebaseSync(const TChessboard& position);

// The same request on a new detached thread, for the board window and the engine run:
// refused (0) when the service is off everywhere (levels below 0) or the position has more
// than seven pieces; 255 as above; 1 when the thread started. Throws ChessException
// when no thread can be started.
uint8_t StartOnlineTablebaseRequest(const TChessboard& position, TTablebaseCallback callback);

// The engine run's request for the root of a problem: starts it and waits up to nWaitMs
// for its result (0, 1 or 2); 255 when the start gave up or the time ran out, 0 when the
// gate refused.
uint8_t AwaitRootTablebaseAnswer(const TChessboard& root, uint32_t nWaitMs = ROOT_TABLEBASE_WAIT_MS);
