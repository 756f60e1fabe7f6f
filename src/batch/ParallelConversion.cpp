#include "batch/ParallelConversion.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <set>

#include "fileio/FormatCodes.h"
#include "foundation/Alerts.h"
#include "foundation/TempFiles.h"
#include "foundation/WorkThreads.h"
#include "platform/files/Files.h"
#include "platform/text/TextEncoding.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "prefs/SaveCodes.h"
#include "records/Aktionen.h"

namespace pv::batch {

namespace {

CommandLineGroupResult* g_groupResult = nullptr;
bool g_parallelAllowed = true;

// The most groups in flight whatever the threads: each is a process with
// the program's memory.
constexpr int kParallelHighest = 32;
// Memory a conversion needs besides its pictures (the process's own).
constexpr UInt64 kParallelBaseMemory = UInt64(48) << 20;
// The action kind that sets the target format (its save code in Ganz[40]).
constexpr SInt16 kParallelFormatAction = 52;

// The stem a source's targets are named after: the name up to its last dot
// (a leading dot does not count), its ASCII letters folded, and at most 200
// bytes of it (longer names are cut when their extension changes).
std::string ExactStem(const std::string& name) {
    std::string stem = name;
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (stem.size() > 200) stem.resize(200);
    return stem;
}

// A stem without its trailing counter (" 12", "-3", "_004"); "" when it has
// none or nothing stays before it.
std::string CounterBase(const std::string& stem) {
    std::size_t end = stem.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(stem[end - 1]))) --end;
    if (end == stem.size() || end < 2) return {};
    const char sep = stem[end - 1];
    if (sep != ' ' && sep != '-' && sep != '_') return {};
    return stem.substr(0, end - 1);
}

// The stem with its trailing counter dropped (before the 200-byte cut).
std::string ParallelStem(const std::string& name) {
    std::string stem = name;
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    for (char& c : stem) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::size_t end = stem.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(stem[end - 1]))) --end;
    if (end < stem.size() && end > 0 && (stem[end - 1] == ' ' || stem[end - 1] == '-' || stem[end - 1] == '_'))
        stem.resize(end - 1);
    if (stem.size() > 200) stem.resize(200);
    return stem;
}

// Whether the run's settings rewrite the targets' names by number (the
// digits of a name read as a number, a fixed name, a numbering of its own):
// names that differ in their counters may then meet.
bool NamesRenumbered() {
    const Parameterrec* p = G_origingParameterPtr;
    return p && (p->Batchcheckindex == 1 || p->Batchautorename != 0 || p->Batchchangestartindex != 0);
}

// Whether the run may collect its files into one: a target format of the
// action list (its format actions, else the first position of the format
// menu) whose setting collects them.
bool CollectingSettings() {
    const Parameterrec& p = *G_origingParameterPtr;
    std::vector<SInt32> codes;
    for (const Aktionrec* a = G_anfaktionhdl; a; a = a->Naechste)
        if (a->Art == kParallelFormatAction) codes.push_back(a->Ganz[40]);
    if (codes.empty()) codes.push_back(Speicherindexnumeriertermitteln(1));
    for (const SInt32 code : codes) {
        if (code == kFilmcode && p.Savemoviekind == 1) return true;
        if (code == kPicscode && p.Savepicscreateonefromall == 1) return true;
        if (code == kGifcode && p.Savegifcreateanimation == 1) return true;
        if (code == kTiffcode && (p.Savetiffmultipage == 1 || p.Savetiffmultipage == 2)) return true;
    }
    return false;
}

// True when this process runs one thread only: a fork copies the calling
// thread alone, and a lock another thread held would stay locked in the copy.
bool SingleThreaded() {
    DIR* d = opendir("/proc/self/task");
    if (!d) return false;
    int threads = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++threads;
    closedir(d);
    return threads == 1;
}

// Half of the memory the system has available now.
UInt64 ParallelMemoryBudget() {
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    UInt64 kib = 0;
    std::string unit;
    while (meminfo >> key >> kib >> unit)
        if (key == "MemAvailable:") return kib * 1024 / 2;
    return UInt64(1) << 31;
}

UInt32 Big32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

// A file in memory as an anonymous file of its own.
int ParallelBuffer(const char* name) { return memfd_create(name, MFD_CLOEXEC); }

