/*
 * Turns a command line into one Apple event for the application that serves 'PXVN'. Main passes
 * the arguments to ParseArguments, which fills a SendRequest; Send then checks the files and the
 * socket folder, finds or starts the application, and sends what BuildEvent makes. The steps share
 * only that request and a problem text, which Main prints to standard error. Send makes its checks
 * before it looks for the application, so a request refused there starts nothing.
 */
#include "platform/appleevents/CompanionSend.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/appleevents/AESocket.h"
#include "platform/appleevents/AEInternal.h"
#include "platform/files/Files.h"

namespace pv::ae::companion {

namespace {

constexpr AEEventClass kOwnClass = FourCC("PXVN");
constexpr AEKeyword keyActionFile = FourCC("Acti");
constexpr const char kUsage[] =
    "usage: pixvane-send open|brow|slid|icon|meta|rsrc [--] FILE...\n"
    "       pixvane-send conv --action ACTIONFILE [--] FILE...\n"
    "       pixvane-send front [--] FILE...\n";

// Ties a path to the working directory at parse time, so the name still holds in a process with a
// different one. The clean-up is textual: from /home/u, pics/../a.jpg becomes /home/u/a.jpg, and
// symbolic links are not followed. An empty string stands for failure.
std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec) return {};
    return p.lexically_normal().string();
}

// lstat looks at the link itself, so a symbolic link whose target is gone still counts as
// existing.
bool Exists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

// A path as a descriptor of `type` (alias record or file reference).
OSErr PathDesc(const std::string& path, DescType type, AEDesc* desc) {
    return detail::PathToFileDesc(path, type, desc);
}

}  // namespace

// Holds only the words that carry an event. "front" has none, so ParseArguments keeps it apart and
// a caller that walks this table does not meet it.
const std::vector<CommandEntry>& Commands() {
    static const std::vector<CommandEntry> table = {
        {"open", kCoreEventClass, kAEOpenDocuments}, {"brow", kOwnClass, FourCC("brow")},
        {"slid", kOwnClass, FourCC("slid")},         {"icon", kOwnClass, FourCC("icon")},
        {"meta", kOwnClass, FourCC("meta")},         {"rsrc", kOwnClass, FourCC("rsrc")},
        {"conv", kOwnClass, FourCC("conv")},
    };
    return table;
}

// The first argument must be the command word; options and files may then be mixed until "--".
// noErr does not promise files: "open" alone parses to an empty list, and Send refuses it. After
// paramErr the request may be partly filled and is not to be used.
OSErr ParseArguments(const std::vector<std::string>& arguments, SendRequest& request, std::string& problem) {
    request = SendRequest();
    problem.clear();
    if (arguments.empty()) {
        problem = "no command";
        return paramErr;
    }
    const CommandEntry* command = nullptr;
    for (const CommandEntry& c : Commands())
        if (arguments[0] == c.word) command = &c;
    // The Batch menu's "NoActionItems": the application only, no event.
    static const CommandEntry kFront = {"front", 0, 0};
    if (arguments[0] == kFront.word) {
        command = &kFront;
        // Class and id stay 0 for this command, so onlyStart has to be honoured before an event is
        // built; Send returns ahead of BuildEvent for it.
        request.onlyStart = true;
    }
    if (!command) {
        problem = "unknown command \"" + arguments[0] + "\"";
        return paramErr;
    }
    request.eventClass = command->eventClass;
    request.eventID = command->eventID;
    const bool conv = std::string(command->word) == "conv";
    bool options = true;
    bool actionGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        // Only the first "--" is a separator. In "open -- -- -a.jpg" the second one and -a.jpg are
        // both taken as file names.
        if (options && a == "--") {
            options = false;
            continue;
        }
        // rfind with position 0 is a prefix test. "--actions" passes neither comparison and falls
        // through to the unknown-option branch.
        if (options && (a == "--action" || a.rfind("--action=", 0) == 0)) {
            if (!conv) {
                problem = "--action belongs to conv only";
                return paramErr;
            }
            if (actionGiven) {
                problem = "--action given twice";
                return paramErr;
            }
            std::string value;
            if (a == "--action") {
                if (i + 1 >= arguments.size()) {
                    problem = "--action needs an action file";
                    return paramErr;
                }
                // The next argument is taken whatever it looks like, so "conv --action -- a.jpg"
                // names the action file "--". The increment keeps the loop from reading it again
                // as a file.
                value = arguments[++i];
            } else {
                // 9 is the length of "--action=": "--action=x.act" gives "x.act", and a bare
                // "--action=" gives the empty value refused next.
                value = a.substr(9);
            }
            if (value.empty()) {
                problem = "--action needs an action file";
                return paramErr;
            }
            request.actionFile = Absolute(value);
            actionGiven = true;
            continue;
        }
        // A lone "-" has size 1, so it passes this test and is taken as a file name.
        if (options && a.size() > 1 && a[0] == '-') {
            problem = "unknown option \"" + a + "\" (use -- before a file whose name begins with a dash)";
            return paramErr;
        }
        if (a.empty()) continue;
        const std::string path = Absolute(a);
        if (!path.empty()) request.files.push_back(path);
    }
    // Tested after the loop because the option may follow the files, as in "conv a.jpg --action
    // f".
    if (conv && !actionGiven) {
        problem = "conv needs --action ACTIONFILE";
        return paramErr;
    }
    return noErr;
}

