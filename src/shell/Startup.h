// Start-up and shutdown of the application: the start-up initialisation
// (global state, defaults, the stored settings), the main program's choice
// between the command-line mode and the event loop, and the shutdown that
// saves every setting once and frees the global state.
#pragma once

#include <cstdio>

#include "foundation/RunState.h"  // Modusnormal
#include "platform/MacTypes.h"

// The start-up initialisation; true when the application can run.
Boolean Programminit();
// The shutdown: saves all settings, frees the global state.
void Programmende();

namespace pv::shell {

// What the main program did, for its caller (main) and the tests.
struct MainResult {
    int exitStatus = 0;
    bool settingsSaved = false;  // Programmende ran and the store reached the disk
};

// The main program on the given arguments (argv[0] the program path). Lines
// meant for standard output go to `out`. Never ends the process itself: a
// command-line run that must end at once returns without the shutdown.
// With two arguments or fewer the event loop runs (not with quitImmediately),
// then the shutdown.
MainResult RunMainProgram(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                          bool quitImmediately);

// The Window menu's window list (G_utilfensterhdl) with its scratch region,
// as the start makes it, in place of any there was; false when memory is
// short. The shutdown frees it (DisposeWindowList), as does a new start.
bool AllocateWindowList();
void DisposeWindowList();

// True while a start for the command-line mode is under way: it shows no
// menu, so what only a menu shows is left to a start with a window.
bool CommandLineStart();

}  // namespace pv::shell
