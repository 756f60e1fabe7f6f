// Levels and gamma on a 24-megapixel picture (6000 x 4000, 32-bit) against
// ImageMagick doing the same to the same picture.
//
// Our side: Truecolorlevelsregeln (black 20, white 230, gamma 0.8) and
// Gammakorrigieren (change 0.25, ImageMagick's -gamma 0.8) on the image's
// buffer in memory, and for reference the brightness and contrast tables
// (Truecolorregeln); the pixel loops run on the threads the process may use.
// ImageMagick's side: the picture is first put into its memory-mapped pixel
// cache (in.mpc) so that reading costs next to nothing and the result is
// thrown away (null:); the time of "convert in.mpc -level ... null:" minus
// that of "convert in.mpc null:" is its levels, likewise for -gamma.
//
// Usage: bench_adjust_bench [--runs n]   (best of n runs, default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "processing/GammaCorrection.h"
#include "processing/SliderAdjustment.h"

namespace {

constexpr long kBreite = 6000;
constexpr long kHoehe = 4000;
const char* const kConvert = "/usr/bin/convert";

using Uhr = std::chrono::steady_clock;
double Sekunden(Uhr::time_point start) { return std::chrono::duration<double>(Uhr::now() - start).count(); }

double Bestes(const std::vector<std::string>& args, int laeufe) {
    double best = 1e30;
    for (int i = 0; i < laeufe; ++i) {
        const auto start = Uhr::now();
        if (!pvbench::Run(args, nullptr, {}, true)) return -1;
        best = std::min(best, Sekunden(start));
    }
    return best;
}

// The binary PPM's pixels into a 32-bit buffer (alpha 255).
bool Laden(const std::filesystem::path& ppm, GWorldPtr gw) {
    std::ifstream in(ppm, std::ios::binary);
    std::string kennung;
    long w = 0, h = 0, max = 0;
    in >> kennung >> w >> h >> max;
    in.get();
    if (kennung != "P6" || w != kBreite || h != kHoehe || max != 255) return false;
    std::vector<unsigned char> zeile(std::size_t(w) * 3);
    pv::bridges::GWorldLock sperre(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
    for (long y = 0; y < h; ++y) {
        if (!in.read(reinterpret_cast<char*>(zeile.data()), std::streamsize(zeile.size()))) return false;
        UInt8* z = basis + rb * std::size_t(y);
        for (long x = 0; x < w; ++x) {
            z[4 * x] = 255;
            std::memcpy(z + 4 * x + 1, &zeile[std::size_t(x) * 3], 3);
        }
    }
    return true;
}

template <typename F>
double Unsere(GWorldPtr gw, const std::filesystem::path& ppm, int laeufe, F f) {
    double best = 1e30;
    for (int i = 0; i < laeufe; ++i) {
        if (!Laden(ppm, gw)) return -1;
        const auto start = Uhr::now();
        f();
        best = std::min(best, Sekunden(start));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int laeufe = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) laeufe = std::max(1, std::atoi(argv[i + 1]));
    pvbench::TempDir dir("pv-adjust-bench");
    const std::filesystem::path ppm = dir / "in.ppm", mpc = dir / "in.mpc";
    if (!pvbench::WritePhotoPpm(ppm, kBreite, kHoehe)) {
        std::fprintf(stderr, "cannot write %s\n", ppm.c_str());
        return 1;
    }
    if (!pvbench::Run({kConvert, ppm.string(), mpc.string()}, nullptr, {}, true)) {
        std::fprintf(stderr, "ImageMagick is not available\n");
        return 1;
    }
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, kBreite, kHoehe, 32, nullptr) != 0) {
        std::fprintf(stderr, "no memory for the picture\n");
        return 1;
    }

    const double leer = Bestes({kConvert, mpc.string(), "null:"}, laeufe);
    const std::string punkte = std::to_string(20 * 100.0 / 255) + "%," + std::to_string(230 * 100.0 / 255) + "%,0.8";
    const double imlevel = Bestes({kConvert, mpc.string(), "-level", punkte, "null:"}, laeufe) - leer;
    const double imgamma = Bestes({kConvert, mpc.string(), "-gamma", "0.8", "null:"}, laeufe) - leer;

    const double level = Unsere(gw, ppm, laeufe, [&] { Truecolorlevelsregeln(gw, 20, 230, 0.8); });
    const double gamma = Unsere(gw, ppm, laeufe, [&] { Gammakorrigieren(0.25, nullptr, gw); });
    const double regeln =
        Unsere(gw, ppm, laeufe, [&] { Truecolorregeln(gw, 10, 10, 10, 1.2, 1.2, 1.2, 1.0); });
    PrvDisposeGWorld(&gw);

    std::printf("%ld x %ld pixels, best of %d runs (ImageMagick: its operator's time, reading subtracted %.3f s)\n",
                kBreite, kHoehe, laeufe, leer);
    std::printf("%-22s %10s %12s %8s\n", "operation", "ours (s)", "convert (s)", "ratio");
    std::printf("%-22s %10.3f %12.3f %8.2f\n", "levels 20,230,0.8", level, imlevel, level / imlevel);
    std::printf("%-22s %10.3f %12.3f %8.2f\n", "gamma (IM -gamma 0.8)", gamma, imgamma, gamma / imgamma);
    std::printf("%-22s %10.3f %12s %8s\n", "brightness/contrast", regeln, "-", "-");
    return 0;
}
