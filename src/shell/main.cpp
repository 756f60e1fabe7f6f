// Entry point of the application.
//
// pixvane [--headless|--display] [--quit] [file or folder …]
//                                    the application: the event loop, with the
//                                    given files and folders queued to open. It
//                                    shows its screen in a window on the desktop
//                                    when one is reachable (--display, the
//                                    default), else runs headless (--headless
//                                    always does); --quit ends right after
//                                    start-up. When another copy runs already,
//                                    the files go to it and this one ends.
// pixvane -c settings source... dest the command-line batch mode
//
// The leading options are taken off before the main program counts the
// arguments.

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/appleevents/Processes.h"
#include "platform/ui/Display.h"
#include "platform/ui/Screen.h"
#include "shell/CommandLine.h"
#include "shell/HandOff.h"
#include "shell/Startup.h"

int main(int argc, char** argv) {
    // Read (and taken out of the environment) before anything is started.
    pv::ae::LaunchedForEvent();
    bool quit = false;
    bool display = true;
    std::vector<const char*> args;
    args.push_back(argc > 0 ? argv[0] : "pixvane");
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quit") == 0) quit = true;
        else if (std::strcmp(argv[i], "--headless") == 0) display = false;
        else if (std::strcmp(argv[i], "--display") == 0) display = true;
        else break;
    }
    for (; i < argc; ++i) args.push_back(argv[i]);
    const int count = int(args.size());
    args.push_back(nullptr);
    pv::shell::SetProcessArguments(count, args.data());
    // The command-line mode (more than two arguments) never shows a window.
    const bool interactive = count - 1 <= 2 && !quit;
    if (interactive && count > 1 && pv::shell::HandToRunningInstance(count, args.data())) return 0;
    if (display && interactive) pv::ui::display::Open();
    // Nobody sees the screen of the command-line mode: it is painted only if
    // something reads it.
    if (count - 1 > 2) pv::ui::SetScreenPainting(false);
    const pv::shell::MainResult result = pv::shell::RunMainProgram(count, args.data(), stdout, stderr, quit);
    pv::ui::display::Close();
    return result.exitStatus;
}
