// Rendering a large Windows metafile beside libwmf's wmf2gd: writes a
// placeable metafile of 8,000 x 6,000 units at 72 units per inch (so both
// sides make an image 8,000 pixels wide) holding n shapes (default 50,000:
// filled rectangles, polygons, polylines, hollow ellipses and short texts in
// turn, with their pens and brushes), then times our reader on the file in
// memory (scan and replay into a 32-bit image; limits 8,000 x 8,000) and
// `wmf2gd -t png` on the same file. wmf2gd also encodes its PNG, so its
// figure includes that; both print the best of the runs.
//
// Usage: bench_wmf_render [shapes] [--runs n]   (default 50000, 3 runs)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "formats/vector/VectorReaders.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

#include "BenchSupport.h"
#include "WmfSource.h"

namespace {

namespace fs = std::filesystem;

std::vector<UInt8> LargeMetafile(long shapes) { return pvbench::wmf::Metafile(shapes, 8000, 6000); }

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    const std::vector<int> numbers = pvbench::NumbersAndRuns(argc, argv, runs);
    const long shapes = numbers.empty() ? 50000 : numbers[0];
    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    G_origingParameterPtr->Miscverboseconsole = 0;
    const pvtest::TempDir folder("pv-wmf-bench");
    if (!folder.Made()) return 2;
    const fs::path file = folder.Path() / "large.wmf";
    std::vector<UInt8> data = LargeMetafile(shapes);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    std::printf("metafile of %ld shapes, %.1f MiB, 8000 x 6000 units\n", shapes, data.size() / (1024.0 * 1024.0));

    double best = 1e30;
    SInt32 width = 0, height = 0;
    for (int r = 0; r < runs; ++r) {
        Bildrec* image = nullptr;
        Initbildptr(image);
        if (!image) return 2;
        bool reported = false;
        const auto start = pvbench::Clock::now();
        const bool ok = Wmfauspacken(image, reinterpret_cast<Ptr>(data.data()), SInt32(data.size()),
                                     Str255("large.wmf"), 1, nullptr, true, 8000, 8000, reported);
        const double seconds = pvbench::SecondsSince(start);
        width = image->Bildbreite;
        height = image->Bildhoehe;
        Fensterinhaltloeschen(image);
        if (!ok) {
            std::printf("ours: FAILED\n");
            return 1;
        }
        best = std::min(best, seconds);
    }
    std::printf("ours:    %.3f s  (%d x %d, best of %d)\n", best, int(width), int(height), runs);
    if (access("/usr/bin/wmf2gd", X_OK) != 0) {
        std::printf("wmf2gd: not installed\n");
        return 0;
    }
    const double theirs =
        pvbench::BestRun({"/usr/bin/wmf2gd", "-t", "png", "-o", (folder.Path() / "gd.png").string(), file.string()},
                         runs);
    if (theirs < 0) {
        std::printf("wmf2gd: FAILED\n");
        return 0;
    }
    std::printf("wmf2gd:  %.3f s  (PNG written, best of %d)\nratio:   %.2f\n", theirs, runs, best / theirs);
    return 0;
}
