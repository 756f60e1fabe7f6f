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
// unsharp mask (Truecolorunsharpmask, in place) against `-unsharp`.
//
// Usage: bench_gaussian_blur [--runs n]   (best of n runs, default 3)
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "processing/GaussianBlur.h"

namespace {

constexpr SInt32 kBreite = 6000;
constexpr SInt32 kHoehe = 4000;
constexpr double kRadius = 10;
const char* const kConvert = "/usr/bin/convert";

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
    const std::vector<UInt8> rgb = pvbench::PhotoRgb(kBreite, kHoehe, 20261214);
    pvbench::WritePpm(ppm, kBreite, kHoehe, rgb);
    if (!pvbench::Run({kConvert, ppm, mpc}, nullptr, {}, true)) {
        std::printf("ImageMagick could not read the picture\n");
        return 1;
    }

    GWorldPtr quelle = nullptr, ziel = nullptr;
    if (PrvNewGWorld(&quelle, kBreite, kHoehe, 32, nullptr) != 0 || PrvNewGWorld(&ziel, kBreite, kHoehe, 32, nullptr) != 0 ||
        !pvbench::FillGWorld(quelle, rgb, kBreite, kHoehe)) {
        std::printf("could not make the %d x %d buffers\n", int(kBreite), int(kHoehe));
        return 1;
    }
    double blur = 1e30, unscharf = 1e30;
    for (int i = 0; i < laeufe; ++i) {
        auto start = pvbench::Clock::now();
        OSErr e = PrvUnsharpRegion(quelle, ziel, kBreite, kHoehe, 4, kRadius, -1.0, 0, 0, kBreite, 0, kHoehe, nullptr, 0);
        blur = std::min(blur, pvbench::SecondsSince(start));
        if (e != noErr) {
            std::printf("blur failed with %d\n", int(e));
            return 1;
        }
        pvbench::FillGWorld(ziel, rgb, kBreite, kHoehe);
        start = pvbench::Clock::now();
        e = Truecolorunsharpmask(ziel, kRadius * 100, 100, 0);
        unscharf = std::min(unscharf, pvbench::SecondsSince(start));
        if (e != noErr) {
            std::printf("unsharp mask failed with %d\n", int(e));
            return 1;
        }
    }
    PrvDisposeGWorld(&quelle);
    PrvDisposeGWorld(&ziel);

    const std::string geometrie = "22x11";
    const double leer = pvbench::BestRun({kConvert, mpc, "null:"}, laeufe);
    const double imblur = pvbench::BestRun({kConvert, mpc, "-gaussian-blur", geometrie, "null:"}, laeufe);
    const double imunscharf = pvbench::BestRun({kConvert, mpc, "-unsharp", geometrie + "+1+0", "null:"}, laeufe);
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
