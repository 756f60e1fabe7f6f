// Helpers shared by the benchmarks: the program beside the benchmark,
// running another program with its CPU time, the best of several timed runs
// of a program, photo-like test pictures (written as a binary PPM, or filled
// into a 32-bit pixel buffer). Programs run and
// temporary folders are made with the tests' helpers.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"

// The benchmarks time the outside programs too: never their cached answers.
#define PV_NO_JUDGE_CACHE
#include "../tests/support/process.h"
#include "../tests/support/temp_dir.h"

namespace pvbench {

using pvtest::TempDir;

// The program `name` in the folder of the running benchmark (the build
// folder), or the bare name when the benchmark's own path is unknown.
inline std::filesystem::path ProgramBeside(const char* name) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path(name) : self.parent_path() / name;
}

inline double CpuSeconds(const rusage& r) {
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The CPU seconds this process has used so far.
inline double OwnCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return CpuSeconds(r);
}

// Runs a program and waits for it. `env` replaces the environment when not
// empty; `quiet` sends its output to /dev/null; cpu (if given) receives its
// CPU time. True when it ran and exited with status 0.
inline bool Run(const std::vector<std::string>& args, double* cpu = nullptr, const std::vector<std::string>& env = {},
                bool quiet = false) {
    pvtest::ProcessOptions options;
    options.in = pvtest::Stream::Inherit();
    if (quiet) options.out = options.err = pvtest::Stream::Null();
    if (!env.empty()) options.environment = &env;
    const pvtest::ProcessResult result = pvtest::RunProcess(args, options);
    if (!result.started) return false;
    if (cpu) *cpu = result.cpuSeconds;
    return result.Ok();
}

// Photo-like pixels as a binary PPM: slow gradients and waves per channel
// with a little noise, as a sensor leaves it. The same on every run.
inline bool WritePhotoPpm(const std::filesystem::path& path, long width, long height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    std::vector<unsigned char> row(std::size_t(width) * 3);
    unsigned state = 0x12345678u;
    for (long y = 0; y < height; ++y) {
        const double fy = double(y) / double(height);
        for (long x = 0; x < width; ++x) {
            const double fx = double(x) / double(width);
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int n1 = int(state & 7) - 3, n2 = int((state >> 3) & 7) - 3, n3 = int((state >> 6) & 7) - 3;
            const double r = 40 + 150 * fx + 40 * std::sin(fy * 7.0 + fx * 3.0);
            const double g = 60 + 120 * fy + 35 * std::cos(fx * 5.0 - fy * 2.0);
            const double b = 90 + 80 * (1 - fx) * fy + 30 * std::sin((fx + fy) * 9.0);
            row[std::size_t(x) * 3] = static_cast<unsigned char>(std::clamp(int(r) + n1, 0, 255));
            row[std::size_t(x) * 3 + 1] = static_cast<unsigned char>(std::clamp(int(g) + n2, 0, 255));
            row[std::size_t(x) * 3 + 2] = static_cast<unsigned char>(std::clamp(int(b) + n3, 0, 255));
        }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return bool(out);
}

// `count` copies of one photo-like JPEG of width x height (quality 90, made
// by cjpeg from WritePhotoPpm's pixels) in `sources`, named
// photo-0000.jpg, photo-0001.jpg, ...; empty when it could not be made.
inline std::vector<std::filesystem::path> MakePhotoJpegs(const std::filesystem::path& sources, long count, long width,
                                                         long height, const char* cjpeg) {
    const std::filesystem::path ppm = sources / "photo.ppm", first = sources / "photo-0000.jpg";
    const bool made = WritePhotoPpm(ppm, width, height) &&
                      Run({cjpeg, "-quality", "90", "-outfile", first.string(), ppm.string()});
    std::filesystem::remove(ppm);
    if (!made) return {};
    std::vector<std::filesystem::path> files{first};
    for (long i = 1; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "photo-%04ld.jpg", i);
        std::filesystem::copy_file(first, sources / name);
        files.push_back(sources / name);
    }
    return files;
}

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The shortest wall time of `runs` runs of the program (output discarded);
// -1 when a run failed.
inline double BestRun(const std::vector<std::string>& args, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (!Run(args, nullptr, {}, true)) return -1;
        best = std::min(best, SecondsSince(start));
    }
    return best;
}

