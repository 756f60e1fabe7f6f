// Lossless JPEG 2000 encoding of a large photo-like RGB image: our
// Jpeg2000Write from a 32-bit pixel buffer against opj_compress turning the
// same pixels, given as a binary PPM, into a lossless JP2 (its default).
// The PPM is written before the clock starts; opj_compress's time includes
// reading it. Each side runs `runs` times taking turns and the best run
// counts, for wall clock and CPU time. Peak memory: ours is the process's
// VmHWM above what it held before the call (the image itself, 4 bytes a
// pixel, is already there); opj_compress's is its whole peak resident size
// (ru_maxrss), its copy of the image included. Both files are decoded with
// opj_decompress once and compared with the PPM, so that both sides really
// are lossless.
//
// Usage: bench_jpeg2000_encode [width height] [--runs n]   (default 6000 x 4000, 3 runs)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "codecs/Jpeg2000Codec.h"
#include "platform/files/Files.h"

namespace {

namespace fs = std::filesystem;

struct Figures {
    double wall = 1e30, cpu = 1e30, peakMiB = 0;
};

// Runs a program, its output dropped; wall, CPU and peak resident size.
bool RunMeasured(const std::vector<std::string>& args, double& wall, double& cpu, double& peakMiB) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    wall = pvbench::SecondsSince(start);
    cpu = pvbench::CpuSeconds(usage);
    peakMiB = double(usage.ru_maxrss) / 1024.0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double ProcessCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return pvbench::CpuSeconds(r);
}

// Whether opj_decompress gives exactly the PPM's pixels.
bool DecodesTo(const fs::path& jp2, const fs::path& ppm, const fs::path& folder, std::size_t pixelBytes) {
    const fs::path out = folder / "check.ppm";
    double w = 0, c = 0, m = 0;
    if (!RunMeasured({"/usr/bin/opj_decompress", "-i", jp2.string(), "-o", out.string()}, w, c, m)) return false;
    std::vector<char> a, b;
    for (auto [path, bytes] : {std::pair{out, &a}, std::pair{ppm, &b}}) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return false;
        std::fseek(f, 0, SEEK_END);
        bytes->resize(std::size_t(std::ftell(f)));
        std::rewind(f);
        const bool ok = std::fread(bytes->data(), 1, bytes->size(), f) == bytes->size();
        std::fclose(f);
        if (!ok) return false;
    }
    fs::remove(out);
    // The headers may differ (comments); the pixels are the last bytes.
    const std::size_t n = pixelBytes;
    return a.size() > n && b.size() > n && std::memcmp(a.data() + a.size() - n, b.data() + b.size() - n, n) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    SInt32 width = 6000, height = 4000;
    int runs = 3;
    std::vector<std::string> plain;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        else plain.push_back(argv[i]);
    }
    if (plain.size() == 2) width = std::atoi(plain[0].c_str()), height = std::atoi(plain[1].c_str());
    if (width < 1 || height < 1) {
        std::fprintf(stderr, "usage: bench_jpeg2000_encode [width height] [--runs n]\n");
        return 2;
    }
    if (access("/usr/bin/opj_compress", X_OK) != 0 || access("/usr/bin/opj_decompress", X_OK) != 0) {
        std::fprintf(stderr, "opj_compress / opj_decompress missing (libopenjp2-tools)\n");
        return 2;
    }
    pvbench::TempDir folder("pv-bench-jp2");
    const fs::path dir = folder.Path();
    const fs::path ppm = dir / "in.ppm", ours = dir / "ours.jp2", theirs = dir / "theirs.jp2";
    {
        const std::vector<UInt8> rgb = pvbench::PhotoRgb(width, height, 7);
        if (!pvbench::WritePpm(ppm, width, height, rgb)) return 1;
    }
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, width, height, 32, nullptr) != noErr) {
        std::fprintf(stderr, "no pixel buffer of %d x %d\n", int(width), int(height));
        return 1;
    }
    {
        const std::vector<UInt8> rgb = pvbench::PhotoRgb(width, height, 7);
        pvbench::FillGWorld(gw, rgb, width, height);
    }
    PrvLockGWorld(gw);
    Figures our, their;
    for (int run = 0; run < runs; ++run) {
        {
            std::FILE* f = std::fopen(ours.c_str(), "wb");
            if (f) std::fclose(f);
            FSSpec spec{};
            pv::files::PathToSpec(ours.string(), spec);
            pvbench::ResetPeak();
            const long before = pvbench::StatusKilobytes("VmRSS:");
            const double cpu0 = ProcessCpu();
            const auto start = std::chrono::steady_clock::now();
            const SInt16 err = Jpeg2000Write(spec, PrvGetBaseAddr(gw), PrvGetRowBytes(gw), width, height,
                                             kJp2LayoutRgb, nullptr, 0, nullptr, 0, nullptr, 0, 72, 72, false, 0, 100,
                                             nullptr, false);
            const double wall = pvbench::SecondsSince(start), cpu = ProcessCpu() - cpu0;
            const double peak = double(pvbench::StatusKilobytes("VmHWM:") - before) / 1024.0;
            if (err != noErr) {
                std::fprintf(stderr, "Jpeg2000Write: %d\n", int(err));
                return 1;
            }
            our.wall = std::min(our.wall, wall), our.cpu = std::min(our.cpu, cpu);
            our.peakMiB = std::max(our.peakMiB, peak);
        }
        double wall = 0, cpu = 0, peak = 0;
        if (!RunMeasured({"/usr/bin/opj_compress", "-i", ppm.string(), "-o", theirs.string()}, wall, cpu, peak)) {
            std::fprintf(stderr, "opj_compress failed\n");
            return 1;
        }
        their.wall = std::min(their.wall, wall), their.cpu = std::min(their.cpu, cpu);
        their.peakMiB = std::max(their.peakMiB, peak);
    }
    PrvUnlockGWorld(gw);
    PrvDisposeGWorld(&gw);
    const std::size_t pixelBytes = std::size_t(width) * std::size_t(height) * 3;
    const bool ourExact = DecodesTo(ours, ppm, dir, pixelBytes), theirExact = DecodesTo(theirs, ppm, dir, pixelBytes);
    const double mp = double(width) * height / 1e6;
    std::printf("lossless JPEG 2000 encode of %d x %d (%.1f MP), best of %d\n", int(width), int(height), mp, runs);
    std::printf("  ours          wall %.3f s  CPU %.3f s  peak +%.0f MiB (image held: %.0f MiB)  %.2f MiB  %s\n",
                our.wall, our.cpu, our.peakMiB, mp * 4 / 1.048576, double(fs::file_size(ours)) / 1048576.0,
                ourExact ? "exact" : "NOT EXACT");
    std::printf("  opj_compress  wall %.3f s  CPU %.3f s  peak %.0f MiB  %.2f MiB  %s\n", their.wall, their.cpu,
                their.peakMiB, double(fs::file_size(theirs)) / 1048576.0, theirExact ? "exact" : "NOT EXACT");
    std::printf("  ratio ours / opj_compress: wall %.2f  CPU %.2f  peak memory %.2f\n", our.wall / their.wall,
                our.cpu / their.cpu, our.peakMiB / their.peakMiB);
    return ourExact && theirExact ? 0 : 1;
}
