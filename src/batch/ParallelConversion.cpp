#include "batch/ParallelConversion.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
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

// Copies the buffer's bytes to `to`.
void ParallelPassOn(int buffer, std::FILE* to) {
    if (buffer < 0 || !to) return;
    char block[65536];
    for (off_t at = 0;;) {
        const ssize_t n = pread(buffer, block, sizeof block, at);
        if (n <= 0) break;
        at += n;
        if (std::fwrite(block, 1, std::size_t(n), to) != std::size_t(n)) break;
    }
    std::fflush(to);
}

struct ParallelGroup {
    std::vector<std::size_t> sources;
    UInt64 memory = 0;
    pid_t pid = -1;
    int out = -1, err = -1;
    bool started = false, ended = false, crashed = false;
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

    // One result record a group, shared with its process.
    const std::size_t bytes = sizeof(CommandLineGroupResult) * groups.size();
    void* shared = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return std::nullopt;
    auto* results = new (shared) CommandLineGroupResult[groups.size()];

    const int width = std::min<int>({threads, kParallelHighest, int(groups.size())});
    const UInt64 budget = ParallelMemoryBudget();
    std::fflush(out);
    std::fflush(nullptr);

    std::size_t next = 0, passed = 0;
    int running = 0;
    UInt64 inuse = 0;
    bool stop = false, noProcess = false, filesLeft = false;
    auto start = [&](std::size_t k) -> bool {
        ParallelGroup& g = groups[k];
        g.out = ParallelBuffer("pixvane-batch-output");
        g.err = ParallelBuffer("pixvane-batch-errors");
        auto unmade = [&g] {
            if (g.out >= 0) close(g.out);
            if (g.err >= 0) close(g.err);
            g.out = g.err = -1;
            return false;
        };
        if (g.out < 0 || g.err < 0) return unmade();
        // The processes share the processors: each one's own loops get its
        // part of them. The share counts the processes running beside this
        // one and those about to start after it: a group started early in a
        // full run gets the same share as the last one (a last group alone,
        // in the tail of a run, gets all the threads).
        const int own = detail::ParallelShare(threads, width, running, groups.size() - k);
        const pid_t pid = fork();
        if (pid < 0) return unmade();
        if (pid == 0) {
            signal(SIGPIPE, SIG_DFL);
            dup2(g.out, fileno(job.rawOut));
            dup2(g.err, STDERR_FILENO);
            pv::threads::Arbeitsthreadssetzen(own);
            Temporarenamenabtrennen(SInt32(k + 1));
            CommandLineJob part = job;
            part.sources.clear();
            part.sourcesLeftOut = 0;
            for (std::size_t i : g.sources) part.sources.push_back(job.sources[i]);
            CommandLineGroupResult& r = results[k];
            g_groupResult = &r;
            const UInt64 echoedBefore = pv::alerts::EchoedLineCount();
            ConvertFromCommandLine(part, out);
            r.echoedLines = SInt32(std::min<UInt64>(pv::alerts::EchoedLineCount() - echoedBefore, 0x7fffffff));
            std::fflush(out);
            std::fflush(nullptr);
            _exit(0);
        }
        g.pid = pid;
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
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done < 0) {
            if (errno == EINTR) continue;
            // The processes cannot be waited for (reaped elsewhere): each
            // has its report in the shared record, or none.
            for (ParallelGroup& g : groups)
                if (g.started && !g.ended) {
                    g.ended = true;
                    --running;
                    inuse -= g.memory;
                }
        }
        for (ParallelGroup& g : groups) {
            if (g.pid != done || g.ended) continue;
            g.ended = true;
            g.crashed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
            --running;
            inuse -= g.memory;
        }
        // Pass on the buffers of the groups done, in order.
        while (passed < next && groups[passed].ended) {
            ParallelGroup& g = groups[passed];
            std::fflush(out);
            std::fflush(job.rawOut);
            if (!stop) {
                ParallelPassOn(g.out, job.rawOut);
                ParallelPassOn(g.err, stderr);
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
            close(g.out);
            close(g.err);
            g.out = g.err = -1;
            ++passed;
        }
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