// Photo-like RGB bytes, row by row, from a fixed seed: waves, a horizontal
// gradient, a coarse checker and noise. The same for the same seed.
inline std::vector<UInt8> PhotoRgb(SInt32 width, SInt32 height, unsigned seed) {
    std::vector<UInt8> rgb(std::size_t(width) * std::size_t(height) * 3);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (SInt32 y = 0; y < height; ++y)
        for (SInt32 x = 0; x < width; ++x) {
            UInt8* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
            const int r = 128 + int(100 * std::sin(x / 350.0) * std::cos(y / 410.0));
            const int g = (x * 255) / width;
            const int b = 60 + ((x / 40 + y / 40) % 2) * 80 + (y * 60) / height;
            p[0] = UInt8(std::clamp(r + noise(random), 0, 255));
            p[1] = UInt8(std::clamp(g + noise(random), 0, 255));
            p[2] = UInt8(std::clamp(b + noise(random), 0, 255));
        }
    return rgb;
}

inline bool WritePpm(const std::filesystem::path& path, SInt32 width, SInt32 height, const std::vector<UInt8>& rgb) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return bool(out);
}

// Fills a 32-bit buffer of width x height with the RGB bytes, byte 0 at 255.
inline bool FillGWorld(GWorldPtr gw, const std::vector<UInt8>& rgb, SInt32 width, SInt32 height) {
    pv::bridges::GWorldLock lock(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    if (!base || rgb.size() < std::size_t(width) * std::size_t(height) * 3) return false;
    const std::size_t rowBytes = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; y < height; ++y) {
        UInt8* row = base + rowBytes * std::size_t(y);
        const UInt8* q = &rgb[std::size_t(y) * std::size_t(width) * 3];
        for (SInt32 x = 0; x < width; ++x) {
            row[4 * x] = 255;
            std::memcpy(row + 4 * x + 1, q + 3 * x, 3);
        }
    }
    return true;
}

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); -1 when absent.
inline long StatusKilobytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return -1;
}

// Resets the peak resident memory (VmHWM) to the current.
inline void ResetPeak() {
    const int fd = open("/proc/self/clear_refs", O_WRONLY);
    if (fd < 0) return;
    if (write(fd, "5", 1) != 1) std::perror("clear_refs");
    close(fd);
}

// Runs a program with its output sent to /dev/null and waits for it: its
// wall and CPU seconds and its peak resident size (KiB, from wait4). The
// kernel starts a spawned program's peak at the spawning process's, so that
// peak is reset first and what this process holds at the time is a floor
// of the figure: free large buffers before. True when it ran and exited
// with status 0.
inline bool RunMeasured(const std::vector<std::string>& args, double& wall, double& cpu, long& peakKiB) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return false;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu = CpuSeconds(usage);
    peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The files written into a folder (sidecars "._name" not counted) and
// their total size in MiB.
inline std::size_t FilesIn(const std::filesystem::path& dir, double& mib) {
    std::size_t n = 0;
    std::uintmax_t bytes = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename().string().rfind("._", 0) != 0) {
            ++n;
            bytes += e.file_size();
        }
    mib = double(bytes) / (1024.0 * 1024.0);
    return n;
}

// A file's size in MiB; 0 when it cannot be had.
inline double FileMiB(const std::filesystem::path& p) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(p, ec);
    return ec ? 0.0 : double(n) / (1024.0 * 1024.0);
}

// The arguments "[n ...] [--runs n]": the numbers given, each at least 1,
// in order, and the number of runs (at least 1).
inline std::vector<int> NumbersAndRuns(int argc, char** argv, int& runs) {
    std::vector<int> zahlen;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            zahlen.push_back(std::max(1, std::atoi(argv[i])));
    }
    return zahlen;
}

// The arguments "[width height] [--runs n]": the size given (else the
// defaults passed in) and the number of runs (at least 1). False, after a
// usage line on standard error, for sizes outside 8..30000 or stray words.
inline bool SizeAndRuns(int argc, char** argv, long& width, long& height, int& runs) {
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            rest.push_back(a);
    }
    if (rest.size() == 2) {
        width = std::atol(rest[0].c_str());
        height = std::atol(rest[1].c_str());
    }
    if ((rest.size() != 0 && rest.size() != 2) || width < 8 || height < 8 || width > 30000 || height > 30000) {
        std::fprintf(stderr, "usage: %s [width height] [--runs n]\n", argv[0]);
        return false;
    }
    return true;
}

}  // namespace pvbench
