// Services that talk to other processes and to the desktop: finding the
// file browser, opening and revealing items through the desktop's own means,
// quitting a running copy of a program and launching it with files.
//
// On this system the file browser is the desktop's file manager, reached
// through the freedesktop tools (xdg-open, else gio; revealing an item asks
// the file manager's org.freedesktop.FileManager1 service through dbus-send
// and falls back to opening the item's folder). Every outside program is
// started with an argument vector, never through a shell: names and paths
// reach it as single arguments whatever characters they hold.
//
// Apple events to other applications are not available: the calls that
// would send one to another program return procNotFound.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Aliases.h"
#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"
#include "platform/files/Files.h"

// A process: {0, process id} for a program of this system, kPrvDesktopProcess
// for the desktop's file manager.
inline constexpr ProcessSerialNumber kPrvDesktopProcess{0xFFFF, 1};

// The send status when no process can receive an event.
inline constexpr OSErr kPrvProcessNotFoundErr = -600;

inline bool operator==(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

// Stores kPrvDesktopProcess when the desktop offers a way to open files
// (xdg-open or gio is installed); otherwise stores nothing. Returns 0.
OSErr PrvFindFinderProcess(ProcessSerialNumber& psn);

// Opens the file: addressed to kPrvDesktopProcess it is opened with the
// desktop's default application for it. fnfErr when the file does not exist;
// any other process gives kPrvProcessNotFoundErr.
OSErr PrvSendOpenDocument(const ProcessSerialNumber& psn, const FSSpec& spec);

// Shows the item in the desktop's file manager, selected where the file
// manager can do that, else by opening its folder. fnfErr for a missing item.
OSErr PrvRevealSpecInFinder(const FSSpec& spec);

// Shows the item an alias names (as PrvRevealSpecInFinder); the status of
// resolving the alias when it names nothing.
OSErr PrvRevealInFinder(AliasHandle alias);

// Appends the alias record as an item of type 'alis' to the end of the list
// (the handle is locked while it is copied, its state restored after).
// paramErr for a nil list or alias, else the list's status.
OSErr PrvAppendAliasToList(AEDescList* list, AliasHandle alias);

// File managers here watch their folders themselves: nothing needs telling.
// PrvFinderUpdateAlias answers 0 (paramErr for a nil alias).
OSErr PrvFinderUpdateAlias(AliasHandle alias);
void PrvNotifyFinder(const FSSpec& spec);

// Quits the first running program whose executable is the application file
// (same folder, same name compared without regard to case and diacritics)
// by force, and waits until it is gone (at most 120 ticks). 0 also when none
// runs; this process itself is never quit.
OSErr PrvKillApplicationProcess(const FSSpec& app);

// Quits a running copy of the application, then starts it with the files
// as its arguments (in array order; count 0 starts it without files).
// 0 once the program was started; fnfErr when the application or a file is
// missing, permErr when the application is no executable file, or the
// status of starting it.
OSErr PrvLaunchAppWithFiles(const FSSpec& app, const FSSpec* files, SInt32 count);

// Asks the globe application for its current view. No such application can
// be asked here: kPrvProcessNotFoundErr, the variables unchanged.
OSErr PrvGetEarthViewInfo(double& latitude, double& longitude, double& distance, double& value4, double& value5,
                          SInt32 alternativeSignature);

namespace pv::bridges {

// The path of a program: a name with a "/" is taken as it is when it is an
// executable file; otherwise the folders of PATH are searched. "" when none.
std::string FindProgram(const std::string& name);

struct SpawnOptions {
    bool quiet = false;   // standard output and error go to /dev/null
    bool reap = true;     // a background thread collects the child's exit
    int outputFd = -1;    // when set: standard output goes there, standard error to /dev/null
};

// Starts `program` (a path) with args (args[0] is passed as the program's
// name) in a session of its own, standard input from /dev/null, signals at
// their defaults and no descriptor above 2 inherited. The status of starting
// it (fnfErr, permErr, ...).
OSErr SpawnProgram(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options,
                   pid_t* pid = nullptr);

// Runs a program and waits at most timeoutMs for it to end: its exit status,
// or -1 when it could not be started, was killed or ran out of time (it is
// then killed).
int RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
               bool quiet = true);

// The same with the program's standard output read into `output` (at most
// `limit` bytes kept; standard error goes to /dev/null).
int RunProgramOutput(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                     std::string& output, std::size_t limit = 1 << 20);

// "file://" and the path with every byte outside the unreserved characters
// and "/" percent-encoded.
std::string FileURIOfPath(const std::string& path);
// The text with every byte outside the unreserved characters (letters,
// digits, "-._~") and those of `keep` written as %XX in capitals.
std::string PercentEncoded(const std::string& text, std::string_view keep = {});

// Opens a path or URL with the desktop's default application.
// The status is kPrvProcessNotFoundErr also when the opener ended with a
// failure within a short watch (no application took the item).
OSErr OpenWithDesktop(const std::string& target);
// The watch's length in milliseconds (a value of 0 or less: the default).
void SetOpenerWatchTimeForTesting(int ms);
// Shows a path in the file manager (see PrvRevealSpecInFinder).
OSErr RevealInFileManager(const std::string& path);

// Process ids of running programs whose executable is `path`'s file: same
// folder, name equal without regard to case and diacritics. This process is
// left out.
std::vector<pid_t> ProcessesRunning(const std::string& path);

}  // namespace pv::bridges
