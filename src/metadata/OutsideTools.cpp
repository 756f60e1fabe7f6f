/*
 * Runs outside command-line programs (exiftool, dcraw, bfconvert, inkfold, ddjvu, dcmj2pnm) to
 * edit metadata and convert pictures. The exported operations turn file specs into absolute paths,
 * build an argument list and pass it to RunTool, which forks, sets memory limits, collects the
 * output and reaps the child; ToolStatus then maps the outcome to an OSErr. Program locations live
 * in one mutex-guarded record that LocateOnce fills a single time and the setters may override.
 * When a tool runs out of memory, ToolStatus also leaves a sentence in a thread-local string,
 * which TakeToolMemoryWords must fetch on the same thread.
 */
#include "metadata/OutsideTools.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

#include "bridges/PrvFiles.h"
#include "bridges/PrvPackage.h"
#include "foundation/Aliases.h"
#include "foundation/FSRefLibrary.h"
#include "platform/files/Folders.h"
#include "platform/memory/MacMemory.h"

// RunTool hands this to execve, so tools inherit the program's environment.
extern char** environ;

// gcc says __SANITIZE_ADDRESS__, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PV_TOOLS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PV_TOOLS_SANITIZED 1
#endif
#endif

namespace {

constexpr const char* kInstalledExiftool = "/usr/bin/exiftool";

// An empty field means that no path has been found or set; Load then falls back to an installed
// program, if its caller names one.
struct ToolPaths {
    std::mutex lock;
    std::string exiftool, bfconvert, inkfold, ghostscript, ddjvu;
};

ToolPaths& Paths() {
    static ToolPaths paths;
    return paths;
}

// stat follows symbolic links, so a link to a program passes. The test for a regular file keeps
// out folders, which commonly carry the execute bit too.
bool Executable(const std::string& path) {
    struct stat st {};
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// A path that is not an executable file leaves the field as it was, so of several Store calls the
// last one that names a real program wins.
void Store(std::string ToolPaths::*field, const std::string& path) {
    ToolPaths& p = Paths();
    std::lock_guard<std::mutex> hold(p.lock);
    if (Executable(path)) p.*field = path;
}

// As Store, and an empty path goes back to the installed program.
void StoreOrReset(std::string ToolPaths::*field, const std::string& path) {
    ToolPaths& p = Paths();
    std::lock_guard<std::mutex> hold(p.lock);
    // After a reset, bfconvert and inkfold read as empty, since their getters name no installed
    // program.
    if (path.empty()) (p.*field).clear();
    else if (Executable(path)) p.*field = path;
}

// The tools beside the program and in its helper folder, found once, on the
// first question for a tool's place, in whatever mode the program runs.
void LocateOnce();

std::string Load(std::string ToolPaths::*field, const char* installed) {
    // Has to come before the lock: LocateOnce calls Store, which takes the same non-recursive
    // mutex, and would deadlock under it.
    LocateOnce();
    ToolPaths& p = Paths();
    std::lock_guard<std::mutex> hold(p.lock);
    // A stored path was checked when it was set and is returned as it is; the installed one is
    // checked at each question.
    if (!(p.*field).empty()) return p.*field;
    return installed && Executable(installed) ? installed : std::string();
}

// The file's POSIX path; a relative one never reaches a tool (an absolute
// path cannot be mistaken for an option, whatever its name starts with).
bool PathOf(const FSSpec& spec, std::string& path) {
    if (pv::files::SpecToPath(spec, path) != noErr || path.empty() || path[0] != '/') return false;
    return true;
}

void Log(bool log, const std::string& text) {
    if (log) std::fprintf(stderr, "%s\n", text.c_str());
}

// A new empty file in the private temporary folder for a tool's output.
bool TemporaryOutput(const char* suffix, std::string& path) {
    std::string folder;
    if (pv::files::FindFolderPath(kTemporaryFolderType, true, folder) != noErr || folder.empty()) return false;
    // The suffix is the program's own (".tif"); it never holds a path part.
    if (std::strchr(suffix, '/')) return false;
    std::string pattern = folder + "/pv-tool-XXXXXX" + suffix;
    // mkstemps writes the chosen name over the X characters, so it needs a writable,
    // zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // The second argument tells mkstemps how many bytes after the X characters to leave alone: 4
    // for ".tif".
    const int fd = mkstemps(name.data(), int(std::strlen(suffix)));
    if (fd < 0) return false;
    // Only the name is needed from here on. The empty file stays on disk, and whoever receives the
    // path has to delete it.
    close(fd);
    path = name.data();
    return true;
}

// Runs dcraw with its output to standard output, kept in a temporary file
// that becomes `result`; the file is removed when the run fails.
OSErr RunDcraw(const FSSpec& dcraw, const FSSpec& raw, std::vector<std::string> options, const char* suffix,
               FSSpec& result) {
    std::string program, rawPath, out;
    if (!PathOf(dcraw, program) || !Executable(program) || !PathOf(raw, rawPath)) return fnfErr;
    if (!TemporaryOutput(suffix, out)) return ioErr;
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("-c");
    args.push_back(rawPath);
    // Within a limit that the raw file's size sets: a header claiming a
    // huge sensor cannot take the machine's memory.
    struct stat st {};
    ToolRunOptions limit;
    // With -c dcraw writes the picture to standard output. RunTool sends that to this file, while
    // messages on standard error still arrive in the result's output.
    limit.standardOutput = out;
    // When stat fails the size counts as 0, which gives the smallest limit, 1 GiB.
    limit.addressSpace = DecoderAddressSpace(stat(rawPath.c_str(), &st) == 0 ? UInt64(st.st_size) : 0);
    const ToolResult r = RunTool(args, limit);
    OSErr err = ToolStatus(r);
    // The file already exists from TemporaryOutput, so its existence proves nothing. Only a size
    // above 0 shows that the tool wrote something.
    if (err == noErr && (stat(out.c_str(), &st) != 0 || st.st_size == 0)) err = ioErr;
    if (err == noErr) err = pv::files::PathToSpec(out, result);
    if (err != noErr) unlink(out.c_str());
    return err;
}

// Runs an exiftool edit on the file, keeping its dates as asked.
OSErr ExiftoolEdit(const FSSpec& datei, const std::vector<std::string>& options, bool log, bool keepDate,
                   bool inPlace = true) {
    const std::string tool = ExiftoolPath();
    std::string path;
    if (tool.empty() || !PathOf(datei, path)) return fnfErr;
    UInt32 created = 0, modified = 0;
    // Read before the run, because the edit itself changes the file's dates.
    const bool dated = Getfilecreationmodificationdate(datei, created, modified) == noErr;
    std::vector<std::string> args = {tool};
    args.insert(args.end(), options.begin(), options.end());
    // A caller that passes its own overwrite option sets inPlace to false, so that the two never
    // meet in one command.
    if (inPlace) args.push_back("-overwrite_original_in_place");
    // The name after the end of the options: a name beginning with "-" is
    // never taken for an option.
    args.push_back("--");
    args.push_back(path);
    const ToolResult r = RunTool(args);
    Log(log, r.output);
    // Dates that could not be read are not written back.
    if (dated && created != 0) {
        // Without keepDate only the creation date is put back, and the modification date stays as
        // the edit left it. This happens after a failed run as well.
        if (keepDate && modified != 0)
            Setfilecreationmodificationdate(datei, created, modified);
        else
            Setfilecreationdate(datei, created);
    }
    return ToolStatus(r);
}

std::string Number(const char* format, double value) {
    char text[64];
    // snprintf cuts a text longer than 63 characters instead of running past the buffer.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

namespace {

void LocateOnce() {
    static std::once_flag once;
    // Threads that arrive during the search wait here until it is done, so none of them reads
    // half-filled paths.
    std::call_once(once, [] {
        // The SVG converter built beside the program; a helper folder's own
        // copies, when there are any, are taken instead.
        std::string programFolder;
        if (pv::bridges::ApplicationFolderPath(programFolder) == noErr)
            Store(&ToolPaths::inkfold, programFolder + "/inkfold");
        FSSpec folder;
        // Without a helper folder the converter found beside the program stays in place. The
        // search counts as done and is not repeated.
        if (PrvGetHelperFolderSpec(folder) != noErr) return;
        char path[4096];
        if (PrvSpecToPosixPath(folder.vRefNum, folder.parID, folder.name, path, sizeof path) != noErr) return;
        std::string base(path);
        if (base.empty()) return;
        if (base.back() == '/') base.pop_back();
        Store(&ToolPaths::exiftool, base + "/exiftool");
        Store(&ToolPaths::bfconvert, base + "/bfconvert");
        // Runs after the Store above for the same field, so a copy in the helper folder replaces
        // the one beside the program, but only if it is executable.
        Store(&ToolPaths::inkfold, base + "/Inkfold");
    });
}

}  // namespace

void LocateOutsideTools() { LocateOnce(); }
void SetExiftoolPath(const std::string& path) {
    // The search must be over before a path is set; otherwise the first later question would start
    // it and overwrite the caller's choice.
    LocateOnce();
    StoreOrReset(&ToolPaths::exiftool, path);
}
void SetBfconvertPath(const std::string& path) {
    LocateOnce();
    StoreOrReset(&ToolPaths::bfconvert, path);
}
void SetInkfoldPath(const std::string& path) {
    LocateOnce();
    StoreOrReset(&ToolPaths::inkfold, path);
}
std::string ExiftoolPath() { return Load(&ToolPaths::exiftool, kInstalledExiftool); }
std::string BfconvertPath() { return Load(&ToolPaths::bfconvert, nullptr); }
std::string InkfoldPath() { return Load(&ToolPaths::inkfold, nullptr); }
// Needs no LocateOnce first, since the search never fills the ghostscript or ddjvu field.
void SetGhostscriptPath(const std::string& path) { StoreOrReset(&ToolPaths::ghostscript, path); }
std::string GhostscriptPath() { return Load(&ToolPaths::ghostscript, "/usr/bin/gs"); }
void SetDdjvuPath(const std::string& path) { StoreOrReset(&ToolPaths::ddjvu, path); }
std::string DdjvuPath() { return Load(&ToolPaths::ddjvu, kDdjvuPath); }

// On success the caller owns the file and must delete it. If no spec can be made for it, the file
// is removed and the path cleared, so nothing is left to tidy up.
OSErr MakeTemporaryOutput(const char* suffix, std::string& path, FSSpec& spec) {
    if (!TemporaryOutput(suffix, path)) return ioErr;
    const OSErr err = pv::files::PathToSpec(path, spec);
    if (err != noErr) {
        unlink(path.c_str());
        path.clear();
    }
    return err;
}

// mkdtemp creates the folder under an unused name, open to the current user only. The caller
// removes it with RemoveWorkFolder.
OSErr MakeWorkFolder(std::string& path) {
    std::string folder;
    if (pv::files::FindFolderPath(kTemporaryFolderType, true, folder) != noErr || folder.empty()) return ioErr;
    std::string pattern = folder + "/pv-work-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (!mkdtemp(name.data())) return ioErr;
    path = name.data();
    return noErr;
}

void RemoveWorkFolder(const std::string& path) {
    if (path.empty()) return;
    std::error_code ec;
    // The overload with an error code does not throw for file system errors; a folder that cannot
    // be removed is silently left behind.
    std::filesystem::remove_all(path, ec);
}

// Short form for callers that need only the cap and the output file; the other options keep their
// defaults.
ToolResult RunTool(const std::vector<std::string>& arguments, std::size_t cap, const std::string& standardOutput) {
    ToolRunOptions options;
    options.cap = cap;
    options.standardOutput = standardOutput;
    return RunTool(arguments, options);
}

UInt64 DecoderAddressSpace(UInt64 inputBytes) {
    constexpr UInt64 kFloor = UInt64(1) << 30;
    // 1 GiB plus 64 bytes for each input byte: a 50 MiB file gets 1024 + 3200 = 4224 MiB. The
    // input is capped at 16 GiB before the multiplication, so the result stays at or below 1025
    // GiB and cannot overflow.
    return kFloor + std::min<UInt64>(inputBytes, UInt64(1) << 34) * 64;
}

UInt64 ToolDataLimit() {
    constexpr UInt64 kFloor = UInt64(2) << 30;
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it cannot tell; physical memory then counts as 0 and the floor
    // applies.
    const UInt64 physical = pages > 0 && page > 0 ? UInt64(pages) * UInt64(page) : 0;
    // A quarter of the machine's memory, but at least 2 GiB: 32 GiB gives 8 GiB, while 4 GiB gives
    // 2 GiB rather than 1.
    return std::max(kFloor, physical / 4);
}

namespace {

// A build with the address sanitizer builds its companion programs so too;
// their shadow memory counts as data and address space, so no limit that
// bounds a decoder leaves room for them. They run without one there (only
// this build's own programs: every outside program keeps its limits).
bool Unlimitable(const std::string& program) {
#if defined(PV_TOOLS_SANITIZED)
    std::error_code fehler;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", fehler);
    // Only programs in the very folder of the running executable count as its companions. If that
    // folder cannot be read, the limits stay on.
    return !fehler && std::filesystem::path(program).parent_path() == self.parent_path();
#else
    (void)program;
    return false;
#endif
}

// The limit to set, no higher than what this process may have.
rlimit LimitWithin(int resource, UInt64 wanted) {
    rlimit now {};
    // If the present limits cannot be read, they are taken as unlimited and the wanted value is
    // used unchanged.
    if (getrlimit(resource, &now) != 0) now.rlim_cur = now.rlim_max = RLIM_INFINITY;
    rlim_t soft = rlim_t(wanted);
    // A wanted 8 GiB under a present soft limit of 4 GiB becomes 4 GiB. Staying at or below the
    // present soft limit also keeps the value under the hard one, which setrlimit would otherwise
    // refuse.
    if (now.rlim_cur != RLIM_INFINITY && now.rlim_cur < soft) soft = now.rlim_cur;
    return rlimit{soft, now.rlim_max};
}

}  // namespace

ToolResult RunTool(const std::vector<std::string>& arguments, const ToolRunOptions& options) {
    const std::size_t cap = options.cap;
    const std::string& standardOutput = options.standardOutput;
    ToolResult result;
    // execve does not search PATH, so the program needs its full path. As with the other early
    // returns, started stays false, which ToolStatus reports as fnfErr.
    if (arguments.empty() || arguments[0].empty() || arguments[0][0] != '/') return result;
    // Everything the child needs is made before the fork: between the fork
    // and the exec it calls only what is safe in a copy of a process that
    // runs several threads.
    const bool begrenzt = !Unlimitable(arguments[0]);
    // RLIMIT_DATA always gets a value: none for companions of a sanitized build, else the caller's
    // own limit, else the share of the machine's memory.
    const rlimit data = LimitWithin(RLIMIT_DATA, !begrenzt               ? UInt64(RLIM_INFINITY)
                                                 : options.dataLimit > 0 ? options.dataLimit
                                                                         : ToolDataLimit());
    // The address space is bounded only when the caller asks for it; otherwise the process's
    // present limit carries over.
    const rlimit space = LimitWithin(RLIMIT_AS, options.addressSpace > 0 && begrenzt ? options.addressSpace : RLIM_INFINITY);
    result.program = arguments[0];
    result.memoryLimit = UInt64(data.rlim_cur);
    // Keeps the tighter of the two limits, since that is the one the tool meets first and the one
    // ToolMemoryWords names.
    if (space.rlim_cur != RLIM_INFINITY) result.memoryLimit = std::min<UInt64>(result.memoryLimit, space.rlim_cur);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers lead into the caller's strings, which outlive the fork. execve does not write
    // to them; the cast only suits its signature.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* folder = options.workingFolder.empty() ? nullptr : options.workingFolder.c_str();
    int pipeFds[2];
    // Close-on-exec keeps these ends out of programs that other threads start meanwhile; a stray
    // copy of the write end would hold back the end of the output. The copies dup2 makes in the
    // child do not carry the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return result;
    // The child writes errno here when it cannot start the program; the
    // pipe closes on a successful exec.
    int startFds[2];
    if (pipe2(startFds, O_CLOEXEC) != 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return result;
    }
    // Becomes the tool's standard input, so a tool that asks a question gets end of file instead
    // of waiting for an answer.
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int outFd = -1;
    // Opened before the fork, so a relative path counts from this process's folder and not from
    // the tool's working folder. Earlier contents are cut off.
    if (!standardOutput.empty()) outFd = open(standardOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const auto closeAll = [&] {
        for (int fd : {pipeFds[0], pipeFds[1], startFds[0], startFds[1], nullFd, outFd})
            if (fd >= 0) close(fd);
    };
    if (nullFd < 0 || (!standardOutput.empty() && outFd < 0)) {
        closeAll();
        return result;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        closeAll();
        return result;
    }
    if (pid == 0) {
        // A process group of its own, so that a limit stops whatever it started.
        setpgid(0, 0);
        // Each later step runs only while this is 0, so the parent learns the first error and no
        // tool starts half set up.
        int failure = 0;
        // Standard error goes to the pipe even when standard output goes to a file, so messages
        // can still be searched for memory failures.
        if (dup2(nullFd, 0) < 0 || dup2(outFd >= 0 ? outFd : pipeFds[1], 1) < 0 || dup2(pipeFds[1], 2) < 0)
            failure = errno;
        if (failure == 0 && folder && chdir(folder) != 0) failure = errno;
        // Set in the child, so this process keeps its own limits. If a limit cannot be set, the
        // tool is not started at all.
        if (failure == 0 && (setrlimit(RLIMIT_DATA, &data) != 0 || setrlimit(RLIMIT_AS, &space) != 0))
            failure = errno;
        if (failure == 0) {
            // Returns only on failure; on success the new program replaces this code and the start
            // pipe closes.
            execve(argv[0], argv.data(), environ);
            failure = errno;
        }
        [[maybe_unused]] const ssize_t told = write(startFds[1], &failure, sizeof failure);
        // _exit skips the exit handlers and does not flush stdio buffers, which are copies of the
        // parent's and would otherwise be written twice.
        _exit(127);
    }
    // The parent has to give up its own write ends, or the reads below would never see the end of
    // either pipe.
    close(pipeFds[1]);
    close(startFds[1]);
    close(nullFd);
    if (outFd >= 0) close(outFd);
    int failure = 0;
    ssize_t told = 0;
    // Blocks until the child has started the program (0 bytes, the pipe closed) or has sent its
    // errno. A signal only repeats the read.
    while ((told = read(startFds[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    close(startFds[0]);
    if (told > 0) {
        close(pipeFds[0]);
        int status = 0;
        // The child has already ended or is about to; waiting for it keeps it from staying behind
        // as a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return result;
    }
    result.started = true;
    timespec start {};
    // The time limit counts from the start of the program, on a clock that does not jump when the
    // system time is set.
    clock_gettime(CLOCK_MONOTONIC, &start);
    // Read to the end, so the tool never blocks on a full pipe; keep up to the cap.
    char buffer[16384];
    for (;;) {
        if (options.timeLimit > 0) {
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            const double spent = double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
            const double left = options.timeLimit - spent;
            pollfd p{pipeFds[0], POLLIN, 0};
            // Adding 1 rounds up: 0.4 ms left would become 0 and make the loop spin without
            // waiting. The bound of 1e9 keeps the value within an int. With no time left, poll is
            // skipped and 0 stands for a timeout.
            const int ready = left > 0 ? poll(&p, 1, int(std::min(left * 1000.0, 1e9)) + 1) : 0;
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) {
                // A negative id reaches the whole process group. The plain id is signalled too,
                // since the child does not check whether setpgid worked.
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                result.timedOut = true;
                break;
            }
        }
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // The end comes only when the last holder of the write end is gone, which may be a program
        // the tool started rather than the tool itself.
        if (n <= 0) break;
        // With a cap of 10, 8 bytes kept and 5 read, room is 2: two bytes are added and truncated
        // is set. Later bytes are read and dropped.
        const std::size_t room = cap > result.output.size() ? cap - result.output.size() : 0;
        result.output.append(buffer, std::min<std::size_t>(room, std::size_t(n)));
        if (std::size_t(n) > room) result.truncated = true;
    }
    close(pipeFds[0]);
    int status = 0;
    // A tool that closed its output but goes on running is held to the
    // limit as well.
    while (options.timeLimit > 0 && !result.timedOut) {
        // WNOHANG returns 0 while the tool still runs, so the time can be checked between
        // questions.
        const pid_t fertig = waitpid(pid, &status, WNOHANG);
        if (fertig == pid) {
            result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            return result;
        }
        // Any other failure leaves the loop for the plain wait below.
        if (fertig < 0 && errno != EINTR) break;
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9 >= options.timeLimit) {
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
            result.timedOut = true;
            break;
        }
        // A pause of 5 ms between the checks, so that waiting does not occupy a processor.
        usleep(5000);
    }
    // Reached without a time limit, after a timeout or after a failed check. After a timeout this
    // collects the process just killed.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Stays -1 after a signal or a timeout, so neither can pass for success, whatever status the
    // tool ended with.
    result.exitStatus = WIFEXITED(status) && !result.timedOut ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

namespace {
// One string for each thread, so conversions that run side by side do not mix up their messages.
// It keeps its text until it is taken or the next memory failure replaces it.
thread_local std::string t_toolMemoryWords;
}  // namespace

OSErr ToolStatus(const ToolResult& r) {
    if (!r.started) return fnfErr;
    // Asked before the exit status, because a tool may report the shortage and still exit with 0.
    if (ToolRanOutOfMemory(r)) {
        t_toolMemoryWords = ToolMemoryWords(r, r.program);
        return memFullErr;
    }
    // A timeout ends up here as well, as ioErr, through its exit status of -1.
    return r.exitStatus == 0 ? noErr : ioErr;
}

// Reading empties the string, so a message is shown once; a second call gives an empty text.
std::string TakeToolMemoryWords() { return std::exchange(t_toolMemoryWords, std::string()); }

bool ToolRanOutOfMemory(const ToolResult& r) {
    // A tool may say so and still exit with 0 (libtiff's writer leaves a
    // file cut short when its buffer cannot be had).
    if (!r.started || r.timedOut) return false;
    std::string text = r.output;
    // The phrases below must therefore be written in lower case. The cast matters because tolower
    // is undefined for negative char values, which bytes above 127 can be.
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* words : {"out of memory", "cannot allocate", "can't allocate", "could not allocate",
                              "memory allocation failed", "bad_alloc", "memory exhausted", "memoryerror",
                              "not enough memory", "insufficient memory", "memoryallocationfailed",
                              "no space for output buffer"})
        if (text.find(words) != std::string::npos) return true;
    return false;
}

std::string ToolMemoryWords(const ToolResult& r, const std::string& program) {
    const UInt64 gb = UInt64(1) << 30, mb = UInt64(1) << 20;
    const UInt64 limit = r.memoryLimit;
    std::string amount;
    if (limit >= gb) {
        // Rounds to tenths: 4224 MiB is 4.125, so tenths is 41 and the text "4.1 GB". An even 8
        // GiB gives 80 and drops the decimal: "8 GB".
        const UInt64 tenths = (limit * 10 + gb / 2) / gb;
        amount = std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " GB";
    } else {
        amount = std::to_string((limit + mb / 2) / mb) + " MB";
    }
    const std::size_t slash = program.rfind('/');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    return "the converter (" + name + ") ran out of the " + amount + " of memory it may use";
}

OSErr DcrawExtractThumbnail(const FSSpec& dcraw, const FSSpec& raw, FSSpec& thumbnail) {
    // -e takes out the thumbnail stored in the raw file; its format varies, and the suffix names
    // none.
    return RunDcraw(dcraw, raw, {"-e"}, ".thumb", thumbnail);
}

OSErr DcrawConvertToTIFF(const FSSpec& dcraw, const FSSpec& raw, FSSpec& tiff) {
    // -4 asks for linear 16-bit samples and -T for TIFF instead of dcraw's own default format.
    return RunDcraw(dcraw, raw, {"-4", "-T"}, ".tiff", tiff);
}

OSErr DcrawDecodeRaw(const FSSpec& dcraw, const FSSpec& raw, FSSpec& tiff, Fixed brightness, bool cameraWhite,
                     bool autoWhite, SInt32 quality, bool halfSize, bool fourColours, bool customBlack,
                     SInt32 blackLevel) {
    // Brightness is a 16.16 fixed-point number: 65536 becomes "1.0" and 98304 becomes "1.5".
    std::vector<std::string> options = {"-b", Number("%.1f", double(brightness) / 65536.0)};
    if (cameraWhite) options.push_back("-w");
    if (autoWhite) options.push_back("-a");
    options.push_back("-q");
    options.push_back(std::to_string(quality));
    if (halfSize) options.push_back("-h");
    if (fourColours) options.push_back("-f");
    // A flag of its own decides here, since 0 is a possible black level and could not also mean
    // "not set".
    if (customBlack) {
        options.push_back("-k");
        options.push_back(std::to_string(blackLevel));
    }
    options.push_back("-T");
    return RunDcraw(dcraw, raw, options, ".tiff", tiff);
}

OSErr BfconvertRun(const FSSpec& input, const FSSpec& output, bool log) {
    const std::string tool = BfconvertPath();
    std::string in, out;
    if (tool.empty() || !PathOf(input, in) || !PathOf(output, out)) return fnfErr;
    // The caller chose the output file and stays in charge of it; a failed run does not remove it
    // here.
    const ToolResult r = RunTool({tool, in, out});
    Log(log, r.output);
    return ToolStatus(r);
}

bool Dcmtkvorhanden() { return Executable(kDcmj2pnmPath); }

OSErr DcmtkConvertToTIFF(const FSSpec& dicom, FSSpec& tiff, bool log, const std::vector<std::string>& options) {
    std::string in, out;
    if (!Executable(kDcmj2pnmPath) || !PathOf(dicom, in)) return fnfErr;
    if (!TemporaryOutput(".tif", out)) return ioErr;
    std::vector<std::string> args = {kDcmj2pnmPath, "--write-tiff"};
    args.insert(args.end(), options.begin(), options.end());
    // Input and output come last, after the caller's options.
    args.push_back(in);
    args.push_back(out);
    // The converter decodes the whole picture in memory: within a limit
    // that the file's size sets.
    struct stat st {};
    ToolRunOptions limit;
    limit.addressSpace = DecoderAddressSpace(stat(in.c_str(), &st) == 0 ? UInt64(st.st_size) : 0);
    const ToolResult r = RunTool(args, limit);
    Log(log, r.output);
    OSErr err = ToolStatus(r);
    // As in RunDcraw, the temporary file existed before the run, so an empty one counts as
    // failure.
    if (err == noErr && (stat(out.c_str(), &st) != 0 || st.st_size == 0)) err = ioErr;
    if (err == noErr) err = pv::files::PathToSpec(out, tiff);
    if (err != noErr) unlink(out.c_str());
    return err;
}

OSErr InkfoldRun(const FSSpec& svg, const FSSpec& pdf, bool log) {
    const std::string tool = InkfoldPath();
    std::string in, out;
    if (tool.empty() || !PathOf(svg, in) || !PathOf(pdf, out)) return fnfErr;
    struct stat st {};
    // Removes an old PDF first, so that it cannot be taken for the result if the run fails. lstat
    // does not follow links, so a symbolic link at that place is left alone.
    if (lstat(out.c_str(), &st) == 0 && S_ISREG(st.st_mode)) PrvDeleteFile(pdf);
    const ToolResult r = RunTool({tool, in, out});
    Log(log, r.output);
    return ToolStatus(r);
}

OSErr DjvuConvertToTIFF(const FSSpec& djvu, const FSSpec& tiff, SInt32 page, bool preview, std::string& output,
                        bool log) {
    // Cleared before the checks, so that an early return does not leave the text of an earlier
    // call.
    output.clear();
    std::string in, out;
    const std::string tool = DdjvuPath();
    if (tool.empty() || !PathOf(djvu, in) || !PathOf(tiff, out)) return fnfErr;
    std::vector<std::string> args = {tool, "-format=tiff"};
    // A preview is always the first page; the page argument is ignored then.
    if (preview) {
        args.push_back("-page=1");
        args.push_back("-4");
    } else if (page == -1) {
        // Without a -page option ddjvu converts all pages, which is what page -1 asks for.
        args.push_back("-16");
    } else {
        // Pages count from 0 here and from 1 in ddjvu, so page 0 becomes "-page=1". Widening first
        // keeps the addition from overflowing at the largest SInt32.
        args.push_back("-page=" + std::to_string(SInt64(page) + 1));
    }
    args.push_back(in);
    args.push_back(out);
    // Written before the run, so the call is visible even while the tool is still working.
    if (log) {
        std::string line = "[PV] DJVU call:";
        for (const std::string& a : args) line += " " + a;
        Log(true, line);
    }
    const ToolResult r = RunTool(args);
    output = r.output;
    if (log) Log(true, "[PV] DJVU result: " + r.output);
    return ToolStatus(r);
}

OSErr ExiftoolListTags(const FSSpec& datei, Handle& listing, const Str255& language) {
    listing = nullptr;
    const std::string tool = ExiftoolPath();
    std::string path;
    if (tool.empty() || !PathOf(datei, path)) return fnfErr;
    // -a keeps tags that occur more than once, and -g1 sorts the listing under specific groups
    // such as IFD0 and IFD1.
    std::vector<std::string> args = {tool, "-a", "-g1"};
    // Only the first two characters count, in capitals: "DE" gives "-lang de" and "JP" gives
    // "-lang ja". A code outside the table adds no option, which leaves exiftool's default
    // language.
    const std::string code = language.str().substr(0, 2);
    static const char* const kCodes[][2] = {{"FR", "fr"}, {"DE", "de"}, {"IT", "it"}, {"ES", "es"}, {"JP", "ja"}};
    for (const auto& c : kCodes)
        if (code == c[0]) {
            args.push_back("-lang");
            args.push_back(c[1]);
            break;
        }
    args.push_back("--");
    args.push_back(path);
    ToolResult r = RunTool(args);
    if (!r.started) return fnfErr;
    // Turns line feeds into carriage returns, the classic Mac line end. The length stays the same.
    for (char& c : r.output)
        if (c == '\n') c = '\r';
    Handle h = NewHandle(Size(r.output.size()));
    if (!h) return memFullErr;
    if (!r.output.empty()) std::memcpy(*h, r.output.data(), r.output.size());
    HLock(h);
    // Handed over, locked, even when the status below is an error, so the tool's messages can be
    // read. The caller has to dispose of it in both cases.
    listing = h;
    return ToolStatus(r);
}

OSErr ExiftoolResetOrientation(const FSSpec& datei, const FSSpec* thumbnail, bool log, bool keepDate) {
    // IFD1 describes the embedded thumbnail, so both the picture and its thumbnail are marked as
    // upright.
    std::vector<std::string> options = {"-exif:orientation=Horizontal", "-IFD1:orientation=Horizontal"};
    if (thumbnail) {
        std::string thumb;
        if (!PathOf(*thumbnail, thumb)) return fnfErr;
        // "<=" makes exiftool take the value from the contents of the named file.
        options.push_back("-ThumbnailImage<=" + thumb);
    }
    return ExiftoolEdit(datei, options, log, keepDate);
}

OSErr ExiftoolSetGPS(const FSSpec& datei, double latitude, const std::string& latitudeRef, double longitude,
                     const std::string& longitudeRef, double altitude, bool withAltitude, bool withExtra,
                     const std::string& satellites, double direction, const std::string& directionRef, double distance,
                     const std::string& distanceRef, bool log, bool keepDate) {
    // The numbers carry 15 decimals; the hemisphere travels separately in the Ref tags.
    std::vector<std::string> options = {
        "-exif:GPSLatitude=" + Number("%.15f", latitude), "-exif:GPSLatitudeRef=" + latitudeRef,
        "-exif:GPSLongitude=" + Number("%.15f", longitude), "-exif:GPSLongitudeRef=" + longitudeRef};
    if (withAltitude) {
        // The EXIF altitude has no sign, so -12.5 is written as 12.5 with "Below Sea Level".
        // Exactly 0 counts as above.
        options.push_back("-exif:GPSAltitude=" + Number("%f", std::fabs(altitude)));
        options.push_back(std::string("-exif:GPSAltitudeRef=") +
                          (altitude >= 0 ? "Above Sea Level" : "Below Sea Level"));
    }
    // The five tags are written together; an empty string among them makes an empty assignment,
    // which deletes that tag.
    if (withExtra) {
        options.push_back("-exif:GPSSatellites=" + satellites);
        options.push_back("-exif:GPSImgDirection=" + Number("%f", direction));
        options.push_back("-exif:GPSImgDirectionRef=" + directionRef);
        options.push_back("-exif:GPSDestDistance=" + Number("%f", distance));
        options.push_back("-exif:GPSDestDistanceRef=" + distanceRef);
    }
    return ExiftoolEdit(datei, options, log, keepDate);
}

OSErr ExiftoolDeleteGPS(const FSSpec& datei, bool log, bool keepDate) {
    // An empty -geotag= makes exiftool delete the GPS tags that geotagging writes.
    return ExiftoolEdit(datei, {"-geotag="}, log, keepDate);
}

OSErr ExiftoolRemoveMetadata(const FSSpec& datei, bool exif, bool iptc, bool icc, bool comment, bool xmp, bool log,
                             bool keepDate) {
    // To exiftool, a name followed by "=" and no value means deletion; ":all" extends that to the
    // whole group.
    std::vector<std::string> options;
    if (exif) options.push_back("-EXIF:all=");
    if (iptc) options.push_back("-IPTC:all=");
    if (icc) options.push_back("-ICC_Profile=");
    if (comment) options.push_back("-comment=");
    if (xmp) options.push_back("-XMP:all=");
    return ExiftoolEdit(datei, options, log, keepDate);
}

OSErr ExiftoolSetCameraInfo(const FSSpec& datei, const std::string& make, const std::string& model,
                            const std::string& software, const std::string& date, bool log, bool keepDate) {
    std::vector<std::string> options;
    // Empty values have to be skipped, because "-EXIF:Make=" would delete the tag instead of
    // leaving it alone.
    if (!make.empty()) options.push_back("-EXIF:Make=" + make);
    if (!model.empty()) options.push_back("-EXIF:Model=" + model);
    if (!software.empty()) options.push_back("-EXIF:Software=" + software);
    if (!date.empty()) {
        options.push_back("-EXIF:DateTimeOriginal=" + date);
        options.push_back("-EXIF:CreateDate=" + date);
        options.push_back("-EXIF:ModifyDate=" + date);
    }
    return ExiftoolEdit(datei, options, log, keepDate);
}

OSErr ExiftoolSetOrientation(const FSSpec& datei, SInt32 orientation, bool log, bool keepDate) {
    // In the order of the EXIF orientation values 1 to 8, with exiftool's own wording: value 6
    // reads index 5, "Rotate 90 CW".
    static const char* const kNames[8] = {"Horizontal",
                                          "Mirror horizontal",
                                          "Rotate 180",
                                          "Mirror vertical",
                                          "Mirror horizontal and rotate 270 CW",
                                          "Rotate 90 CW",
                                          "Mirror horizontal and rotate 90 CW",
                                          "Rotate 270 CW"};
    // Checked before the table is read, so the index stays within 0 to 7 and the file is not
    // touched for other values.
    if (orientation < 1 || orientation > 8) return paramErr;
    const std::string name = kNames[orientation - 1];
    return ExiftoolEdit(datei, {"-EXIF:Orientation=" + name, "-IFD1:Orientation=" + name}, log, keepDate);
}

OSErr ExiftoolRemovePrivateTags(const FSSpec& datei, bool log, bool keepDate) {
    return ExiftoolEdit(datei, {"-EXIF:UserComment=", "-EXIF:MakerNotes=", "-EXIF:Artist="}, log, keepDate);
}

OSErr ExiftoolRebuildMetadata(const FSSpec& datei, bool log, bool keepDate) {
    // Deletes all metadata, then copies back what can still be read from the same file, which "@"
    // stands for; -unsafe adds tags exiftool normally leaves out of a copy. The options bring
    // their own overwrite mode, hence the final false.
    return ExiftoolEdit(datei, {"-all=", "-tagsfromfile", "@", "-all:all", "-unsafe", "-overwrite_original"}, log,
                        keepDate, false);
}

OSErr ExiftoolClearDescriptionAndCopyright(const FSSpec& datei, bool log, bool keepDate) {
    return ExiftoolEdit(datei, {"-EXIF:ImageDescription=", "-EXIF:Copyright="}, log, keepDate);
}

OSErr ExiftoolRemoveThumbnail(const FSSpec& datei, bool log, bool keepDate) {
    return ExiftoolEdit(datei, {"-ThumbnailImage="}, log, keepDate);
}

OSErr ExiftoolRemoveSoftwareTags(const FSSpec& datei, const std::string& date, bool log, bool keepDate) {
    std::vector<std::string> options = {"-EXIF:HostComputer=", "-EXIF:Software="};
    // The change date is touched only when a new one is given; an empty assignment would delete
    // it.
    if (!date.empty()) options.push_back("-EXIF:ModifyDate=" + date);
    return ExiftoolEdit(datei, options, log, keepDate);
}

OSErr ExiftoolSetDates(const FSSpec& datei, const std::string& date, bool log, bool keepDate) {
    // The date goes in without a check for an empty text, which would delete all three tags.
    return ExiftoolEdit(datei,
                        {"-EXIF:ModifyDate=" + date, "-EXIF:DateTimeOriginal=" + date, "-EXIF:CreateDate=" + date}, log,
                        keepDate);
}

OSErr ExiftoolSetCaptureDates(const FSSpec& datei, const std::string& date, bool modifyDate, bool log,
                              bool keepDate) {
    std::vector<std::string> options = {"-EXIF:DateTimeOriginal=" + date, "-EXIF:CreateDate=" + date};
    // The two capture dates are always set together, the change date only on request.
    if (modifyDate) options.push_back("-EXIF:ModifyDate=" + date);
    return ExiftoolEdit(datei, options, log, keepDate);
}

OSErr ExiftoolCopyIPTC(const FSSpec& source, const FSSpec& target, bool log, bool keepDate) {
    std::string from;
    // Resolved first, so an unusable source path ends the call before the target has lost
    // anything.
    if (!PathOf(source, from)) return fnfErr;
    // Clears the target first; otherwise entries that the source does not have would survive the
    // copy. Each of the two edits saves and restores the file dates by itself.
    const OSErr cleared = ExiftoolEdit(target, {"-iptc:all="}, log, keepDate);
    if (cleared != noErr) return cleared;
    return ExiftoolEdit(target, {"-tagsfromfile", from, "-iptc:all"}, log, keepDate);
}

OSErr ExiftoolConvertIPTCToUTF8(const FSSpec& datei, bool log, bool keepDate) {
    return ExiftoolEdit(datei, {"-iptc:all", "-codedcharacterset=UTF8"}, log, keepDate);
}
