// The command line of `pixvane-send`, the small program behind the desktop
// entry's actions and the file managers' actions: it hands files to the
// running application as one Apple event, starting the application first
// when none of this user runs.
//
//   pixvane-send open|brow|slid|icon|meta|rsrc FILE...
//   pixvane-send conv --action ACTIONFILE FILE...
//   pixvane-send front FILE...
//
// "front" (the Batch menu's item when there is no action file) starts or
// finds the application as the others do and sends it nothing.
//
// The files arrive as separate arguments (never through a shell); "--" ends
// the options, so a file named with a leading dash is taken as a file. Each
// file becomes an alias record in the event's direct object, in the order
// given; a file that does not exist is left out and reported, and the
// program then ends with an error status.
#pragma once

#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"

namespace pv::ae::companion {

// One command of the table: its word on the command line, and the event's
// class and id.
struct CommandEntry {
    const char* word;
    AEEventClass eventClass;
    AEEventID eventID;
};
const std::vector<CommandEntry>& Commands();

struct SendRequest {
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    bool onlyStart = false;          // front: no event is sent
    std::string actionFile;          // conv only: the action file
    std::vector<std::string> files;  // absolute paths, in the order given
};

// Reads argv[1...]: noErr with the request, or paramErr (the text for the
// user in `problem`) for an unknown command, a missing or repeated action
// file, an action file outside conv, or an unknown option.
OSErr ParseArguments(const std::vector<std::string>& arguments, SendRequest& request, std::string& problem);

// The paths that name existing items, in order; the others are reported
// in `missing`.
std::vector<std::string> ExistingFiles(const std::vector<std::string>& files, std::vector<std::string>& missing);

// The event of the request addressed to the process: the direct object a
// list of alias records of `files`, and for conv the action file as 'Acti'
// (a file reference).
OSErr BuildEvent(const SendRequest& request, const std::vector<std::string>& files,
                 const ProcessSerialNumber& target, AppleEvent* event);

// Send's status when the socket folder cannot be used (permErr).
constexpr OSErr kSocketFolderUnusable = -54;

// Sends the request: with no existing file nothing is started and fnfErr is
// returned; with a socket folder that cannot be used nothing is started and
// kSocketFolderUnusable is returned (`problem` says what is wrong with the
// folder); otherwise the application serving 'PXVN' is found or started
// from `executable` (waiting 1, 2 and 4 seconds for it) and gets the event
// without a reply being awaited. procNotFound when it did not appear
// (`problem` says so, and that a connection was refused when another
// user's program holds the socket). When some files do not exist the others
// are sent and fnfErr is returned.
OSErr Send(const SendRequest& request, const std::string& executable, std::string& problem);

// The program: the exit status (0 sent, 2 bad command line, 3 a file does
// not exist (the others were sent), 4 the application did not appear or the
// socket folder cannot be used, 5 the event could not be sent).
int Main(int argc, char** argv);

}  // namespace pv::ae::companion
