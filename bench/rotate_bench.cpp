// Free rotation by 30 degrees of a 24-megapixel picture (6000 x 4000),
// timed against ImageMagick's "-rotate 30" on the same picture.
//
// Our side: Beliebigdrehenausfuehren on a 32-bit image record as the batch
// calls it (new buffer, background fill, the turn and the swap), smooth, with
// the own pixel loop (its rows spread over the processors) and with the
// drawing service. ImageMagick's side: the picture is first put into its
// memory-mapped pixel cache (in.mpc) so that reading it costs next to
// nothing, and the result is thrown away (null:); the time of "convert
// in.mpc -background ... -rotate 30 null:" minus that of "convert in.mpc
// null:" is its rotation. Each figure is the best of a few runs.
//
// Usage: bench_rotate_bench [--runs n]   (best of n runs, default 3)
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "prefs/Parameterrec.h"
#include "processing/FreeRotation.h"
#include "records/Bildrec.h"

namespace {

constexpr SInt32 kBreite = 6000;
constexpr SInt32 kHoehe = 4000;
constexpr double kWinkel = 30;
const char* const kConvert = "/usr/bin/convert";

// One turn of a fresh image record holding the picture; false when it failed.
bool Drehen(const std::vector<UInt8>& rgb, SInt32 algorithmus, double& sekunden) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    b->Bildbreite = kBreite;
    b->Bildhoehe = kHoehe;
    b->Bildtiefe = 32;
    b->Hintergrundfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    b->Filmtyp = FourCC("    ");
    bool ok = PrvNewGWorld(&b->Bildgworld, kBreite, kHoehe, 32, nullptr) == noErr &&
              pvbench::FillGWorld(b->Bildgworld, rgb, kBreite, kHoehe);
    if (ok) {
        G_origingParameterPtr->Editrotatealgorithm = algorithmus;
        const auto start = pvbench::Clock::now();
        // ImageMagick turns clockwise for a positive angle, we counter-clockwise.
        ok = Beliebigdrehenausfuehren(b, true, -kWinkel, true, false) == noErr;
        sekunden = pvbench::SecondsSince(start);
    }
    PrvDisposeGWorld(&b->Bildgworld);
    Disposebildptr(b);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int laeufe = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0) laeufe = std::max(1, std::atoi(argv[i + 1]));
    const pvtest::TempDir folder("pv-rotate-bench");
    if (!folder.Made()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const std::string ppm = folder.String() + "/in.ppm", mpc = folder.String() + "/in.mpc";
    const std::vector<UInt8> rgb = pvbench::PhotoRgb(kBreite, kHoehe, 20261215);
    if (!pvbench::WritePpm(ppm, kBreite, kHoehe, rgb) || !pvbench::Run({kConvert, ppm, mpc}, nullptr, {}, true)) {
        std::printf("ImageMagick could not read the picture\n");
        return 1;
    }
    Parameterrec& p = *G_origingParameterPtr;
    p.Cropautocropwhitemargins = 0;
    p.Editrotatekeepproportions = 0;

    const double leer = pvbench::BestRun({kConvert, mpc, "null:"}, laeufe);
    const double mitdrehung =
        pvbench::BestRun({kConvert, mpc, "-background", "white", "-rotate", "30", "null:"}, laeufe);
    cpu_set_t menge;
    CPU_ZERO(&menge);
    const int prozessoren = sched_getaffinity(0, sizeof menge, &menge) == 0 ? CPU_COUNT(&menge) : 0;
    std::printf("%d x %d turned by %g degrees, smooth, %d processors available, best of %d runs\n", int(kBreite),
                int(kHoehe), kWinkel, prozessoren, laeufe);
    const double magick = leer < 0 || mitdrehung < 0 ? -1 : std::max(0.001, mitdrehung - leer);
    int rc = 0;
    const struct {
        SInt32 algorithmus;
        const char* name;
    } wege[] = {{1, "own pixel loop"}, {0, "drawing service"}};
    for (const auto& w : wege) {
        double best = 1e30;
        bool ok = true;
        for (int i = 0; i < laeufe && ok; ++i) {
            double t = 0;
            ok = Drehen(rgb, w.algorithmus, t);
            best = std::min(best, t);
        }
        if (!ok) {
            std::printf("%-16s failed\n", w.name);
            rc = 1;
            continue;
        }
        if (magick < 0) {
            std::printf("%-16s ours %.3f s; ImageMagick could not be run\n", w.name, best);
            rc = 1;
            continue;
        }
        std::printf("%-16s ours %.3f s, ImageMagick -rotate 30 %.3f s, ratio %.3f\n", w.name, best, magick,
                    best / magick);
    }
    return rc;
}
