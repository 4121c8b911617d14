// The console program: solves problem files and runs regression tests from the command line.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/console_program.h"
#include "platform/console.h"
#include "problems/settings.h"
#include "registers/global/global_register_cache.h"

int main(int argc, char** argv)
{
    // From the start a Ctrl-C only raises the flag that the commands poll, so that one
    // pressed while a file is still being read stops the run in order as well.
    platform::InstallInterruptHandler();
    // Every lookup of precalculated data goes through this one cache; it lives until the
    // program ends and unloads all registers then.
    TGlobalRegisterCache registerCache;
    SetGlobalRegisterCache(&registerCache);
    struct CUnpublish {
        ~CUnpublish() { SetGlobalRegisterCache(nullptr); }
    } unpublish;
    try {
        ReadSettings();
        std::vector<std::string> args(argv + 1, argv + argc);
        return RunConsoleProgram(args, stdout, stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarnel: %s\n", e.what());
        return kExitFailure;
    }
}
