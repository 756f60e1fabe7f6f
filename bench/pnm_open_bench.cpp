// Opening a large binary PPM beside ImageMagick: writes a 6000 x 4000
// (24-megapixel) 8-bit PPM into a temporary folder, then in a child process
// reads it as the open routine does (the whole file plus 8,192 zero bytes)
// and decodes it with the portable map reader, and prints the time and the
// child's peak resident size against the decoded image (width x height x 4
// bytes). Then `convert file null:` decodes the same file, timed with its
// peak resident size from the kernel's accounting. The goal is a peak of at
// most 1.2 x the decoded image: the reader gives the file's rows back as it
// decodes them.
//
// Usage: bench_pnm_open_bench [width height]   (default 6000 4000)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/FormatDecision.h"
#include "formats/raster1/Raster1Readers.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

#include "../tests/support/temp_dir.h"
#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;

bool WritePpm(const fs::path& path, long breite, long hoehe) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << breite << " " << hoehe << "\n255\n";
    std::vector<char> zeile(std::size_t(breite) * 3);
    for (long y = 0; y < hoehe; ++y) {
        for (long x = 0; x < breite; ++x) {
            zeile[std::size_t(3 * x)] = char(x);
            zeile[std::size_t(3 * x + 1)] = char(y);
            zeile[std::size_t(3 * x + 2)] = char(x ^ y);
        }
        out.write(zeile.data(), std::streamsize(zeile.size()));
    }
    return bool(out);
}

int Child(const fs::path& path) {
    const auto start = std::chrono::steady_clock::now();
    SInt32 length = SInt32(fs::file_size(path));
    FSSpec spec;
    if (pv::files::PathToSpec(path.string(), spec) != noErr) return 2;
    Ptr buffer = nullptr;
    Prozentdialogrec* progress = nullptr;
    if (Dateieinlesen(spec, buffer, length, 1, false, progress) != noErr || !buffer) return 3;
    Bildrec* image = nullptr;
    Initbildptr(image);
    if (!image) return 4;
    bool cancelled = false;
    const bool ok = Pbmpgmppmauspacken(image, buffer, length, 1, nullptr, cancelled);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = pvbench::StatusKilobytes("VmHWM:");
    const double decoded = double(image->Bildbreite) * image->Bildhoehe * 4;
    std::printf("ours:    %s  %.2f s  peak %.1f MiB  decoded %.1f MiB  ratio %.3f\n", ok ? "read" : "FAILED", seconds,
                peak / 1024.0, decoded / (1024.0 * 1024.0), decoded > 0 ? peak * 1024.0 / decoded : 0.0);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

int RunChild(const fs::path& path) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) _exit(Child(path));
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `convert file null:`, its wall time and peak resident size.
int RunConvert(const fs::path& path, double decoded) {
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        execl("/usr/bin/convert", "convert", path.c_str(), "null:", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = double(usage.ru_maxrss) * 1024.0;
    std::printf("convert: %s  %.2f s  peak %.1f MiB  ratio %.3f\n",
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "read" : "FAILED", seconds, peak / (1024.0 * 1024.0),
                peak / decoded);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long breite = argc > 2 ? std::atol(argv[1]) : 6000, hoehe = argc > 2 ? std::atol(argv[2]) : 4000;
    if (breite < 1 || hoehe < 1 || breite > 30000 || hoehe > 30000) {
        std::fprintf(stderr, "sides must lie between 1 and 30000\n");
        return 2;
    }
    const pvtest::TempDir folder("pv-pnm-bench");
    if (!folder.Made()) return 2;
    const fs::path file = folder.Path() / "large.ppm";
    std::printf("writing a %ld x %ld PPM ...\n", breite, hoehe);
    if (!WritePpm(file, breite, hoehe)) return 2;
    std::printf("file %.1f MiB\n", double(fs::file_size(file)) / (1024.0 * 1024.0));
    const int ours = RunChild(file);
    const int theirs = access("/usr/bin/convert", X_OK) == 0 ? RunConvert(file, double(breite) * hoehe * 4) : 0;
    return ours == 0 && theirs == 0 ? 0 : 1;
}
