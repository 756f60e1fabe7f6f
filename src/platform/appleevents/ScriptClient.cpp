/*
 * Reads a script of events and sends them in order to the running application, one line of output
 * per event. ClientMain drives it: ParseClientArguments turns the command line into options,
 * ParseText or ParseFile builds the whole event list, FindApplication or LaunchHeadless gives the
 * process serial number, and AESend and ReadReply yield the text that is printed. One error code
 * runs through the sending stage, so the first failure ends the loop. Parsing comes before the
 * application is looked for, which lets a bad script stop with status 2 and nothing started.
 */
#include "platform/appleevents/ScriptClient.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <thread>

#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/ScriptText.h"

extern char** environ;

namespace pv::ae::script {

namespace client {

constexpr const char kUsage[] =
    "usage: pixvane-script [--launch] [--timeout SECONDS] FILE\n"
    "       pixvane-script --check FILE\n";
// How long a launched application has to start serving.
constexpr auto kLaunchWait = std::chrono::seconds(30);

}  // namespace client

OSErr ParseClientArguments(const std::vector<std::string>& arguments, ClientOptions& options, std::string& problem) {
    options = ClientOptions();
    problem.clear();
    bool optionsEnd = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // After "--" the flag stays set for the remaining arguments, so a script file whose name
        // starts with a dash can be given.
        if (!optionsEnd && a == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && a == "--launch") {
            options.launch = true;
        } else if (!optionsEnd && a == "--check") {
            options.check = true;
        } else if (!optionsEnd && (a == "--timeout" || a.rfind("--timeout=", 0) == 0)) {
            std::string value;
            if (a == "--timeout") {
                if (i + 1 >= arguments.size()) {
                    problem = "--timeout needs a number of seconds";
                    return paramErr;
                }
                value = arguments[++i];
            } else {
                // 10 is the length of "--timeout=", so "--timeout=2.5" leaves "2.5".
                value = a.substr(10);
            }
            char* end = nullptr;
            const double seconds = std::strtod(value.c_str(), &end);
            // The negated comparison also turns away NaN, which compares false with everything.
            // The upper bound of one year keeps the tick count within SInt32: 86400 * 365 * 60 is
            // 1892160000, below 2147483647.
            if (value.empty() || *end != '\0' || !(seconds > 0) || seconds > 86400.0 * 365) {
                problem = "--timeout needs a positive number of seconds";
                return paramErr;
            }
            // A tick is a sixtieth of a second. Rounding up keeps a tiny positive timeout from
            // becoming zero: 0.01 seconds is 0.6 ticks and gives 1, while 0.5 seconds gives 30.
            options.timeoutTicks = static_cast<SInt32>(std::ceil(seconds * 60.0));
        } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
            problem = "unknown option \"" + a + "\"";
            return paramErr;
        } else if (options.file.empty()) {
            options.file = a;
        } else {
            problem = "one script file only";
            return paramErr;
        }
    }
    if (options.file.empty()) {
        problem = "no script file";
        return paramErr;
    }
    return noErr;
}

