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
// pixvane --version | --help          the version, or a summary of the usage
//                                    (only as the one argument)
//
// The leading options are taken off before the main program counts the
// arguments.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/appleevents/Processes.h"
#include "platform/memory/MacMemory.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Display.h"
#include "platform/ui/Screen.h"
#include "shell/CommandLine.h"
#include "shell/HandOff.h"
#include "shell/Startup.h"

namespace {

constexpr const char kUsage[] =
    "usage: pixvane [--headless|--display] [--quit] [FILE|FOLDER...]\n"
    "       pixvane -c [--] ACTIONFILE SOURCE... DESTINATION-FOLDER\n"
    "       pixvane --version | --help\n"
    "\n"
    "Without -c: opens the application with the files and folders named (a copy\n"
    "that runs already gets them). With -c: converts every source with the\n"
    "action list of ACTIONFILE into DESTINATION-FOLDER, which must exist.\n"
    "See pixvane(1).\n";

// The long version text of 'vers' 1 ("Pixvane 0.1").
std::string VersionText() {
    std::string text = "Pixvane";
    Handle h = GetResource(FourCC("vers"), 1);
    if (!h || !*h) return text;
    const auto* p = reinterpret_cast<const unsigned char*>(*h);
    const std::size_t size = std::size_t(GetHandleSize(h));
    // Version (4 bytes), region (2), then the short and the long text.
    std::size_t at = 6;
    if (at < size) at += 1 + p[at];
    if (at < size && at + 1 + p[at] <= size && p[at] > 0)
        text.assign(reinterpret_cast<const char*>(p + at + 1), p[at]);
    ReleaseResource(h);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        const bool version = std::strcmp(argv[1], "--version") == 0;
        const std::string text = version ? VersionText() + "\n" : std::string(kUsage);
        return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 5;
    }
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
