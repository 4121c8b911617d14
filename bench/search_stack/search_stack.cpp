// Stack depth of the mate search: the deepest frame chain it builds, measured on a thread
// whose stack is painted before the run. Without the quicker-mate checks the search dives
// to its full depth along its first line at once; it is stopped after a short while, and
// the lowest overwritten byte gives the stack it needed. Prints the bytes per ply, from
// which the solve thread's stack is sized. (A quicker-mate check adds its own two frames,
// about 300 bytes, at each Black node of the line; the plies of every nested search only
// go down, so the chain never holds more search frames than the plies at the root.)
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "problems/chess_problem.h"
#include "search/mate_search.h"
#include "search/search_test_util.h"

namespace {

constexpr size_t kStackBytes = size_t(64) << 20;
constexpr unsigned char kPaint = 0xA5;

struct TRun {
    const char* fen;
    uint16_t plies;
};

void* SolveOnThread(void* p) {
    auto* run = static_cast<TRun*>(p);
    TPositionWithContext f(run->fen, TProblemRoot{(run->plies + 1) / 2, SOLVE_MODE_ALL_SOLUTIONS});
    f.root->context->m_SearchData.m_bQuickerMateCheckDisabled = 1;
    std::thread stopper([&f] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        f.Problem().RequestStop();
    });
    SolveRoot(*f.root, run->plies, nullptr);
    stopper.join();
    return nullptr;
}

// Stack bytes used by one stopped solve of the position with the plies.
size_t MeasureStack(TRun run) {
    std::vector<unsigned char> stack(kStackBytes);
    std::memset(stack.data(), kPaint, stack.size());
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, stack.data(), stack.size());
    pthread_t thread;
    if (pthread_create(&thread, &attr, SolveOnThread, &run) != 0) return 0;
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == kPaint) ++untouched;
    return stack.size() - untouched;
}

}  // namespace

int main() {
    // Rook against rook: White cannot force mate, so every line runs to the full depth.
    const char* fen = "4k3/r7/8/8/8/8/R7/4K3 w - - 0 1";
    const uint16_t plies[] = {9, 59, 119, 299, 599};
    size_t first = 0;
    for (uint16_t p : plies) {
        const size_t used = MeasureStack({fen, p});
        if (p == plies[0]) first = used;
        std::printf("plies %3u: %8zu bytes of stack", unsigned(p), used);
        if (p != plies[0]) std::printf(", %5.0f bytes per ply beyond %u plies", double(used - first) / (p - plies[0]),
                                       unsigned(plies[0]));
        std::printf("\n");
    }
    return 0;
}
