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

namespace {

namespace fs = std::filesystem;

void W16(std::vector<UInt8>& d, long v) {
    d.push_back(UInt8(v));
    d.push_back(UInt8((unsigned long)v >> 8));
}
void W32(std::vector<UInt8>& d, long v) {
    W16(d, v & 0xFFFF);
    W16(d, ((unsigned long)v >> 16) & 0xFFFF);
}
void Record(std::vector<UInt8>& d, int function, const std::vector<long>& words) {
    W32(d, long(3 + words.size()));
    W16(d, function);
    for (long w : words) W16(d, w);
}

std::vector<UInt8> LargeMetafile(long shapes) {
    std::vector<UInt8> body;
    const long width = 8000, height = 6000;
    unsigned seed = 12345;
    auto next = [&seed](long n) {
        seed = seed * 1103515245u + 12345u;
        return long((seed >> 8) % unsigned(n));
    };
    Record(body, 0x020B, {0, 0});
    Record(body, 0x020C, {height, width});
    // A white frame around the whole box: the drawing spans it.
    Record(body, 0x02FA, {0, 1, 0, 0xFFFF, 0xFF});
    Record(body, 0x012D, {0});
    Record(body, 0x041B, {height, width, 0, 0});
    Record(body, 0x01F0, {0});
    // A pen, a brush and a font in slots 0 to 2, made anew for each shape.
    for (long i = 0; i < shapes; ++i) {
        const long x = next(width - 200), y = next(height - 200), w = 20 + next(180), h = 20 + next(180);
        const long colour = next(0xFFFFFF);
        Record(body, 0x02FA, {0, 1 + next(4), 0, colour & 0xFFFF, colour >> 16});
        Record(body, 0x02FC, {i % 5 == 3 ? 1 : 0, (colour >> 4) & 0xFFFF, (colour >> 12) & 0xFF, 0});
        Record(body, 0x012D, {0});
        Record(body, 0x012D, {1});
        switch (i % 5) {
        case 0: Record(body, 0x041B, {y + h, x + w, y, x}); break;
        case 1: Record(body, 0x0324, {4, x, y, x + w, y + h / 3, x + w / 2, y + h, x, y + h / 2}); break;
        case 2: Record(body, 0x0325, {5, x, y, x + w, y, x, y + h / 2, x + w, y + h / 2, x, y + h}); break;
        case 3: Record(body, 0x0418, {y + h, x + w, y, x}); break;
        default: {
            Record(body, 0x0209, {colour & 0xFFFF, colour >> 16});
            Record(body, 0x0521, {4, 'M' | 'e' << 8, 't' | 'a' << 8, y + 20, x});
            break;
        }
        }
        Record(body, 0x01F0, {0});
        Record(body, 0x01F0, {1});
    }
    Record(body, 0x0000, {});
    std::vector<UInt8> d;
    W32(d, long(0x9AC6CDD7L));
    W16(d, 0);
    for (long v : {0L, 0L, width, height, 72L}) W16(d, v);
    W32(d, 0);
    unsigned sum = 0;
    for (std::size_t i = 0; i < 20; i += 2) sum ^= unsigned(d[i] | d[i + 1] << 8);
    W16(d, long(sum));
    W16(d, 1);
    W16(d, 9);
    W16(d, 0x300);
    W32(d, long(9 + body.size() / 2));
    W16(d, 4);
    W32(d, 20);
    W16(d, 0);
    d.insert(d.end(), body.begin(), body.end());
    return d;
}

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
