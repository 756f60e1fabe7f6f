// The command-line batch mode: started with more than two arguments, the
// application converts a list of files with a stored action list into a
// folder, writes its progress and errors to standard output and quits
// without the event loop.
//
//   pixvane -c "batch settings" "source 1" ... "source n" "destination folder"
#pragma once

#include <cstdio>

#include "platform/MacTypes.h"

namespace pv::shell {

// How the mode ended: Shutdown lets the main program shut down as usual (the
// settings are saved); ExitNow ends the process at once, nothing saved.
enum class CommandLineEnd { Shutdown, ExitNow };

struct CommandLineResult {
    CommandLineEnd end = CommandLineEnd::Shutdown;
    int exitStatus = 0;  // 0 after a complete conversion, 1 after an error
};

// An unknown command is shown with at most this many characters (paths are
// always used whole).
inline constexpr std::size_t kCommandLineArgumentMax = 1024;

// The mode itself on the given arguments (argv[0] the program, argc counting
// it) and output stream. Never ends the process; the caller acts on the
// result.
CommandLineResult RunCommandLine(int argc, const char* const* argv, std::FILE* out);

// Whether the arguments (argv[0] the program, argc counting it) start the
// command-line mode: more than two arguments, or the converter's "-c" first
// however few follow (it then says what is missing rather than opening a
// window on a file named "-c").
bool CommandLineRequested(int argc, const char* const* argv);

// The process arguments that Kommandozeilenmodus reads (set by main).
void SetProcessArguments(int argc, const char* const* argv);

}  // namespace pv::shell

// The mode on the process's own arguments and standard output. Returns when
// the main program is to shut down as usual; on the errors that end the run
// at once it ends the process itself (no settings saved).
void Kommandozeilenmodus();
