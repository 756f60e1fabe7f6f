// Process Manager stand-in: serial numbers over process ids, information
// from /proc and the Apple-event sockets, and launching with posix_spawn.

#include "platform/appleevents/Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/appleevents/AEInternal.h"
#include "platform/appleevents/AESocket.h"

extern char** environ;

namespace {

// Signal 0 delivers nothing and only asks whether the process can be signalled; EPERM means it
// exists under another user. The test for pid > 0 is needed because kill takes 0 and negative
// numbers as process groups, and ProcessIdOf gives 0 for a number it cannot map.
bool Running(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

std::string ExecutablePath(pid_t pid) {
    char buf[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    // readlink writes no terminating zero, so the string is built from the returned length and not
    // from the buffer alone.
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

std::string ProcessName(pid_t pid) {
    const std::string exe = ExecutablePath(pid);
    // /usr/bin/pixvane gives "pixvane". When the link cannot be read, as is usual for another
    // user's process, the name comes from comm, which the kernel cuts to 15 characters.
    if (!exe.empty()) return exe.substr(exe.rfind('/') + 1);
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Seconds since the process started, from /proc (0 when unknown).
UInt32 LaunchTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may itself hold spaces or a ')', so the search runs from the end of
    // the line.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // Fields after the name: state is field 3; starttime is field 22.
    std::size_t at = close + 2;
    // Begins at the state, two characters past the parenthesis, and skips the 19 fields from 3 to
    // 21, which leaves `at` on the first digit of field 22.
    for (int field = 3; field < 22 && at < line.size(); ++field) {
        at = line.find(' ', at);
        if (at == std::string::npos) return 0;
        ++at;
    }
    const unsigned long long start = std::strtoull(line.c_str() + at, nullptr, 10);
    const long hz = ::sysconf(_SC_CLK_TCK);
    // starttime counts clock ticks from boot and becomes sixtieths of a second: 5000 at 100 per
    // second gives 3000, which is 50 seconds after boot. Multiplying first keeps the fraction.
    return hz > 0 ? UInt32(start * 60 / UInt64(hz)) : 0;
}

// The launched processes are waited for by a thread of their own, so that
// none stays a zombie after it ends.
void Reap(pid_t pid) {
    // Detached because Launch must not wait for the program to end; pid is captured by value since
    // the thread outlives this call. Running depends on this too: signal 0 still succeeds for an
    // ended child that has not been waited for.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The flattened event behind launch parameters: its size is in its header.
bool ParametersBytes(const AppParameters* p, std::vector<UInt8>& out) {
    const auto* b = reinterpret_cast<const UInt8*>(p);
    // magic (4), version (2), type (4), kind (1), body length (4)
    constexpr std::size_t kHeader = 15;
    if (std::memcmp(b, "PVae", 4) != 0) return false;
    // The length is big-endian in bytes 11 to 14: 0, 0, 1, 0 gives a body of 256, and 15 + 256 =
    // 271 bytes are copied.
    const std::size_t body = std::size_t(b[11]) << 24 | std::size_t(b[12]) << 16 | std::size_t(b[13]) << 8 | b[14];
    // The pointer carries no size, so this field alone decides how much is read, and the limit has
    // to be tested before the copy.
    if (body > pv::ae::kMaxFlatSize) return false;
    out.assign(b, b + kHeader + body);
    return true;
}

}  // namespace

namespace pv::ae {
pid_t ProcessIdOf(const ProcessSerialNumber& psn) {
    if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) return ::getpid();
    // 0, 1 and 2 are reserved numbers, so process ids 1 and 2 cannot be named this way. Above
    // 0x7FFFFFFF the value does not fit a signed 32-bit pid_t.
    if (psn.highLongOfPSN != 0 || psn.lowLongOfPSN <= kCurrentProcess || psn.lowLongOfPSN > 0x7FFFFFFF) return 0;
    return pid_t(psn.lowLongOfPSN);
}
}  // namespace pv::ae

OSErr GetCurrentProcess(ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    *psn = pv::ae::ProcessNumberOf(::getpid());
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* psn) { return GetCurrentProcess(psn); }

// Changes nothing; it only reports whether the process runs. A number that maps to no process
// becomes id 0 and so gives procNotFound.
OSErr SetFrontProcess(const ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    return Running(pv::ae::ProcessIdOf(*psn)) ? noErr : OSErr(procNotFound);
}

// Keeps no state between calls: the list is rebuilt each time and psn is the only cursor. With
// this process as 500 and 700 serving a socket, {0, 0} gives 500, 500 gives 700, and 700 gives
// procNotFound with psn left as it was.
OSErr GetNextProcess(ProcessSerialNumber* psn) {
    if (!psn) return paramErr;
    std::vector<pid_t> pids{::getpid()};
    for (const auto& p : pv::ae::ServingProcesses())
        if (std::find(pids.begin(), pids.end(), p.pid) == pids.end()) pids.push_back(p.pid);
    if (psn->highLongOfPSN == 0 && psn->lowLongOfPSN == kNoProcess) {
        *psn = pv::ae::ProcessNumberOf(pids.front());
        return noErr;
    }
    const pid_t current = pv::ae::ProcessIdOf(*psn);
    auto it = std::find(pids.begin(), pids.end(), current);
    // Also reached when the process in psn stopped serving between two calls; the walk then has to
    // start again from kNoProcess.
    if (it == pids.end()) return paramErr;
    if (++it == pids.end()) return procNotFound;
    *psn = pv::ae::ProcessNumberOf(*it);
    return noErr;
}

// Compares process ids and not the two fields, so {0, kCurrentProcess} equals this process's real
// number. Whether either process runs is not checked.
OSErr SameProcess(const ProcessSerialNumber* psn1, const ProcessSerialNumber* psn2, Boolean* result) {
    if (!psn1 || !psn2 || !result) return paramErr;
    const pid_t a = pv::ae::ProcessIdOf(*psn1), b = pv::ae::ProcessIdOf(*psn2);
    if (a == 0 || b == 0) return paramErr;
    *result = a == b;
    return noErr;
}

OSErr GetProcessInformation(const ProcessSerialNumber* psn, ProcessInfoRec* info) {
    if (!psn || !info) return paramErr;
    const pid_t pid = pv::ae::ProcessIdOf(*psn);
    if (pid == 0) return paramErr;
    if (!Running(pid)) return procNotFound;
    OSType signature = FourCC("????");
    if (pid == ::getpid()) {
        signature = pv::ae::ProcessSignature();
    } else {
        for (const auto& p : pv::ae::ServingProcesses())
            if (p.pid == pid) signature = p.signature;
    }
    info->processNumber = pv::ae::ProcessNumberOf(pid);
    info->processType = FourCC("APPL");
    info->processSignature = signature;
    info->processMode = 0;
    info->processLocation = nullptr;
    info->processSize = 0;
    info->processFreeMem = 0;
    info->processLauncher = ProcessSerialNumber{0, kNoProcess};
    info->processLaunchDate = LaunchTicks(pid);
    info->processActiveTime = 0;
    if (info->processName) {
        // Written as a Pascal string: a length byte, then at most 31 bytes, which fills the
        // caller's 32 at most. "pixvane" is stored as 7 and its seven letters, with no terminating
        // zero.
        const std::string name = ProcessName(pid).substr(0, 31);
        info->processName[0] = UInt8(name.size());
        std::memcpy(info->processName + 1, name.data(), name.size());
    }
    if (info->processAppSpec) {
        const std::string exe = ExecutablePath(pid);
        if (exe.empty() || pv::files::PathToSpec(exe, *info->processAppSpec) != noErr)
            *info->processAppSpec = FSSpec{};
    }
    return noErr;
}

OSErr LaunchApplication(LaunchPBPtr launchParams) {
    // The test of launchParams keeps a null pointer from being read here; Launch then answers it
    // with paramErr.
    return pv::ae::detail::Launch(launchParams, launchParams && launchParams->launchAppParameters);
}

namespace pv::ae {

bool LaunchedForEvent() {
    // The static runs the lambda once, so later calls return the remembered answer although the
    // variable is gone by then. A value other than "1" counts as no mark.
    static const bool marked = [] {
        const char* value = std::getenv(kLaunchedForEventVariable);
        const bool set = value && std::strcmp(value, "1") == 0;
        ::unsetenv(kLaunchedForEventVariable);
        return set;
    }();
    return marked;
}

}  // namespace pv::ae

OSErr pv::ae::detail::Launch(LaunchPBPtr launchParams, bool forEvent) {
    if (!launchParams || !launchParams->launchAppSpec) return paramErr;
    std::string path;
    OSErr err = pv::files::SpecToPath(*launchParams->launchAppSpec, path);
    if (err != noErr) return err;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fnfErr;
    // The file type is tested as well because a directory normally has execute permission and
    // would pass access.
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return permErr;
    // Parsed before the spawn, so launch parameters without a valid header start no process.
    std::vector<UInt8> parameters;
    if (launchParams->launchAppParameters && !ParametersBytes(launchParams->launchAppParameters, parameters))
        return paramErr;
    char* argv[] = {path.data(), nullptr};
    // This process's environment, with the mark of an event launch set or
    // left out.
    const std::string mark = std::string(pv::ae::kLaunchedForEventVariable) + "=";
    std::string marked = mark + "1";
    // Holds pointers into environ and into `marked`, not copies, so `marked` must live until
    // posix_spawn returns. The prefix compared includes "=", so a variable whose name is merely
    // longer is kept.
    std::vector<char*> env;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, mark.c_str(), mark.size()) != 0) env.push_back(*e);
    // forEvent is separate from the parameters: a caller can set the mark and send its event
    // itself, in which case nothing is delivered below.
    if (forEvent) env.push_back(marked.data());
    env.push_back(nullptr);
    // The started program gets standard streams of its own (and a session
    // of its own): a caller whose output is a pipe is not held open until
    // the program quits, nor is the program ended with the caller's
    // terminal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number itself, so rc is converted and errno is not consulted.
    if (rc != 0) return pv::files::ErrnoToOSErr(rc);
    Reap(pid);
    // Set before the wait for the socket, so the caller has the number even when the result is
    // procNotFound; the started program is then left running.
    launchParams->launchProcessSN = pv::ae::ProcessNumberOf(pid);
    if (parameters.empty()) return noErr;
    // The first event goes to the new process once it serves its socket.
    for (int ticks : {60, 120, 240}) {
        // A tick is a sixtieth of a second, so the waits are 1000, 2000 and 4000 ms. The socket is
        // looked for only after each one: a program ready after 1.5 s gets its event at about 3 s.
        std::this_thread::sleep_for(std::chrono::milliseconds(ticks * 1000 / 60));
        const std::string socket = pv::ae::detail::SocketOfProcess(pid);
        if (socket.empty()) continue;
        std::vector<UInt8> none;
        return pv::ae::detail::SendThroughSocket(socket, parameters, kAENoReply, kAEDefaultTimeout, none);
    }
    return procNotFound;
}
