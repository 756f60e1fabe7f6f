// Memory of the command-line batch mode over many files: converts 1,500
// small BMP files (24 x 16 pixels, each of its own colour) to PNG with
// `pixvane -c save-as-png.actions <sources> <folder>` and samples the
// process's resident memory (VmRSS, and its peak VmHWM, from
// /proc/<pid>/status) as its progress lines arrive: after the first file,
// every 250 files, and at the last file, and prints the figures at the
// start, the middle and the end. A run whose memory stays flat from the
// middle on keeps nothing per file.
//
// The sources are named "<n>.dat" by default, so that every file is
// recognised by its content (the trial order asks many readers); `--ext bmp`
// names them by their format instead.
//
// Usage: bench_cli_memory [--count n] [--ext e] [--pixvane path] [--keep]
//   --count   number of sources (default 1500); --pixvane  the program to run
//   (default: pixvane beside this benchmark); --keep  leaves the temporary
//   folder for inspection.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// A w x h 24-bit BMP of one colour.
std::string Bmp(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    const int rowBytes = (w * 3 + 3) & ~3;
    const int dataSize = rowBytes * h;
    std::string s(54 + std::size_t(dataSize), '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    s[0] = 'B';
    s[1] = 'M';
    put32(2, std::uint32_t(s.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(w));
    put32(22, std::uint32_t(h));
    s[26] = 1;
    s[28] = 24;
    put32(34, std::uint32_t(dataSize));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = 54 + std::size_t(y * rowBytes + x * 3);
            s[at] = char(b);
            s[at + 1] = char(g);
            s[at + 2] = char(r);
        }
    return s;
}

// A field of /proc/<pid>/status in KiB (-1 when the process is gone).
long StatusKiB(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
    return -1;
}

struct Sample {
    long files;
    long rss;
    long peak;
};

}  // namespace

int main(int argc, char** argv) {
    long count = 1500;
    std::string ext = "dat";
    fs::path pixvane = pvbench::ProgramBeside("pixvane");
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc) count = std::atol(argv[++i]);
        else if (a == "--ext" && i + 1 < argc) ext = argv[++i];
        else if (a == "--pixvane" && i + 1 < argc) pixvane = argv[++i];
        else if (a == "--keep") keep = true;
        else count = -1;
    }
    if (count < 2) {
        std::fprintf(stderr, "usage: %s [--count n] [--ext e] [--pixvane path] [--keep]\n", argv[0]);
        return 2;
    }
    if (access(pixvane.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "%s is needed (cmake --build <build> --target pixvane)\n", pixvane.c_str());
        return 2;
    }

    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    char pattern[] = "/tmp/pv-cli-memory-XXXXXX";
    if (!mkdtemp(pattern)) return 2;
    const fs::path dir = pattern;
    const fs::path sources = dir / "sources", target = dir / "out", actions = dir / "save-as-png.actions";
    fs::create_directories(sources);
    fs::create_directories(target);
    fs::create_directories(dir / "settings");
    if (!pvbench::WriteExampleActions(actions)) {
        std::fprintf(stderr, "could not write %s\n", actions.c_str());
        return 2;
    }
    std::vector<std::string> args{pixvane.string(), "-c", actions.string()};
    for (long i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%05ld.%s", i, ext.c_str());
        std::ofstream(sources / name, std::ios::binary)
            << Bmp(24, 16, static_cast<unsigned char>(i), static_cast<unsigned char>(i >> 8), 0x80);
        args.push_back((sources / name).string());
    }
    args.push_back(target.string());

    // The program's standard output comes through a pipe, one progress line
    // per file; its standard error goes to /dev/null.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 2;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
    posix_spawn_file_actions_addclose(&fa, pipeFds[1]);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = {"HOME=" + (dir / "settings").string(),
                                    "XDG_CONFIG_HOME=" + (dir / "settings").string(), "PATH=/usr/bin:/bin"};
    std::vector<char*> argvp, envp;
    for (auto& a : args) argvp.push_back(a.data());
    argvp.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, pixvane.c_str(), &fa, nullptr, argvp.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(pipeFds[1]);
    if (spawned != 0) {
        std::fprintf(stderr, "could not start %s\n", pixvane.c_str());
        return 2;
    }

    std::vector<Sample> samples;
    long files = 0;
    bool started = false;  // past the header lines
    std::FILE* out = fdopen(pipeFds[0], "r");
    char* line = nullptr;
    std::size_t size = 0;
    while (getline(&line, &size, out) > 0) {
        if (!started) {
            started = std::strncmp(line, "destination folder:", 19) == 0;
            continue;
        }
        if (std::strncmp(line, "error:", 6) == 0) continue;
        ++files;
        if (files == 1 || files % 250 == 0 || files == count)
            samples.push_back({files, StatusKiB(pid, "VmRSS"), StatusKiB(pid, "VmHWM")});
    }
    std::free(line);
    std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);

    std::size_t written = 0;
    for (const auto& e : fs::directory_iterator(target))
        if (e.path().extension() == ".png") ++written;
    std::printf("%s: %ld sources (.%s), %zu PNG written, exit status %d\n", pixvane.c_str(), count, ext.c_str(),
                written, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("%8s %12s %12s\n", "file", "VmRSS KiB", "VmHWM KiB");
    for (const Sample& s : samples) std::printf("%8ld %12ld %12ld\n", s.files, s.rss, s.peak);
    // The first files page in code and fill caches; what comes after should
    // stay flat.
    if (samples.size() >= 3) {
        const Sample& first = samples.front();
        const Sample& middle = samples[samples.size() / 2];
        const Sample& last = samples.back();
        std::printf("start (file %ld) %ld KiB, middle (file %ld) %ld KiB, end (file %ld) %ld KiB\n", first.files,
                    first.rss, middle.files, middle.rss, last.files, last.rss);
        if (last.files > middle.files)
            std::printf("from the middle to the end: %+ld KiB (%.3f KiB per file)\n", last.rss - middle.rss,
                        double(last.rss - middle.rss) / double(last.files - middle.files));
    }
    if (!keep) fs::remove_all(dir);
    else std::printf("kept %s\n", dir.c_str());
    return written == std::size_t(count) ? 0 : 1;
}
