// The Gaussian blur of the unsharp mask at radius 10 on a 24-megapixel
// picture (6000 x 4000), timed against ImageMagick blurring the same
// picture with the same Gaussian.
//
// Radius 10 is a standard deviation of 11 and a kernel of 45 taps
// (processing/GaussianBlur.h), ImageMagick's `-gaussian-blur 22x11`.
// Our side: PrvUnsharpRegion over the whole 32-bit buffer with amount -1
// (which leaves exactly the blur), into a second buffer made beforehand.
// ImageMagick's side: the picture is first put into its memory-mapped pixel
// cache (in.mpc) so that reading costs next to nothing, and the result is
// thrown away (null:); the time of "convert in.mpc -gaussian-blur 22x11
// null:" minus that of "convert in.mpc null:" is its blur. Also timed: our
// unsharp mask (Truecolorunsharpmask, copy included) against `-unsharp`.
//
// Usage: bench_gaussian_blur [--runs n]   (best of n runs, default 3)
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "processing/GaussianBlur.h"

namespace {

constexpr SInt32 kBreite = 6000;
constexpr SInt32 kHoehe = 4000;
constexpr double kRadius = 10;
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

// Photo-like pixels from a fixed seed: gradients, waves, a checker and noise.
std::vector<UInt8> Bild() {
    std::vector<UInt8> rgb(std::size_t(kBreite) * kHoehe * 3);
    std::mt19937 zufall(20261214);
    std::uniform_int_distribution<int> rauschen(-12, 12);
    for (SInt32 y = 0; y < kHoehe; ++y)
        for (SInt32 x = 0; x < kBreite; ++x) {
            UInt8* p = &rgb[(std::size_t(y) * kBreite + std::size_t(x)) * 3];
            const int r = 128 + int(100 * std::sin(x / 350.0) * std::cos(y / 410.0));
            const int g = (x * 255) / kBreite;
            const int b = 60 + ((x / 40 + y / 40) % 2) * 80 + (y * 60) / kHoehe;
            p[0] = UInt8(std::clamp(r + rauschen(zufall), 0, 255));
            p[1] = UInt8(std::clamp(g + rauschen(zufall), 0, 255));
            p[2] = UInt8(std::clamp(b + rauschen(zufall), 0, 255));
        }
    return rgb;
}

bool Fuellen(GWorldPtr gw, const std::vector<UInt8>& rgb) {
    pv::bridges::GWorldLock sperre(gw);
    auto* basis = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    if (!basis) return false;
    const std::size_t rb = std::size_t(PrvGetRowBytes(gw));
    for (SInt32 y = 0; y < kHoehe; ++y) {
        UInt8* z = basis + rb * std::size_t(y);
        const UInt8* q = &rgb[std::size_t(y) * kBreite * 3];
        for (SInt32 x = 0; x < kBreite; ++x) {
            z[4 * x] = 255;
            std::memcpy(z + 4 * x + 1, q + 3 * x, 3);
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int laeufe = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) laeufe = std::max(1, std::atoi(argv[i + 1]));
    char muster[] = "/tmp/pv-gauss-bench-XXXXXX";
    const char* ordner = mkdtemp(muster);
    if (!ordner) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const std::string ppm = std::string(ordner) + "/in.ppm", mpc = std::string(ordner) + "/in.mpc";
    const std::vector<UInt8> rgb = Bild();
    {
        std::ofstream aus(ppm, std::ios::binary);
        aus << "P6\n" << kBreite << " " << kHoehe << "\n255\n";
        aus.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    }
    if (!pvbench::Run({kConvert, ppm, mpc}, nullptr, {}, true)) {
        std::printf("ImageMagick could not read the picture\n");
        return 1;
    }

    GWorldPtr quelle = nullptr, ziel = nullptr;
    if (PrvNewGWorld(&quelle, kBreite, kHoehe, 32, nullptr) != 0 || PrvNewGWorld(&ziel, kBreite, kHoehe, 32, nullptr) != 0 ||
        !Fuellen(quelle, rgb)) {
        std::printf("could not make the %d x %d buffers\n", int(kBreite), int(kHoehe));
        return 1;
    }
    double blur = 1e30, unscharf = 1e30;
    for (int i = 0; i < laeufe; ++i) {
        auto start = Uhr::now();
        OSErr e = PrvUnsharpRegion(quelle, ziel, kBreite, kHoehe, 4, kRadius, -1.0, 0, 0, kBreite, 0, kHoehe, nullptr, 0);
        blur = std::min(blur, Sekunden(start));
        if (e != noErr) {
            std::printf("blur failed with %d\n", int(e));
            return 1;
        }
        Fuellen(ziel, rgb);
        start = Uhr::now();
        e = Truecolorunsharpmask(ziel, kRadius * 100, 100, 0);
        unscharf = std::min(unscharf, Sekunden(start));
        if (e != noErr) {
            std::printf("unsharp mask failed with %d\n", int(e));
            return 1;
        }
    }
    PrvDisposeGWorld(&quelle);
    PrvDisposeGWorld(&ziel);

    const std::string geometrie = "22x11";
    const double leer = Bestes({kConvert, mpc, "null:"}, laeufe);
    const double imblur = Bestes({kConvert, mpc, "-gaussian-blur", geometrie, "null:"}, laeufe);
    const double imunscharf = Bestes({kConvert, mpc, "-unsharp", geometrie + "+1+0", "null:"}, laeufe);
    cpu_set_t menge;
    CPU_ZERO(&menge);
    const int prozessoren = sched_getaffinity(0, sizeof menge, &menge) == 0 ? CPU_COUNT(&menge) : 0;
    std::printf("%d x %d, radius %g (sigma %g, 45 taps), %d processors available, best of %d runs\n", int(kBreite),
                int(kHoehe), kRadius, kRadius + 1, prozessoren, laeufe);
    int rc = 0;
    const struct {
        const char* name;
        double unsere, magick;
        const char* operation;
    } zeilen[] = {{"blur", blur, imblur, "-gaussian-blur 22x11"}, {"unsharp", unscharf, imunscharf, "-unsharp 22x11+1+0"}};
    for (const auto& z : zeilen) {
        if (z.magick < 0 || leer < 0) {
            std::printf("%-8s ours %.3f s; ImageMagick could not be run\n", z.name, z.unsere);
            rc = 1;
            continue;
        }
        const double m = std::max(0.001, z.magick - leer);
        std::printf("%-8s ours %.3f s, ImageMagick %s %.3f s, ratio %.3f\n", z.name, z.unsere, z.operation, m,
                    z.unsere / m);
    }
    std::error_code ec;
    std::filesystem::remove_all(ordner, ec);
    return rc;
}
