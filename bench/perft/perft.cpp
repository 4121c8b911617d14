// perft "FEN" DEPTH: counts the leaves of the move tree made with the outside-search
// make-moves and prints "nodes N seconds S mnps R".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "core/perft_count.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: perft \"FEN\" DEPTH\n");
        return 2;
    }
    int depth = std::atoi(argv[2]);
    if (depth < 1 || depth > 12) {
        std::fprintf(stderr, "DEPTH must be 1 to 12\n");
        return 2;
    }
    try {
        TPositionWithContext root;
        if (!perft::SetUpRoot(*root, argv[1])) {
            std::fprintf(stderr, "not a position: %s\n", argv[1]);
            return 2;
        }
        auto start = std::chrono::steady_clock::now();
        uint64_t nodes = perft::CountLeaves(*root, depth);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("nodes %llu seconds %.3f mnps %.2f\n", static_cast<unsigned long long>(nodes), seconds,
                    seconds > 0 ? double(nodes) / seconds / 1e6 : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (...) {
        std::fprintf(stderr, "invalid position: %s\n", argv[1]);
        return 2;
    }
    return 0;
}
