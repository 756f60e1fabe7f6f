/*
 * Starts, watches and kills other processes for the Finder-style calls at the end. Those calls
 * turn an FSSpec into a POSIX path, then go through OpenWithDesktop, RevealInFileManager,
 * ProcessesRunning or SpawnProgram. Every child is created in SpawnProgram, and one party has to
 * collect its exit: a detached thread when reap is set, otherwise the function that asked for the
 * pid. Running copies are found by reading the exe links under /proc, not by keeping a list of
 * what was launched. The one piece of shared state is the opener's watch time.
 */
#include "bridges/PrvFinder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <poll.h>
#include <algorithm>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/memory/MacMemory.h"
#include "platform/text/PascalStrings.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/TextUtils.h"

extern char** environ;

namespace {

// Splits at the last slash: "/usr/bin/env" gives "/usr/bin" and "env", "/env" gives "/" and "env",
// and a bare "env" gives "." and "env". A path that ends in a slash gives an empty name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name = path;
    } else {
        folder = path.substr(0, slash == 0 ? 1 : slash);
        name = path.substr(slash + 1);
    }
}

// stat follows symbolic links, so a link to a program counts. The regular-file test is needed
// because a folder that may be searched also passes access with X_OK.
bool IsExecutableFile(const std::string& path) {
    struct stat sb;
    return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The POSIX path of an FSSpec whose item exists.
OSErr ExistingPath(const FSSpec& spec, std::string& path) {
    const OSErr err = pv::files::SpecToPath(spec, path);
    if (err != noErr) return err;
    struct stat sb;
    // lstat looks at the item itself, so a symbolic link whose target is missing still counts as
    // existing.
    if (lstat(path.c_str(), &sb) != 0) return fnfErr;
    return noErr;
}

// Whether two file names are the same name, compared as the file browser
// compares names: without regard to case and diacritics.
bool SameName(const std::string& a, const std::string& b) {
    if (a == b) return true;
    bool losslessA = true, losslessB = true;
    const std::string ma = pv::text::Utf8ToMacRoman(a, '?', &losslessA);
    const std::string mb = pv::text::Utf8ToMacRoman(b, '?', &losslessB);
    // Characters that Mac Roman lacks have all become '?', so two different names could look equal
    // after a lossy conversion; such names match only byte for byte, above. A Str255 has one
    // length byte, hence the limit of 255.
    if (!losslessA || !losslessB || ma.size() > 255 || mb.size() > 255) return false;
    const Str255 pa(ma), pb(mb);
    return EqualString(pa, pb, false, false);
}

// A link that can't be read for another reason, such as EACCES, counts as a process that is still
// there.
bool ProcessGone(pid_t pid) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%d/exe", int(pid));
    char target[PATH_MAX];
    // A process that ended (a zombie included) has no executable any more.
    return readlink(link, target, sizeof target) < 0 && (errno == ENOENT || errno == ESRCH);
}

}  // namespace