OSErr LaunchHeadless(const std::string& executable, ProcessSerialNumber* psn) {
    struct stat st {};
    // Checked before spawning so that a missing file and one that cannot be run give different
    // error codes.
    if (executable.empty() || ::stat(executable.c_str(), &st) != 0) return fnfErr;
    if (!S_ISREG(st.st_mode) || ::access(executable.c_str(), X_OK) != 0) return permErr;
    std::string path = executable;
    std::string headless = "--headless";
    char* argv[] = {path.data(), headless.data(), nullptr};
    // Started to serve events: the environment says so (no first-run
    // dialogs), without any mark this process carried itself.
    const std::string mark = std::string(kLaunchedForEventVariable) + "=";
    std::string marked = mark + "1";
    // Entries with the same name are dropped before the new one is added, so the child sees one
    // value even if this process inherited another. The vector holds bare pointers, so marked must
    // live until posix_spawn returns.
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, mark.c_str(), mark.size()) != 0) env.push_back(*e);
    env.push_back(marked.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own detaches the application from this terminal: Ctrl-C or a hangup meant
    // for this program does not reach it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) return ioErr;
    const auto deadline = std::chrono::steady_clock::now() + client::kLaunchWait;
    // Spawning succeeds long before the application can answer, so its registration is polled for
    // every 50 milliseconds until the deadline.
    while (std::chrono::steady_clock::now() < deadline) {
        if (FindApplication(kPixvaneSignature, psn) == noErr) return noErr;
        // A program that ended will not serve.
        int status = 0;
        // WNOHANG makes this a check without waiting. It also reaps a child that has ended, and it
        // saves sitting out the rest of the 30 seconds.
        if (::waitpid(pid, &status, WNOHANG) == pid) return procNotFound;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return procNotFound;
}

int ClientMain(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::fputs(client::kUsage, stdout);
        return 0;
    }
    ClientOptions options;
    std::string problem;
    if (ParseClientArguments(arguments, options, problem) != noErr) {
        std::fprintf(stderr, "pixvane-script: %s\n%s", problem.c_str(), client::kUsage);
        return 2;
    }

    // The whole script is read first: a bad line sends nothing.
    ScriptEventList list;
    ScriptProblem bad;
    OSErr err;
    std::string name = options.file;
    if (options.file == "-") {
        std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        name = "(standard input)";
        err = ParseText(text, ParseOptions(), list, bad);
    } else {
        err = ParseFile(options.file, ParseOptions(), list, bad);
    }
    if (err != noErr) {
        // Problems of the script as a whole, such as its size or an unreadable file, carry no line
        // number.
        if (bad.line > 0)
            std::fprintf(stderr, "pixvane-script: %s:%d: %s\n", name.c_str(), bad.line, bad.message.c_str());
        else
            std::fprintf(stderr, "pixvane-script: %s\n", bad.message.c_str());
        return 2;
    }

    // Done before the application is looked for, so a script can be checked when none is running.
    if (options.check) {
        for (const ScriptEvent& e : list.events) std::printf("%d: %s\n", e.line, DescribeEvent(e.event).c_str());
        return 0;
    }

    ProcessSerialNumber psn;
    err = FindApplication(kPixvaneSignature, &psn);
    // With a socket folder that cannot be used a started program could not
    // serve either: nothing is started.
    if (err != noErr && options.launch && SocketFolderProblem().empty())
        err = LaunchHeadless(DefaultApplicationPath(), &psn);
    if (err != noErr) {
        // Why none answers: a socket folder that cannot be used, or another
        // user's program at the socket whose connection was refused, says so.
        std::string why = SocketFolderProblem();
        if (why.empty()) why = RefusedServer(kPixvaneSignature);
        if (why.empty())
            why = options.launch ? "the application did not start" : "the application is not running (try --launch)";
        std::printf("error %d: %s\n", err, why.c_str());
        std::fflush(stdout);
        return 1;
    }
    AEAddressDesc address;
    err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &address);
    // The events were built before the target was known, so each gets the address just before it
    // is sent. A failed AECreateDesc also skips the loop through err.
    for (std::size_t i = 0; err == noErr && i < list.events.size(); ++i) {
        AppleEvent& event = list.events[i].event;
        AEPutAttributeDesc(&event, keyAddressAttr, &address);
        AppleEvent reply;
        AEInitializeDesc(&reply);
        std::string text;
        err = AESend(&event, &reply, kAEWaitReply | kAENeverInteract, kAENormalPriority, options.timeoutTicks, nullptr,
                     nullptr);
        // A failed send can still have filled in a reply. Its text is then used, but the code from
        // AESend is kept; the reply's own code counts when the sending itself succeeded.
        if (err == noErr || reply.descriptorType != typeNull) {
            const OSErr replied = ReadReply(reply, text);
            if (err == noErr) err = replied;
        }
        // ReadReply answers "none" for a reply without a result, which would say nothing after a
        // failed send, so the text of the error code replaces it.
        if (text.empty() || (err != noErr && text == "none")) text = ErrorText(err);
        AEDisposeDesc(&reply);
        if (err == noErr)
            std::printf("result: %s\n", text.c_str());
        else
            std::printf("error %d: %s\n", err, text.c_str());
        // The next event may wait a long time for its answer, and a reader on a pipe would
        // otherwise not see this line until the buffer filled.
        std::fflush(stdout);
    }
    AEDisposeDesc(&address);
    return err == noErr ? 0 : 1;
}

}  // namespace pv::ae::script
