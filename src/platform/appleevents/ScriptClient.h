// The command line of `pixvane-script`: it reads a file of events in the
// text form (ScriptText.h) and sends them one by one to the running
// application, printing what each answers.
//
//   pixvane-script [--launch] [--timeout SECONDS] FILE
//   pixvane-script --check FILE
//
// FILE "-" reads standard input. Every event's outcome goes to standard
// output, one line each: "result: <the reply's direct object>" ("none"
// when it has none) or "error N: text". The program stops at the first
// error. Exit status: 0 all events succeeded, 1 an event failed or could
// not be delivered, 2 a bad command line or a bad script (nothing is sent
// then; the line is named on standard error). With --launch the
// application ("pixvane" beside this program) is started headless when
// none of this user runs. --check only reads the script and prints each
// event as a line of the text form, sending nothing.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/appleevents/Processes.h"

namespace pv::ae::script {

struct ClientOptions {
    bool launch = false;
    bool check = false;
    SInt32 timeoutTicks = kNoTimeOut;
    std::string file;
};

// Reads argv[1...]: noErr, or paramErr with the reason.
OSErr ParseClientArguments(const std::vector<std::string>& arguments, ClientOptions& options, std::string& problem);

// Starts the application headless (argument vector, no shell; its standard
// streams on /dev/null, in a session of its own) and waits for it to serve
// events: noErr with its serial number, or procNotFound.
OSErr LaunchHeadless(const std::string& executable, ProcessSerialNumber* psn);

// The program.
int ClientMain(int argc, char** argv);

}  // namespace pv::ae::script
