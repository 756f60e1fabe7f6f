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
// pixvane -c settings source... dest the command-line batch mode ("-c" with
//                                    fewer arguments says what is missing)
// pixvane --help | --version         prints the command-line syntax or the
//                                    version and ends (status 0; 5, as in the
//                                    batch mode, when standard output cannot
//                                    be written)
//
// The leading options are taken off before the main program counts the
// arguments.

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/appleevents/Processes.h"
#include "records/Globals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Display.h"
#include "prefs/Parameterrec.h"
#include "platform/ui/Screen.h"
#include "shell/CommandLine.h"
#include "shell/HandOff.h"
#include "shell/Startup.h"

namespace {

// The status when standard output cannot be written (the batch mode's too).
constexpr int kOutputFailed = 5;

// The command-line syntax: the program, its converter's line (as the
// converter prints it for too few arguments) and the companions.
constexpr char kHelp[] =
    "usage: pixvane [--headless|--display] [--quit] [FILE or FOLDER ...]\n"
    "       pixvane -c [--] SETTINGS SOURCE... DESTINATION\n"
    "       pixvane --help | --version\n"
    "\n"
    "With up to two files or folders the program opens them (in the running\n"
    "program when one runs). With -c first, or with more arguments, it works\n"
    "as a converter without a window, which takes -c first (else the line is\n"
    "an unknown command), converts files with an action file and ends:\n"
    "syntax: -c \"path to batch settings\" \"source file 1\" \"source file 2\" ... \"destination folder\"\n"
    "\n"
    "Companions:\n"
    "  pixvane-send open|brow|slid|icon|meta|rsrc [--] FILE...\n"
    "  pixvane-send conv --action ACTIONFILE [--] FILE...\n"
    "                  hands files to the running program (started if need be)\n"
    "  pixvane-script [--launch] [--timeout SECONDS] FILE\n"
    "  pixvane-script --check FILE\n"
    "                  sends a script's events to the running program\n"
    "  inkfold [-maxw W] [-maxh H] [-time S] [--] INPUT.svg [OUTPUT.pdf]\n"
    "                  writes an SVG drawing as PDF (see inkfold --help)\n";

// The reports of alerts and dialogs answered without a person are
// diagnostics of the setting "misc verbose console".
bool ModalReportsWanted() { return G_origingParameterPtr && G_origingParameterPtr->Miscverboseconsole != 0; }

}  // namespace

int main(int argc, char** argv) {
    pv::ui::SetModalReportsWanted(ModalReportsWanted);
    // Asked for the syntax or the version: printed, nothing started.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kHelp, stdout);
        return std::fflush(stdout) == 0 ? 0 : kOutputFailed;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("pixvane %s\n", C_versionstr);
        return std::fflush(stdout) == 0 ? 0 : kOutputFailed;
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
    // The command-line mode (more than two arguments, or "-c") never shows a
    // window.
    const bool commandLine = pv::shell::CommandLineRequested(count, args.data());
    const bool interactive = !commandLine && !quit;
    if (interactive && count > 1 && pv::shell::HandToRunningInstance(count, args.data())) return 0;
    if (display && interactive) pv::ui::display::Open();
    // Nobody sees the screen of the command-line mode: it is painted only if
    // something reads it.
    if (commandLine) pv::ui::SetScreenPainting(false);
    const pv::shell::MainResult result = pv::shell::RunMainProgram(count, args.data(), stdout, stderr, quit);
    pv::ui::display::Close();
    return result.exitStatus;
}
