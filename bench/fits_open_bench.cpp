// Opening a large 16-bit FITS file beside ImageMagick: writes an 8,192 x
// 8,192 BITPIX 16 file into a temporary folder, then in a child process
// reads it into memory as the open routine does and decodes it with the
// FITS reader (statistic range, no dialog), and prints the time and the
// child's peak resident size against the decoded image: the 8-bit pixels
// plus the 16-bit samples the image keeps behind them (width x height x 3
// bytes), and their ratio (target: at most 1.2). Then `convert file null:`
// is timed the same way (its peak from the kernel's resource usage), with a
// policy of its own in the temporary folder (MAGICK_CONFIGURE_PATH) that
// lifts the system policy's 256 MiB memory and 1 GiB disk limits, under
// which convert refuses a file of this size ("cache resources exhausted").
//
// Usage: bench_fits_open_bench [side]   (default 8192)

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fileio/FormatDecision.h"
#include "formats/raster1/Raster1Readers.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"

#include "BenchSupport.h"

#include "../tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Karte(const std::string& text) {
    std::string k = text;
    k.resize(80, ' ');
    return k;
}

// A BITPIX 16 file with a smooth pattern and some noise.
bool WriteFits(const fs::path& path, long side) {
    std::string kopf = Karte("SIMPLE  =                    T") + Karte("BITPIX  =                   16") +
                       Karte("NAXIS   =                    2") +
                       Karte("NAXIS1  = " + std::string(20 - std::to_string(side).size(), ' ') +
                             std::to_string(side)) +
                       Karte("NAXIS2  = " + std::string(20 - std::to_string(side).size(), ' ') +
                             std::to_string(side)) +
                       Karte("END");
    kopf.resize(2880, ' ');
    std::ofstream out(path, std::ios::binary);
    out.write(kopf.data(), std::streamsize(kopf.size()));
    std::vector<char> zeile(std::size_t(side) * 2);
    unsigned zufall = 12345;
    for (long y = 0; y < side; ++y) {
        for (long x = 0; x < side; ++x) {
            zufall = zufall * 1103515245u + 12345u;
            const int v = int((x * 7 + y * 3) % 20000) - 5000 + int((zufall >> 16) % 200);
            zeile[std::size_t(2 * x)] = char((v >> 8) & 255);
            zeile[std::size_t(2 * x + 1)] = char(v & 255);
        }
        out.write(zeile.data(), std::streamsize(zeile.size()));
    }
    const std::size_t daten = std::size_t(side) * std::size_t(side) * 2;
    const std::string rest((2880 - daten % 2880) % 2880, '\0');
    out.write(rest.data(), std::streamsize(rest.size()));
    return bool(out);
}

int Child(const fs::path& path, long side) {
    const auto start = std::chrono::steady_clock::now();
    const SInt32 length = SInt32(fs::file_size(path));
    FSSpec spec;
    if (pv::files::PathToSpec(path.string(), spec) != noErr) return 2;
    Prozentdialogrec* progress = nullptr;
    Ptr buffer = nullptr;
    if (Dateieinlesen(spec, buffer, length, 1, false, progress) != noErr || !buffer) return 3;
    Bildrec* image = nullptr;
    Initbildptr(image);
    if (!image) return 4;
    Str255 name("bench.fits");
    bool cancelled = false;
    const bool ok = Fitsauspacken(image, buffer, length, 2, name, false, nullptr, cancelled, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = pvbench::StatusKilobytes("VmHWM:");
    const double decoded = double(side) * double(side) * 3;
    std::printf("ours:    %s  %.2f s  peak %.1f MiB  decoded %.1f MiB  ratio %.3f\n", ok ? "read" : "FAILED",
                seconds, peak / 1024.0, decoded / (1024.0 * 1024.0), decoded > 0 ? peak * 1024.0 / decoded : 0.0);
    std::fflush(stdout);
    return ok ? 0 : 1;
}

// The reader in a child process of its own, so that its peak is its own.
int RunChild(const fs::path& path, long side) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) _exit(Child(path, side));
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
    return pid > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `convert file null:` with its time and peak resident size.
int RunConvert(const fs::path& path, long side) {
    if (access("/usr/bin/convert", X_OK) != 0) {
        std::printf("convert: not installed\n");
        return 0;
    }
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int nul = open("/dev/null", O_WRONLY);
        if (nul >= 0) dup2(nul, 2);
        const std::string arg = path.string();
        setenv("MAGICK_CONFIGURE_PATH", path.parent_path().c_str(), 1);
        execl("/usr/bin/convert", "convert", arg.c_str(), "null:", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double decoded = double(side) * double(side) * 3;
    std::printf("convert: %s  %.2f s  peak %.1f MiB  ratio %.3f (same decoded size)\n",
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "read" : "FAILED", seconds, usage.ru_maxrss / 1024.0,
                usage.ru_maxrss * 1024.0 / decoded);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long side = argc > 1 ? std::atol(argv[1]) : 8192;
    if (side < 1 || side > 20000) {
        std::fprintf(stderr, "side must lie between 1 and 20000\n");
        return 2;
    }
    const pvtest::TempDir folder("pv-fits-bench");
    if (!folder.Made()) return 2;
    const fs::path file = folder.Path() / "large.fits";
    std::printf("writing a %ld x %ld BITPIX 16 FITS ...\n", side, side);
    if (!WriteFits(file, side)) {
        std::fprintf(stderr, "could not write %s\n", file.c_str());
        return 2;
    }
    std::printf("file %.1f MiB\n", double(fs::file_size(file)) / (1024.0 * 1024.0));
    {
        std::ofstream policy(folder.Path() / "policy.xml");
        policy << "<policymap>\n"
                  "  <policy domain=\"resource\" name=\"memory\" value=\"4GiB\"/>\n"
                  "  <policy domain=\"resource\" name=\"map\" value=\"4GiB\"/>\n"
                  "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
                  "  <policy domain=\"resource\" name=\"disk\" value=\"8GiB\"/>\n"
                  "</policymap>\n";
    }
    const int ours = RunChild(file, side);
    RunConvert(file, side);
    return ours == 0 ? 0 : 1;
}