std::vector<std::string> ExistingFiles(const std::vector<std::string>& files, std::vector<std::string>& missing) {
    std::vector<std::string> found;
    missing.clear();
    // The conditional yields one of the two vectors by reference, so each path lands in exactly
    // one of them. Both keep the given order, and duplicates stay.
    for (const std::string& f : files) (Exists(f) ? found : missing).push_back(f);
    return found;
}

// The caller owns the event only after noErr. On an error there is nothing left for it to dispose
// of, and Send relies on that by returning at once.
OSErr BuildEvent(const SendRequest& request, const std::vector<std::string>& files,
                 const ProcessSerialNumber& target, AppleEvent* event) {
    AEAddressDesc address;
    OSErr err = AECreateDesc(typeProcessSerialNumber, &target, sizeof target, &address);
    if (err != noErr) return err;
    err = AECreateAppleEvent(request.eventClass, request.eventID, &address, kAutoGenerateReturnID, kAnyTransactionID,
                             event);
    // The event holds its own copy of the address, so this one is released before the status is
    // looked at, which covers both outcomes.
    AEDisposeDesc(&address);
    if (err != noErr) return err;
    AEDescList list;
    err = AECreateList(nullptr, 0, false, &list);
    for (std::size_t i = 0; err == noErr && i < files.size(); ++i) {
        AEDesc alias;
        // An item that cannot be named by an alias is left out.
        if (PathDesc(files[i], typeAlias, &alias) != noErr) continue;
        // Index 0 appends, which keeps the order of the files. The list takes a copy, so the alias
        // is disposed of on this turn even when the put failed.
        err = AEPutDesc(&list, 0, &alias);
        AEDisposeDesc(&alias);
    }
    if (err == noErr) err = AEPutParamDesc(event, keyDirectObject, &list);
    AEDisposeDesc(&list);
    if (err == noErr && !request.actionFile.empty()) {
        AEDesc action;
        err = PathDesc(request.actionFile, typeFSRef, &action);
        if (err == noErr) err = AEPutParamDesc(event, keyActionFile, &action);
        AEDisposeDesc(&action);
    }
    if (err != noErr) AEDisposeDesc(event);
    return err;
}

OSErr Send(const SendRequest& request, const std::string& executable, std::string& problem) {
    problem.clear();
    std::vector<std::string> missing;
    const std::vector<std::string> files = ExistingFiles(request.files, missing);
    for (const std::string& m : missing) problem += "no such file: " + m + "\n";
    // Nothing to hand over: the application is not started for it.
    if (files.empty()) {
        // This test comes before the one for onlyStart, so "front" too needs at least one existing
        // file.
        problem += "no file to send\n";
        return fnfErr;
    }
    if (!request.actionFile.empty() && !Exists(request.actionFile)) {
        problem += "no such action file: " + request.actionFile + "\n";
        return fnfErr;
    }
    // A socket folder that cannot be used: an application started now could
    // not serve its socket either, so nothing is started.
    if (const std::string folder = SocketFolderProblem(); !folder.empty()) {
        problem += folder + "\n";
        return kSocketFolderUnusable;
    }
    ProcessSerialNumber psn;
    OSErr err = FindOrLaunchApplication(kPixvaneSignature, executable, &psn);
    if (err != noErr) {
        // Another user's program at the socket: its connection was refused.
        if (const std::string refused = RefusedServer(kPixvaneSignature); !refused.empty()) problem += refused + "\n";
        problem += err == procNotFound ? "the application did not start in time\n"
                                       : "the application could not be started (" + std::to_string(err) + ")\n";
        return err;
    }
    SetFrontProcess(&psn);
    if (request.onlyStart) return missing.empty() ? OSErr(noErr) : OSErr(fnfErr);
    AppleEvent event;
    err = BuildEvent(request, files, psn, &event);
    if (err != noErr) {
        problem += "the event could not be made (" + std::to_string(err) + ")\n";
        return err;
    }
    AppleEvent reply;
    // With kAENoReply the status tells of the sending only, not of what the application did with
    // the files.
    err = AESend(&event, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
    if (err != noErr) {
        problem += "the event could not be sent (" + std::to_string(err) + ")\n";
        return err;
    }
    // The files that exist were handed over; one that does not is an error
    // all the same.
    return missing.empty() ? OSErr(noErr) : OSErr(fnfErr);
}

int Main(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    // Help is recognised only when it stands alone; with further arguments it reaches
    // ParseArguments and is an unknown command.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        // The program's messages all go to standard error.
        std::fputs(kUsage, stderr);
        return 0;
    }
    SendRequest request;
    std::string problem;
    if (ParseArguments(arguments, request, problem) != noErr) {
        // Texts from ParseArguments have no line end, so the format adds one. Those from Send end
        // each line themselves and are printed as they are.
        std::fprintf(stderr, "pixvane-send: %s\n%s", problem.c_str(), kUsage);
        return 2;
    }
    const OSErr err = Send(request, DefaultApplicationPath(), problem);
    if (!problem.empty()) std::fprintf(stderr, "pixvane-send: %s", problem.c_str());
    if (err == noErr) return 0;
    if (err == fnfErr) return 3;
    if (err == procNotFound || err == kSocketFolderUnusable) return 4;
    return 5;
}

}  // namespace pv::ae::companion