// Copies the bytes from `from` to `to` of the buffer to `to`.
void ParallelPassOn(int buffer, std::FILE* to, SInt64 from, SInt64 end) {
    if (buffer < 0 || !to) return;
    char block[65536];
    for (off_t at = off_t(from); at < off_t(end);) {
        const ssize_t n = pread(buffer, block, std::size_t(std::min<off_t>(off_t(sizeof block), off_t(end) - at)), at);
        if (n <= 0) break;
        at += n;
        if (std::fwrite(block, 1, std::size_t(n), to) != std::size_t(n)) break;
    }
    std::fflush(to);
}

struct ParallelGroup {
    std::vector<std::size_t> sources;
    UInt64 memory = 0;
    int worker = -1;  // the process it went to
    // Its messages: these bytes of that process's buffers.
    SInt64 outBegin = 0, outEnd = 0, errBegin = 0, errEnd = 0;
    bool started = false, ended = false, crashed = false;
};

// A process of the run and its channel (this end of a socket pair).
struct ParallelWorker {
    pid_t pid = -1;
    int channel = -1;
    int out = -1, err = -1;        // its standard output and error
    SInt64 group = -1;             // the group it converts now
    SInt64 outAt = 0, errAt = 0;   // where the messages of its last group ended
};

// The run to a process: the group to convert and its threads (a group out
// of range ends the process).
struct ParallelCommand {
    SInt64 group;
    SInt32 threads;
};

// A process to the run: the group done and the ends of its messages.
struct ParallelReport {
    SInt64 group;
    SInt64 outEnd;
    SInt64 errEnd;
};

}  // namespace

int detail::ParallelShare(int threads, int width, int running, std::size_t left) {
    const std::size_t side = std::min<std::size_t>(std::size_t(std::max(width, 1)), std::size_t(std::max(running, 0)) + left);
    return std::max(1, threads / int(std::max<std::size_t>(side, 1)));
}

CommandLineGroupResult* CurrentGroupResult() { return g_groupResult; }

void detail::AllowParallelFiles(bool allowed) { g_parallelAllowed = allowed; }

std::vector<std::vector<std::size_t>> SourceGroups(const std::vector<std::string>& names) {
    std::vector<std::string> stems;
    stems.reserve(names.size());
    if (NamesRenumbered()) {
        for (const std::string& n : names) stems.push_back(ParallelStem(n));
    } else {
        // The names made for a source (its pages and frames, a free name
        // beside an existing target) are its stem with a counter: a source
        // "x-2" may meet them only when a source "x" is in the run, so it
        // joins that one (and "x-2-1" joins "x-2", and so "x"). Other
        // numbered names ("IMG_0001", "IMG_0002") are groups of their own.
        for (const std::string& n : names) stems.push_back(ExactStem(n));
        const std::set<std::string> present(stems.begin(), stems.end());
        for (std::string& stem : stems)
            for (std::string base = CounterBase(stem); !base.empty() && present.count(base); base = CounterBase(stem))
                stem = base;
    }
    // The last source of each stem: a group runs at least to the last source
    // of every stem it holds.
    std::map<std::string, std::size_t> last;
    for (std::size_t i = 0; i < stems.size(); ++i) last[stems[i]] = i;
    std::vector<std::vector<std::size_t>> groups;
    std::size_t reach = 0;
    for (std::size_t i = 0; i < stems.size(); ++i) {
        if (groups.empty() || i > reach) groups.emplace_back();
        groups.back().push_back(i);
        reach = std::max(reach, last[stems[i]]);
    }
    return groups;
}

UInt64 ConversionMemoryEstimate(const FSSpec& source, SInt32 dataSize) {
    const UInt64 length = UInt64(std::max<SInt32>(dataSize, 0));
    UInt64 pixels = 0;
    std::string path;
    if (pv::files::SpecToPath(source, path) == noErr) {
        std::ifstream in(path, std::ios::binary);
        std::vector<UInt8> head(65536);
        in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
        head.resize(std::size_t(in.gcount()));
        const std::size_t n = head.size();
        if (n >= 24 && std::memcmp(head.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
            pixels = UInt64(Big32(&head[16])) * Big32(&head[20]);
        } else if (n >= 4 && head[0] == 0xFF && head[1] == 0xD8) {
            // The first frame header among the segments at the start.
            for (std::size_t i = 2; i + 9 < n;) {
                if (head[i] != 0xFF) break;
                const UInt8 marker = head[i + 1];
                if (marker == 0xFF) {
                    ++i;
                    continue;
                }
                const std::size_t length = std::size_t(head[i + 2]) << 8 | head[i + 3];
                if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                    pixels = UInt64(std::size_t(head[i + 5]) << 8 | head[i + 6]) * (std::size_t(head[i + 7]) << 8 | head[i + 8]);
                    break;
                }
                i += 2 + length;
            }
        }
    }
    // The picture, its working copy and the image written, four bytes a
    // pixel; without a size from the header, the data taken as a fifth of
    // the picture.
    const UInt64 picture = pixels > 0 ? pixels * 4 : length * 5;
    return kParallelBaseMemory + picture * 3;
}

