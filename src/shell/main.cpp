// Entry point of the application.
//
// pixvane [--headless] [--quit]      start (the event loop is not built yet;
//                                    --quit ends right after start-up)
// pixvane -c settings source... dest the command-line batch mode

#include <cstdio>
#include <cstring>

#include "shell/CommandLine.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    bool quit = false;
    for (int i = 1; i < argc; ++i) {
        // --headless needs nothing yet: no window is opened before the event loop.
        if (std::strcmp(argv[i], "--quit") == 0) quit = true;
    }
    pv::shell::SetProcessArguments(argc, argv);
    const pv::shell::MainResult result = pv::shell::RunMainProgram(argc, argv, stdout, stderr, quit);
    return result.exitStatus;
}
