// Start-up of the command-line batch mode: converting one 1 x 1 PNG to PNG
// with `pixvane -c save-as-png.actions one.png <folder>` against ImageMagick's
// `convert one.png out.png`, as processes that take turns. Each run's wall
// time and peak resident memory (the maximum resident set size that wait4
// reports, the figure `/usr/bin/time -v` prints) are taken; the medians of
// both sides and their ratios are printed. Almost all of such a run is the
// program's start and end, so this measures what every test that starts the
// program pays.
//
//   bench_cli_startup [--runs n] [--pixvane path] [--fresh] [--cpu n]
//
// --runs: runs of each side (default 21); --fresh: an empty settings folder
// for every run (by default the settings a first, untimed run wrote are read
// by the others, as on a machine in use); --cpu: the processor both sides
// run on (default: wherever the system puts them).

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "ExampleActionsFile.h"
#include "../tools/make-example-actions/ExampleActions.h"
#include "records/Aktionen.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Measure {
    double seconds = -1;
    long peakKiB = -1;
};

// Runs the program with its output sent to /dev/null; the wall time from
// the spawn to the end and the peak resident memory. seconds < 0 when it did
// not start or did not exit with 0.
Measure RunOnce(const std::vector<std::string>& args, const std::vector<std::string>& env, int cpu) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Measure m;
    pid_t pid = -1;
    // The child inherits the processor this process is bound to.
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
    }
    const auto start = Clock::now();
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return m;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return m;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return m;
    m.seconds = seconds;
    m.peakKiB = usage.ru_maxrss;
    return m;
}

template <typename T>
T Median(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? T{} : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    int cpu = -1;
    bool fresh = false;
    fs::path pixvane = pvbench::ProgramBeside("pixvane");
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--pixvane" && i + 1 < argc) pixvane = argv[++i];
        else if (a == "--cpu" && i + 1 < argc) cpu = std::atoi(argv[++i]);
        else if (a == "--fresh") fresh = true;
        else {
            std::fprintf(stderr, "usage: %s [--runs n] [--pixvane path] [--fresh] [--cpu n]\n", argv[0]);
            return 2;
        }
    }
    if (access(pixvane.c_str(), X_OK) != 0 || access("/usr/bin/convert", X_OK) != 0) {
        std::fprintf(stderr, "%s and /usr/bin/convert are needed\n", pixvane.c_str());
        return 2;
    }

    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    char pattern[] = "/tmp/pv-cli-startup-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const fs::path dir = pattern;
    const fs::path source = dir / "one.png", out = dir / "out", actions = dir / "save-as-png.actions";
    fs::create_directories(out);
    if (!pvbench::WriteExampleActions(actions)) {
        std::fprintf(stderr, "could not write %s\n", actions.c_str());
        return 2;
    }
    const std::vector<std::string> env0 = {"PATH=/usr/bin:/bin"};
    if (RunOnce({"/usr/bin/convert", "-size", "1x1", "xc:#3080c0", source.string()}, env0, -1).seconds < 0) {
        std::fprintf(stderr, "convert could not make the source\n");
        return 2;
    }

    auto settings = [&](int run) {
        const fs::path home = dir / (fresh ? "home" + std::to_string(run) : std::string("home"));
        fs::create_directories(home);
        return std::vector<std::string>{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_DATA_HOME=" + (home / "data").string(), "PATH=/usr/bin:/bin"};
    };
    const std::vector<std::string> ours = {pixvane.string(), "-c", actions.string(), source.string(), out.string()};
    const std::vector<std::string> theirs = {"/usr/bin/convert", source.string(), (dir / "im.png").string()};
    const fs::path target = out / "one.png";

    // Untimed: writes the settings the later runs read, and pages the
    // programs in.
    fs::remove(target);
    if (RunOnce(ours, settings(-1), cpu).seconds < 0 || !fs::exists(target) ||
        RunOnce(theirs, env0, cpu).seconds < 0) {
        std::fprintf(stderr, "a first run failed\n");
        return 1;
    }
    std::vector<double> ourTimes, theirTimes;
    std::vector<long> ourPeaks, theirPeaks;
    for (int r = 0; r < runs; ++r) {
        fs::remove(target);
        const Measure a = RunOnce(ours, settings(r), cpu);
        const Measure b = RunOnce(theirs, env0, cpu);
        if (a.seconds < 0 || b.seconds < 0 || !fs::exists(target)) {
            std::fprintf(stderr, "run %d failed\n", r + 1);
            return 1;
        }
        ourTimes.push_back(a.seconds), ourPeaks.push_back(a.peakKiB);
        theirTimes.push_back(b.seconds), theirPeaks.push_back(b.peakKiB);
    }
    const double t = Median(ourTimes), u = Median(theirTimes);
    const long p = Median(ourPeaks), q = Median(theirPeaks);
    std::printf("1 x 1 PNG to PNG, median of %d runs each (%s settings)\n", runs, fresh ? "fresh" : "existing");
    std::printf("  pixvane -c : %.3f s (best %.3f s), peak RSS %ld KiB\n", t,
                *std::min_element(ourTimes.begin(), ourTimes.end()), p);
    std::printf("  convert    : %.3f s (best %.3f s), peak RSS %ld KiB\n", u,
                *std::min_element(theirTimes.begin(), theirTimes.end()), q);
    std::printf("  ratio pixvane / convert: time %.2f, memory %.2f\n", u > 0 ? t / u : 0, q > 0 ? double(p) / double(q) : 0);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
