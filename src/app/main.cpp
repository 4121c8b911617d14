// The console program: solves problem files and runs regression tests from the command line.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine_version.h"
#include "registers/global/global_register_cache.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: quarnel <command> [arguments]\n"
                 "\n"
                 "Commands:\n"
                 "  solve <file.cp>    solve the problems of a problem file\n"
                 "  --help             show this help\n"
                 "  --version          show the program version\n");
}

int Run(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        PrintUsage(stdout);
        return kExitOk;
    }
    if (command == "--version") {
        std::printf("quarnel %s\n", GetQuarnelVersion());
        return kExitOk;
    }
    if (command == "solve") {
        std::fprintf(stderr, "quarnel: solving is not available yet in this version\n");
        return kExitFailure;
    }
    std::fprintf(stderr, "quarnel: unknown command '%s' (see quarnel --help)\n", command.c_str());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv)
{
    // Every lookup of precalculated data goes through this one cache; it lives until the
    // program ends and unloads all registers then.
    TGlobalRegisterCache registerCache;
    SetGlobalRegisterCache(&registerCache);
    struct CUnpublish {
        ~CUnpublish() { SetGlobalRegisterCache(nullptr); }
    } unpublish;
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarnel: %s\n", e.what());
        return kExitFailure;
    }
}
