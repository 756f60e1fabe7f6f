// The neighbourhood filters on a 24-megapixel picture (6000 x 4000) timed
// against ImageMagick doing the same operation on the same picture:
//   median 3 x 3   Truecolormedianregeln radius 1   -statistic Median 3x3
//   unsharp mask   Truecolorunsharpmask radius 1,   -unsharp 4x2+1+0
//                  amount 100 %, threshold 0
//   5 x 5 matrix   Matrixlisteanwenden24            -morphology Convolve 5x5:...
// ImageMagick's side reads the picture from its memory-mapped pixel cache
// (in.mpc) and throws the result away (null:); the time of the plain read
// ("convert in.mpc null:") is taken off. Our side filters a 32-bit buffer in
// memory (the picture is put back between runs, not timed). Both sides may
// use every processor the process may run on.
//
// Usage: bench_filters_bench [--runs n]   (best of n runs, default 3)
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
#include "platform/memory/MacMemory.h"
#include "processing/ConvolutionFilters.h"
#include "processing/GaussianBlur.h"
#include "processing/MedianFilters.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kBreite = 6000;
constexpr SInt32 kHoehe = 4000;
const char* const kConvert = "/usr/bin/convert";
// A 5 x 5 matrix with a sum of 16: a blur around a sharpened centre.
const SInt32 kMatrix[25] = {0, 1, 1, 1, 0, 1, -1, -2, -1, 1, 1, -2, 24, -2, 1, 1, -1, -2, -1, 1, 0, 1, 1, 1, 0};

}  // namespace

int main(int argc, char** argv) {
    int laeufe = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) laeufe = std::max(1, std::atoi(argv[i + 1]));
    char muster[] = "/tmp/pv-filters-bench-XXXXXX";
    const char* ordner = mkdtemp(muster);
    if (!ordner) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const std::string ppm = std::string(ordner) + "/in.ppm", mpc = std::string(ordner) + "/in.mpc";
    const std::vector<UInt8> rgb = pvbench::PhotoRgb(kBreite, kHoehe, 20261216);
    pvbench::WritePpm(ppm, kBreite, kHoehe, rgb);
    if (!pvbench::Run({kConvert, ppm, mpc}, nullptr, {}, true)) {
        std::printf("ImageMagick could not read the picture\n");
        return 1;
    }
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, kBreite, kHoehe, 32, nullptr) != 0 || !pvbench::FillGWorld(gw, rgb, kBreite, kHoehe)) {
        std::printf("could not make the %d x %d buffer\n", int(kBreite), int(kHoehe));
        return 1;
    }
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    bild->Bildbreite = kBreite;
    bild->Bildhoehe = kHoehe;
    bild->Bildtiefe = 32;
    bild->Bildgworld = gw;
    Matrixeintrag m;
    m.groesse = 5;
    m.gewichte.assign(kMatrix, kMatrix + 25);

    double median = 1e30, unscharf = 1e30, faltung = 1e30;
    for (int i = 0; i < laeufe; ++i) {
        pvbench::FillGWorld(gw, rgb, kBreite, kHoehe);
        auto start = pvbench::Clock::now();
        Truecolormedianregeln(gw, 1);
        median = std::min(median, pvbench::SecondsSince(start));
        pvbench::FillGWorld(gw, rgb, kBreite, kHoehe);
        start = pvbench::Clock::now();
        Truecolorunsharpmask(gw, 100, 100, 0);
        unscharf = std::min(unscharf, pvbench::SecondsSince(start));
        pvbench::FillGWorld(gw, rgb, kBreite, kHoehe);
        start = pvbench::Clock::now();
        Matrixlisteanwenden24(bild, m, false, 1, nullptr);
        faltung = std::min(faltung, pvbench::SecondsSince(start));
    }
    bild->Bildgworld = nullptr;
    DisposePtr(reinterpret_cast<Ptr>(bild));
    PrvDisposeGWorld(&gw);

    std::string kern = "5x5:";
    for (int i = 0; i < 25; ++i) kern += (i ? "," : "") + std::to_string(kMatrix[i] / 16.0);
    const double leer = pvbench::BestRun({kConvert, mpc, "null:"}, laeufe);
    const double immedian = pvbench::BestRun({kConvert, mpc, "-statistic", "Median", "3x3", "null:"}, laeufe);
    const double imunscharf = pvbench::BestRun({kConvert, mpc, "-unsharp", "4x2+1+0", "null:"}, laeufe);
    const double imfaltung = pvbench::BestRun({kConvert, mpc, "-morphology", "Convolve", kern, "null:"}, laeufe);
    cpu_set_t menge;
    CPU_ZERO(&menge);
    const int prozessoren = sched_getaffinity(0, sizeof menge, &menge) == 0 ? CPU_COUNT(&menge) : 0;
    std::printf("%d x %d, %d processors available, best of %d runs\n", int(kBreite), int(kHoehe), prozessoren, laeufe);
    int rc = 0;
    const struct {
        const char* name;
        double unsere, magick;
        const char* operation;
    } zeilen[] = {{"median 3x3", median, immedian, "-statistic Median 3x3"},
                  {"unsharp", unscharf, imunscharf, "-unsharp 4x2+1+0"},
                  {"5x5 matrix", faltung, imfaltung, "-morphology Convolve 5x5"}};
    for (const auto& z : zeilen) {
        if (z.magick < 0 || leer < 0) {
            std::printf("%-11s ours %.3f s; ImageMagick could not be run\n", z.name, z.unsere);
            rc = 1;
            continue;
        }
        const double im = std::max(0.001, z.magick - leer);
        std::printf("%-11s ours %.3f s, ImageMagick %s %.3f s, ratio %.3f\n", z.name, z.unsere, z.operation, im,
                    z.unsere / im);
    }
    std::error_code ec;
    std::filesystem::remove_all(ordner, ec);
    return rc;
}
