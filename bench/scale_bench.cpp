// Filtered scaling of a 24-megapixel picture (6000 x 4000) to half its size,
// timed against ImageMagick's resize with the same kernel on the same
// picture.
//
// Our side: Gworldskalierensoft on a 32-bit buffer (new buffer, work memory
// and both passes). ImageMagick's side: the picture is first put into
// ImageMagick's own memory-mapped pixel cache (in.mpc), so that reading it
// costs next to nothing, and the result is thrown away (null:); the time
// of "convert in.mpc -filter F -resize 50% null:" minus that of "convert
// in.mpc null:" is its resize. Each figure is the best of a few runs, which
// keeps the figures usable on a machine that is busy with other work.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "effects/Scaling.h"
#include "bridges/Resampling.h"

namespace {

constexpr SInt32 kBreite = 6000;
constexpr SInt32 kHoehe = 4000;
constexpr int kLaeufe = 5;
const char* const kConvert = "/usr/bin/convert";

struct Ergebnis {
    double unsere = 0;
    double imagemagick = 0;
};

Ergebnis Messen(const std::vector<UInt8>& rgb, const std::string& ordner, SInt32 kern, const char* filter) {
    Ergebnis e;
    e.unsere = 1e30;
    for (int i = 0; i < kLaeufe; ++i) {
        GWorldPtr gw = nullptr;
        CTabHandle tabelle = nullptr;
        if (PrvNewGWorldFromData(&gw, &tabelle, kBreite, kHoehe, 24, nullptr, rgb.data(), kBreite * 3) != 0) {
            std::printf("could not make the %d x %d buffer\n", int(kBreite), int(kHoehe));
            return e;
        }
        const auto start = pvbench::Clock::now();
        const SInt16 status = Gworldskalierensoft(gw, nullptr, kBreite / 2, kHoehe / 2, kern, 0, 0, nullptr);
        const double t = pvbench::SecondsSince(start);
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&tabelle);
        if (status != 0) {
            std::printf("scaling failed with status %d\n", int(status));
            return e;
        }
        e.unsere = std::min(e.unsere, t);
    }
    const std::string ein = ordner + "/in.mpc";
    const double mitresize = pvbench::BestRun({kConvert, ein, "-filter", filter, "-resize", "50%", "null:"}, kLaeufe);
    const double ohne = pvbench::BestRun({kConvert, ein, "null:"}, kLaeufe);
    e.imagemagick = mitresize < 0 || ohne < 0 ? -1 : std::max(0.001, mitresize - ohne);
    return e;
}

}  // namespace

int main() {
    const pvtest::TempDir folder("pv-scale-bench");
    const std::string ordner = folder.String();
    if (!folder.Made()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const std::vector<UInt8> rgb = pvbench::PhotoRgb(kBreite, kHoehe, 20240601);
    pvbench::WritePpm(ordner + "/in.ppm", kBreite, kHoehe, rgb);
    if (!pvbench::Run({kConvert, ordner + "/in.ppm", ordner + "/in.mpc"}, nullptr, {}, true)) {
        std::printf("ImageMagick could not read the picture\n");
        return 1;
    }
    std::printf("%d x %d to %d x %d, %u hardware threads, best of %d runs\n", int(kBreite), int(kHoehe),
                int(kBreite / 2), int(kHoehe / 2), std::thread::hardware_concurrency(), kLaeufe);
    const struct {
        SInt32 kern;
        const char* name;
        const char* filter;
    } faelle[] = {
        {kResampleLanczos3, "Lanczos3", "Lanczos"},
        {kResampleMitchell, "Mitchell", "Mitchell"},
        {kResampleTriangle, "triangle", "Triangle"},
    };
    int rc = 0;
    for (const auto& f : faelle) {
        const Ergebnis e = Messen(rgb, ordner, f.kern, f.filter);
        if (e.imagemagick < 0) {
            std::printf("%-9s ours %.3f s; ImageMagick could not be run\n", f.name, e.unsere);
            rc = 1;
            continue;
        }
        std::printf("%-9s ours %.3f s, ImageMagick resize %.3f s, ratio %.2f\n", f.name, e.unsere, e.imagemagick,
                    e.unsere / e.imagemagick);
    }
    return rc;
}