namespace pv::bridges {

std::string FindProgram(const std::string& name) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) return IsExecutableFile(name) ? name : std::string();
    const char* pathEnv = std::getenv("PATH");
    const std::string paths = pathEnv && *pathEnv ? pathEnv : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The clamped end makes the last entry work like the others. For "/a:/b" (5 characters) the
    // entries end at 2 and 5, and start goes 0, 3, 6, which ends the loop. The first match wins,
    // so the order of PATH decides.
    while (start <= paths.size()) {
        const std::size_t end = std::min(paths.find(':', start), paths.size());
        const std::string folder = paths.substr(start, end - start);
        // An empty entry would mean the current folder: never searched.
        if (!folder.empty() && folder.front() == '/') {
            const std::string candidate = folder + "/" + name;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return {};
}

OSErr SpawnProgram(const std::string& program, const std::vector<std::string>& args, const SpawnOptions& options,
                   pid_t* pidOut) {
    if (program.empty() || program.front() != '/') return fnfErr;
    std::vector<char*> argv;
    // argv holds bare pointers into name0 and args, so both must stay alive and unchanged until
    // posix_spawn has returned.
    const std::string name0 = args.empty() ? program : args[0];
    argv.push_back(const_cast<char*>(name0.c_str()));
    for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(const_cast<char*>(args[i].c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The child carries these actions out in the order they are added. The dup2 of outputFd has to
    // come before the closefrom below, which closes it along with everything else from 3 up.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (options.outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, options.outputFd, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    } else if (options.quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // A blocked signal mask and ignored signals survive an exec. Without this reset the child
    // would inherit whatever the calling thread blocks and this process ignores.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (rc != 0) return rc == EACCES ? OSErr(permErr) : pv::files::ErrnoToOSErr(rc);

    if (pidOut) *pidOut = pid;
    if (options.reap) {
        // An ended child stays a zombie until someone waits for it. The thread is detached and
        // outlives this call, so it captures the pid by value.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return noErr;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args, int timeoutMs, bool quiet) {
    SpawnOptions options;
    options.quiet = quiet;
    // The exit status can be collected once only. With reap left on, the background thread could
    // take it first and the waitpid below would fail.
    options.reap = false;
    pid_t pid = 0;
    if (SpawnProgram(program, args, options, &pid) != noErr) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // WNOHANG makes waitpid return 0 while the child still runs, so the loop checks the
        // deadline and sleeps 5 ms between looks.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // SIGKILL can't be caught, so this blocking wait is expected to be short; it keeps the
            // killed child from staying a zombie.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunProgramOutput(const std::string& program, const std::vector<std::string>& args, int timeoutMs,
                     std::string& output, std::size_t limit) {
    output.clear();
    if (program.empty() || program.front() != '/') return -1;
    int fds[2];
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile. The
    // child's own copy on descriptor 1 is made by dup2, which does not carry the flag over.
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    SpawnOptions options;
    options.reap = false;
    options.outputFd = fds[1];
    pid_t pid = 0;
    const OSErr started = SpawnProgram(program, args, options, &pid);
    // The parent has to give up its write end, or read would never report end of file after the
    // child has finished. It is closed before the status is checked so that the failure path
    // releases it too.
    close(fds[1]);
    if (started != noErr) {
        close(fds[0]);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool zeit = false;
    char buffer[4096];
    for (;;) {
        // The time left is worked out afresh on each pass, so a program that keeps writing small
        // pieces can't extend its deadline.
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (rest.count() <= 0) {
            zeit = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int n = poll(&p, 1, int(rest.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            zeit = n == 0;
            break;
        }
        const ssize_t r = read(fds[0], buffer, sizeof buffer);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        // Output past the limit is still read and thrown away, because a child facing a full pipe
        // would block. With a limit of 5000 and two full reads of 4096, the first is kept whole
        // and the second gives 904 bytes.
        if (output.size() < limit) output.append(buffer, std::min<std::size_t>(std::size_t(r), limit - output.size()));
    }
    close(fds[0]);
    if (zeit) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (zeit) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Works on bytes, not characters: a space becomes "%20" and a UTF-8 "é" (C3 A9) becomes "%C3%A9".
// The loop variable is unsigned so that bytes from 0x80 up give a valid index into kHex. A zero
// byte is encoded even if keep holds one.
std::string PercentEncoded(const std::string& text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool frei = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || (c != 0 && keep.find(char(c)) != std::string_view::npos);
        if (frei) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string FileURIOfPath(const std::string& path) { return "file://" + PercentEncoded(path, "/"); }

namespace {

// How long the opener is watched: xdg-open and gio end at once when no
// program takes the item, and within this time when one was started; one
// still running then has a program in front of it (it waits for that one).
int g_openerWatchMs = 2000;

// Starts the opener and watches it for a while: an opener that ends with a
// failure status (no application for the item, none could be started) is
// kPrvProcessNotFoundErr; one that ends well or still runs is noErr (a
// background thread collects it then).
OSErr SpawnWatchedOpener(const std::string& program, const std::vector<std::string>& args) {
    SpawnOptions options;
    options.reap = false;
    pid_t pid = 0;
    const OSErr err = SpawnProgram(program, args, options, &pid);
    if (err != noErr) return err;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_openerWatchMs);
    int status = 0;
    for (;;) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? OSErr(noErr) : kPrvProcessNotFoundErr;
        // The child can't be waited for, so its result is unknown; the opener did start, and that
        // counts as success.
        if (r < 0 && errno != EINTR) return noErr;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The opener outlived the watch. Its exit must still be collected, but the caller shouldn't
    // wait for it.
    std::thread([pid] {
        int rest = 0;
        while (waitpid(pid, &rest, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return noErr;
}

}  // namespace

void SetOpenerWatchTimeForTesting(int ms) { g_openerWatchMs = ms > 0 ? ms : 2000; }

OSErr OpenWithDesktop(const std::string& target) {
    // The target becomes an argument of the opener, which would read a leading '-' as an option.
    if (target.empty() || target.front() == '-') return paramErr;
    const std::string xdgOpen = FindProgram("xdg-open");
    if (!xdgOpen.empty()) return SpawnWatchedOpener(xdgOpen, {"xdg-open", target});
    const std::string gio = FindProgram("gio");
    if (!gio.empty()) return SpawnWatchedOpener(gio, {"gio", "open", target});
    return kPrvProcessNotFoundErr;
}

OSErr RevealInFileManager(const std::string& path) {
    const std::string uri = FileURIOfPath(path);
    const std::string dbusSend = FindProgram("dbus-send");
    if (!dbusSend.empty()) {
        // The file manager selects the item in its folder's window. The URI
        // has no comma left (it is percent-encoded), so dbus-send's array
        // syntax sees exactly one element.
        const int status = RunProgram(dbusSend,
                                      {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                                       "--type=method_call", "/org/freedesktop/FileManager1",
                                       "org.freedesktop.FileManager1.ShowItems", "array:string:" + uri, "string:"},
                                      5000);
        if (status == 0) return noErr;
    }
    std::string folder, name;
    SplitPath(path, folder, name);
    return OpenWithDesktop(FileURIOfPath(folder));
}

std::vector<pid_t> ProcessesRunning(const std::string& path) {
    std::vector<pid_t> found;
    std::string folder, name;
    SplitPath(path, folder, name);
    char resolved[PATH_MAX];
    // The exe links in /proc hold resolved paths, so the folder must be resolved before the two
    // can be compared. The last component is left as given and compared through SameName.
    if (!realpath(folder.c_str(), resolved)) return found;
    const std::string appFolder = resolved;

    DIR* proc = opendir("/proc");
    if (!proc) return found;
    const pid_t self = getpid();
    while (const dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        // Entries such as "self" or "cpuinfo" are not whole numbers and are passed over; only the
        // numeric folders stand for processes.
        if (!end || *end != '\0' || pid <= 0 || pid == self) continue;
        const std::string link = std::string("/proc/") + e->d_name + "/exe";
        char target[PATH_MAX];
        // readlink writes no terminating zero, so the string below is built from the returned
        // length.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;  // another user's process, a kernel thread, or gone
        std::string exe(target, std::size_t(n));
        // Linux adds this suffix to the link once the program's file has been removed. Cutting it
        // off lets a copy still match after its file was deleted or replaced on disk.
        constexpr std::string_view kDeleted = " (deleted)";
        if (exe.size() > kDeleted.size() && exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
            exe.resize(exe.size() - kDeleted.size());
        std::string exeFolder, exeName;
        SplitPath(exe, exeFolder, exeName);
        if (exeFolder == appFolder && SameName(exeName, name)) found.push_back(pid_t(pid));
    }
    closedir(proc);
    return found;
}

}  // namespace pv::bridges

// The result is noErr whether or not an opener was found, so a caller has to set psn beforehand
// and look at it afterwards.
OSErr PrvFindFinderProcess(ProcessSerialNumber& psn) {
    if (!pv::bridges::FindProgram("xdg-open").empty() || !pv::bridges::FindProgram("gio").empty())
        psn = kPrvDesktopProcess;
    return noErr;
}

OSErr PrvSendOpenDocument(const ProcessSerialNumber& psn, const FSSpec& spec) {
    std::string path;
    // The file is checked before the process, so a missing file gives fnfErr even when psn names
    // some other process.
    const OSErr err = ExistingPath(spec, path);
    if (err != noErr) return err;
    if (!(psn == kPrvDesktopProcess)) return kPrvProcessNotFoundErr;
    return pv::bridges::OpenWithDesktop(pv::bridges::FileURIOfPath(path));
}

OSErr PrvRevealSpecInFinder(const FSSpec& spec) {
    std::string path;
    const OSErr err = ExistingPath(spec, path);
    if (err != noErr) return err;
    return pv::bridges::RevealInFileManager(path);
}

OSErr PrvRevealInFinder(AliasHandle alias) {
    FSSpec spec;
    const OSErr err = pv::aliases::ResolveAliasHandle(alias, spec);
    if (err != noErr) return err;
    return PrvRevealSpecInFinder(spec);
}

OSErr PrvAppendAliasToList(AEDescList* list, AliasHandle alias) {
    if (!list || !alias || !*alias) return paramErr;
    const SInt8 zustand = HGetState(alias);
    // *alias is a pointer into a relocatable block, and AEPutPtr may allocate memory while it
    // reads from there. Restoring the saved state, rather than unlocking, keeps a lock the caller
    // already held.
    HLock(alias);
    const OSErr status = AEPutPtr(list, 0, typeAlias, *alias, GetHandleSize(alias));
    HSetState(alias, zustand);
    return status;
}

OSErr PrvFinderUpdateAlias(AliasHandle alias) { return alias ? noErr : OSErr(paramErr); }

void PrvNotifyFinder(const FSSpec& /*spec*/) {}

OSErr PrvKillApplicationProcess(const FSSpec& app) {
    std::string path;
    // The path is not tested for existence here, unlike in the calls that open or reveal an item.
    const OSErr err = pv::files::SpecToPath(app, path);
    if (err != noErr) return err;
    const std::vector<pid_t> running = pv::bridges::ProcessesRunning(path);
    if (running.empty()) return noErr;
    const pid_t pid = running.front();
    // ESRCH means the process ended between the search and the signal, which is the result wanted.
    if (kill(pid, SIGKILL) != 0) return errno == ESRCH ? OSErr(noErr) : pv::files::ErrnoToOSErr(errno);
    // 120 ticks at most; usually the process is gone at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    // Running out of time is not reported: the result is noErr then as well.
    while (!ProcessGone(pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return noErr;
}

OSErr PrvLaunchAppWithFiles(const FSSpec& app, const FSSpec* files, SInt32 count) {
    if (count < 0 || (count > 0 && !files)) return paramErr;
    std::string appPath;
    OSErr err = ExistingPath(app, appPath);
    if (err != noErr) return err;
    if (!IsExecutableFile(appPath)) return permErr;

    // Every file must exist before anything is quit or started.
    std::vector<std::string> args{appPath};
    for (SInt32 i = 0; i < count; ++i) {
        std::string path;
        err = ExistingPath(files[i], path);
        if (err != noErr) return err;
        args.push_back(path);
    }
    PrvKillApplicationProcess(app);
    // Default options leave reap on, so a background thread collects the application whenever it
    // ends.
    return pv::bridges::SpawnProgram(appPath, args, pv::bridges::SpawnOptions{});
}

OSErr PrvGetEarthViewInfo(double&, double&, double&, double&, double&, SInt32) { return kPrvProcessNotFoundErr; }