std::optional<OSErr> ConvertInParallel(const CommandLineJob& job, std::FILE* out) {
    if (!g_parallelAllowed || g_groupResult || job.sources.size() < 2 || !job.rawOut || fileno(job.rawOut) < 0)
        return std::nullopt;
    const int threads = pv::threads::Arbeitsthreads();
    if (threads < 2 || CollectingSettings()) return std::nullopt;
    // The warning before sources are deleted is the whole run's: asked once,
    // by a run in this process (which, unable to ask, stops before its
    // first file), so that the lines do not depend on the processes.
    if (G_origingParameterPtr->Batchdeletefiles != 0 && G_origingParameterPtr->Batchshowwarningbeforedelete != 0)
        return std::nullopt;
    std::vector<std::string> names;
    names.reserve(job.sources.size());
    for (const CommandLineSource& s : job.sources) {
        std::string name;
        if (s.unicodeName.length > 0)
            name = pv::text::Utf16ToUtf8(pv::files::UniView(s.unicodeName));
        else
            name = pv::text::MacRomanToUtf8(s.spec.name.view());
        names.push_back(name);
    }
    std::vector<ParallelGroup> groups;
    for (std::vector<std::size_t>& g : SourceGroups(names)) {
        ParallelGroup group;
        group.sources = std::move(g);
        for (std::size_t i : group.sources)
            group.memory = std::max(group.memory, ConversionMemoryEstimate(job.sources[i].spec, job.sources[i].dataSize));
        groups.push_back(std::move(group));
    }
    if (groups.size() < 2 || !SingleThreaded()) return std::nullopt;

    // One result record a group, shared with the processes.
    const std::size_t bytes = sizeof(CommandLineGroupResult) * groups.size();
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return std::nullopt;
    auto* results = new (shared) CommandLineGroupResult[groups.size()];

    const int width = std::min<int>({threads, kParallelHighest, int(groups.size())});
    const UInt64 budget = ParallelMemoryBudget();
    std::fflush(out);
    std::fflush(nullptr);

    std::vector<ParallelWorker> workers;
    std::size_t next = 0, passed = 0;
    int running = 0, alive = 0;
    UInt64 inuse = 0;
    bool stop = false, noProcess = false, filesLeft = false;

    // A process that converts the groups it is given, one after another, in
    // the state the run had when it started (the next group goes to the
    // first process that is free, so a process's pages, libraries and
    // buffers serve many files).
    auto spawn = [&]() -> ParallelWorker* {
        ParallelWorker w;
        w.out = ParallelBuffer("pixvane-batch-output");
        w.err = ParallelBuffer("pixvane-batch-errors");
        int ends[2] = {-1, -1};
        auto unmade = [&] {
            for (int fd : {w.out, w.err, ends[0], ends[1]})
                if (fd >= 0) close(fd);
            return nullptr;
        };
        if (w.out < 0 || w.err < 0 || socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return unmade();
        const SInt32 number = SInt32(workers.size() + 1);
        std::fflush(nullptr);
        const pid_t run = getpid();
        const pid_t pid = fork();
        if (pid < 0) return unmade();
        if (pid == 0) {
            // A run that is killed takes its processes with it: none of them
            // goes on writing files after the run has ended (what a killed
            // save leaves is a hidden leftover, never a file under a final name).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != run) _exit(1);
            signal(SIGPIPE, SIG_DFL);
            // The other processes' channels closed here: each one's end is
            // seen by the run when that process ends.
            for (const ParallelWorker& o : workers)
                if (o.channel >= 0) close(o.channel);
            close(ends[0]);
            dup2(w.out, fileno(job.rawOut));
            dup2(w.err, STDERR_FILENO);
            Temporarenamenabtrennen(number);
            for (;;) {
                ParallelCommand c{};
                if (recv(ends[1], &c, sizeof c, 0) != ssize_t(sizeof c)) break;
                if (c.group < 0 || std::size_t(c.group) >= groups.size()) break;
                pv::threads::Arbeitsthreadssetzen(int(c.threads));
                CommandLineJob part = job;
                part.sources.clear();
                part.sourcesLeftOut = 0;
                for (std::size_t i : groups[std::size_t(c.group)].sources) part.sources.push_back(job.sources[i]);
                CommandLineGroupResult& r = results[std::size_t(c.group)];
                g_groupResult = &r;
                const UInt64 echoedBefore = pv::alerts::EchoedLineCount();
                ConvertFromCommandLine(part, out);
                r.echoedLines = SInt32(std::min<UInt64>(pv::alerts::EchoedLineCount() - echoedBefore, 0x7fffffff));
                g_groupResult = nullptr;
                std::fflush(out);
                std::fflush(nullptr);
                const ParallelReport done{c.group, SInt64(lseek(fileno(job.rawOut), 0, SEEK_CUR)),
                                          SInt64(lseek(STDERR_FILENO, 0, SEEK_CUR))};
                if (send(ends[1], &done, sizeof done, MSG_NOSIGNAL) != ssize_t(sizeof done)) break;
            }
            _exit(0);
        }
        close(ends[1]);
        w.pid = pid;
        w.channel = ends[0];
        workers.push_back(w);
        ++alive;
        return &workers.back();
    };

    auto start = [&](std::size_t k) -> bool {
        ParallelGroup& g = groups[k];
        // The processes share the processors: each one's own loops get its
        // part of them. The share counts the processes running beside this
        // group and those about to start after it: a group started early in
        // a full run gets the same share as the last one (a last group
        // alone, in the tail of a run, gets all the threads).
        const int own = detail::ParallelShare(threads, width, running, groups.size() - k);
        const ParallelCommand c{SInt64(k), own};
        for (;;) {
            ParallelWorker* w = nullptr;
            for (ParallelWorker& o : workers)
                if (o.channel >= 0 && o.group < 0) {
                    w = &o;
                    break;
                }
            if (!w && alive < width) w = spawn();
            if (!w) return false;
            if (send(w->channel, &c, sizeof c, MSG_NOSIGNAL) != ssize_t(sizeof c)) {
                // It ended while free: the next one takes the group.
                close(w->channel);
                w->channel = -1;
                --alive;
                if (w->pid > 0) waitpid(w->pid, nullptr, 0);
                w->pid = -1;
                continue;
            }
            w->group = SInt64(k);
            g.worker = int(w - workers.data());
            g.outBegin = w->outAt;
            g.errBegin = w->errAt;
            break;
        }
        g.started = true;
        ++running;
        inuse += g.memory;
        return true;
    };

    // A group the stopped run never reached: its sources were not converted,
    // in the words of a run in one process.
    auto notReached = [&](std::size_t k) {
        results[k] = CommandLineGroupResult{};
        results[k].failed = SInt32(groups[k].sources.size());
        for (std::size_t i : groups[k].sources)
            std::fprintf(out, "error: %s was not converted: the batch run stopped before it\n",
                         ShownText(names[i]).c_str());
        std::fflush(out);
    };

    // The end of a group: reported by its process, or the process ended.
    auto ended = [&](ParallelWorker& w, bool crashed, SInt64 outEnd, SInt64 errEnd) {
        if (w.group < 0) return;
        ParallelGroup& g = groups[std::size_t(w.group)];
        g.ended = true;
        g.crashed = crashed;
        g.outEnd = w.outAt = outEnd;
        g.errEnd = w.errAt = errEnd;
        w.group = -1;
        --running;
        inuse -= g.memory;
    };

    std::vector<pollfd> watched;
    std::vector<std::size_t> watchedWorkers;
    while (passed < groups.size()) {
        // Start what fits: the next group in order, while threads are free
        // and its memory fits beside the running ones (or nothing runs).
        while (!stop && next < groups.size() && running < width &&
               (running == 0 || inuse + groups[next].memory <= budget)) {
            if (!start(next)) {
                noProcess = running == 0;
                break;
            }
            ++next;
        }
        if (running == 0 && passed < groups.size() && (next == passed || stop || noProcess)) {
            // Nothing runs and nothing can start: the rest are converted by
            // this process, one after another, below.
            break;
        }
        watched.clear();
        watchedWorkers.clear();
        for (std::size_t i = 0; i < workers.size(); ++i)
            if (workers[i].channel >= 0 && workers[i].group >= 0) {
                watched.push_back(pollfd{workers[i].channel, POLLIN, 0});
                watchedWorkers.push_back(i);
            }
        if (watched.empty()) break;  // cannot happen: running counts these
        if (poll(watched.data(), nfds_t(watched.size()), -1) < 0) {
            // Interrupted, or short of memory for a moment: the processes
            // run on and are waited for again.
            if (errno != EINTR) usleep(1000);
            continue;
        }
        for (std::size_t j = 0; j < watched.size(); ++j) {
            if (watched[j].revents == 0) continue;
            ParallelWorker& w = workers[watchedWorkers[j]];
            ParallelReport r{};
            const ssize_t n = recv(w.channel, &r, sizeof r, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n == ssize_t(sizeof r) && r.group == w.group) {
                ended(w, false, r.outEnd, r.errEnd);
                continue;
            }
            // The process ended before its report: the group's messages are
            // what its buffers hold, and its sources count as not converted
            // unless the process ended normally.
            close(w.channel);
            w.channel = -1;
            --alive;
            int status = 0;
            const bool waited = waitpid(w.pid, &status, 0) == w.pid;
            w.pid = -1;
            struct stat outInfo{}, errInfo{};
            const SInt64 outEnd = fstat(w.out, &outInfo) == 0 ? SInt64(outInfo.st_size) : w.outAt;
            const SInt64 errEnd = fstat(w.err, &errInfo) == 0 ? SInt64(errInfo.st_size) : w.errAt;
            ended(w, !waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0, outEnd, errEnd);
        }
        // Pass on the messages of the groups done, in order.
        while (passed < next && groups[passed].ended) {
            ParallelGroup& g = groups[passed];
            std::fflush(out);
            std::fflush(job.rawOut);
            if (!stop) {
                const ParallelWorker& w = workers[std::size_t(g.worker)];
                ParallelPassOn(w.out, job.rawOut, g.outBegin, g.outEnd);
                ParallelPassOn(w.err, stderr, g.errBegin, g.errEnd);
                if (g.crashed) {
                    // The group's process ended before its report: its
                    // sources count as not converted.
                    results[passed] = CommandLineGroupResult{};
                    results[passed].failed = SInt32(g.sources.size());
                    for (std::size_t i : g.sources)
                        std::fprintf(out, "error: %s was not converted: its conversion ended unexpectedly\n",
                                     ShownText(names[i]).c_str());
                    std::fflush(out);
                }
                // A stopped run converts nothing after the file it stopped
                // at: no group starts any more, and the messages of those
                // that run on are dropped (what they finish stays).
                if (results[passed].stopped != 0) {
                    stop = true;
                    filesLeft = results[passed].notReached > 0 || passed + 1 < groups.size();
                }
            } else {
                notReached(passed);
            }
            ++passed;
        }
    }
    // The processes end when their channel closes.
    for (ParallelWorker& w : workers) {
        if (w.channel >= 0) close(w.channel);
        w.channel = -1;
    }
    for (ParallelWorker& w : workers) {
        if (w.pid > 0) waitpid(w.pid, nullptr, 0);
        w.pid = -1;
        close(w.out);
        close(w.err);
    }
    // Groups never started after a stop: not reached either.
    if (stop) {
        for (std::size_t k = passed; k < groups.size(); ++k) notReached(k);
        passed = groups.size();
    }
    // Groups that could not get a process of their own.
    CommandLineJob rest = job;
    rest.sources.clear();
    rest.sourcesLeftOut = 0;
    const std::size_t firstRest = passed;
    for (std::size_t k = passed; k < groups.size(); ++k)
        for (std::size_t i : groups[k].sources) rest.sources.push_back(job.sources[i]);

    CommandLineGroupResult total;
    for (std::size_t k = 0; k < firstRest; ++k) {
        total.failed += results[k].failed;
        total.skipped += results[k].skipped;
        total.stopped |= results[k].stopped;
        total.echoedLines += results[k].echoedLines;
    }
    munmap(shared, bytes);
    if (!rest.sources.empty()) {
        CommandLineGroupResult tail;
        g_groupResult = &tail;
        const UInt64 echoedBefore = pv::alerts::EchoedLineCount();
        ConvertFromCommandLine(rest, out);
        g_groupResult = nullptr;
        tail.echoedLines = SInt32(pv::alerts::EchoedLineCount() - echoedBefore);
        total.failed += tail.failed;
        total.skipped += tail.skipped;
        total.stopped |= tail.stopped;
        filesLeft = filesLeft || tail.notReached > 0;
    }
    return WriteCommandLineSummary(total.failed + job.sourcesLeftOut, total.skipped, total.stopped != 0, filesLeft,
                                   SInt32(job.sources.size()) + job.sourcesLeftOut, out) == noErr &&
                   total.echoedLines == 0
               ? OSErr(noErr)
               : OSErr(ioErr);
}

}  // namespace pv::batch
