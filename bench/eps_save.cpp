// Saving a large image as EPS: a 6000 x 4000 photo-like 32-bit image written
// by Epsfeinpacken as run-length coded hexadecimal (method 1) and as JPEG
// (method 2), no preview, beside ImageMagick's convert writing the same
// pixels (given as a binary PPM, read inside its time) as eps2: and eps3:.
// Each runs the given number of times and the best counts; prints times,
// file sizes and our peak resident memory.
//
// Usage: bench_eps_save [width height] [--runs n]

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "formats/vector/EpsWriter.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/Bildrec.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    long w = 6000, h = 4000;
    int runs = 2;
    if (!pvbench::SizeAndRuns(argc, argv, w, h, runs)) return 2;
    const SInt32 width = SInt32(w), height = SInt32(h);
    Parameterrec& prefs = *G_origingParameterPtr;
    pv::prefs::SetRecordDefaults(prefs);
    prefs.Saveepsaddpreview = 0;

    const pvtest::TempDir folder("pv-eps-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path(), ppm = dir / "in.ppm";
    const std::vector<UInt8> rgb = pvbench::PhotoRgb(width, height, 7);
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, width, height, 32, nullptr) != 0 || !gw || !pvbench::FillGWorld(gw, rgb, width, height)) {
        std::fprintf(stderr, "no memory for the image\n");
        return 2;
    }
    auto image = std::make_unique<Bildrec>();
    image->Bildbreite = width, image->Bildhoehe = height, image->Bildtiefe = 32;
    image->Aufloesungx = image->Aufloesungy = 72.0;
    std::printf("%d x %d pixels (%.1f megapixels), best of %d runs\n", int(width), int(height),
                double(width) * height / 1e6, runs);

    bool alle = true;
    for (const int methode : {1, 2}) {
        prefs.Saveepsmethod = methode;
        const fs::path ours = dir / (methode == 1 ? "ours-rle.eps" : "ours-jpeg.eps");
        FSSpec spec{};
        pv::files::PathToSpec(ours.string(), spec);
        double best = 1e30;
        bool ok = true;
        pvbench::ResetPeak();
        for (int i = 0; i < runs && ok; ++i) {
            const auto start = pvbench::Clock::now();
            ok = Epsfeinpacken(image.get(), gw, width, height, spec, 1, nullptr);
            best = std::min(best, pvbench::SecondsSince(start));
        }
        alle = alle && ok;
        std::printf("Epsfeinpacken, %-15s %7.3f s  %8.2f MiB  peak RSS %ld KiB%s\n",
                    methode == 1 ? "run-length hex:" : "JPEG:", ok ? best : 0.0, pvbench::FileMiB(ours),
                    pvbench::StatusKilobytes("VmHWM:"), ok ? "" : "  FAILED");
    }
    PrvDisposeGWorld(&gw);

    if (!pvbench::WritePpm(ppm, width, height, rgb)) return 1;
    for (const char* coder : {"eps2:", "eps3:"}) {
        const fs::path theirs = dir / (std::string(coder, 4) + ".eps");
        const double t = pvbench::BestRun({"/usr/bin/convert", ppm.string(), coder + theirs.string()}, runs);
        if (t < 0)
            std::printf("convert %s failed\n", coder);
        else
            std::printf("convert %-22s %7.3f s  %8.2f MiB (reads the PPM too)\n", coder, t, pvbench::FileMiB(theirs));
    }
    return alle ? 0 : 1;
}
