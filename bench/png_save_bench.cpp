// Saving a large RGB image as PNG: makes a 6000 x 4000 32-bit image of
// photo-like content (smooth gradients with fine noise, the same on every
// run), writes it with Pngeinpacken at the default settings into a temporary
// folder, and compares with ImageMagick's convert turning the same pixels,
// given as a binary PPM, into a PNG at its default level. The PPM is written
// before the clock starts; convert's time includes reading it. Each side
// runs three times and the best time counts. Prints both times, both file
// sizes and the ratio of the times (ours / convert); the target is a ratio
// of at most 1.
//
// Usage: bench_png_save_bench [width height] [--filter n] [--runs n]
//        (--filter overrides "save png filter" of the defaults, 0 to 5)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "formats/core/CoreWriters.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/Bildrec.h"

// The benchmarks time the outside programs too: never their cached answers.
#define PV_NO_JUDGE_CACHE
#include "../tests/support/process.h"
#include "../tests/support/temp_dir.h"


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kConvert = "/usr/bin/convert";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Photo-like pixels: three slow gradients and waves per channel with a
// little noise on top, as a sensor leaves it.
void Fill(GWorldPtr gw, long width, long height) {
    PrvLockGWorld(gw);
    auto* base = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw));
    const long rowBytes = PrvGetRowBytes(gw);
    UInt32 state = 0x12345678u;
    for (long y = 0; y < height; ++y) {
        UInt8* p = base + y * rowBytes;
        const double fy = double(y) / double(height);
        for (long x = 0; x < width; ++x, p += 4) {
            const double fx = double(x) / double(width);
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int n1 = int(state & 7) - 3, n2 = int((state >> 3) & 7) - 3, n3 = int((state >> 6) & 7) - 3;
            const double r = 40 + 150 * fx + 40 * std::sin(fy * 7.0 + fx * 3.0);
            const double g = 60 + 120 * fy + 35 * std::cos(fx * 5.0 - fy * 2.0);
            const double b = 90 + 80 * (1 - fx) * fy + 30 * std::sin((fx + fy) * 9.0);
            p[0] = 0;
            p[1] = UInt8(std::clamp(int(r) + n1, 0, 255));
            p[2] = UInt8(std::clamp(int(g) + n2, 0, 255));
            p[3] = UInt8(std::clamp(int(b) + n3, 0, 255));
        }
    }
    PrvUnlockGWorld(gw);
}

bool WritePpm(const fs::path& path, GWorldPtr gw, long width, long height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    PrvLockGWorld(gw);
    const auto* base = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
    const long rowBytes = PrvGetRowBytes(gw);
    std::vector<char> row(std::size_t(width) * 3);
    for (long y = 0; y < height; ++y) {
        const UInt8* p = base + y * rowBytes;
        for (long x = 0; x < width; ++x) std::memcpy(&row[std::size_t(x) * 3], p + 4 * x + 1, 3);
        out.write(row.data(), std::streamsize(row.size()));
    }
    PrvUnlockGWorld(gw);
    return bool(out);
}

bool Run(const std::vector<std::string>& args) {
    pvtest::ProcessOptions options;
    options.in = pvtest::Stream::Inherit();
    return pvtest::RunProcess(args, options).Ok();
}

}  // namespace

int main(int argc, char** argv) {
    long width = 6000, height = 4000;
    int filter = -1, runs = 3;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--filter" && i + 1 < argc) {
            filter = std::atoi(argv[++i]);
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            rest.push_back(a);
        }
    }
    if (rest.size() == 2) {
        width = std::atol(rest[0].c_str());
        height = std::atol(rest[1].c_str());
    }
    if (width < 8 || height < 8 || width > 30000 || height > 30000 || filter > 5) {
        std::fprintf(stderr, "usage: %s [width height] [--filter 0..5] [--runs n]\n", argv[0]);
        return 2;
    }

    Parameterrec& prefs = *G_origingParameterPtr;
    pv::prefs::SetRecordDefaults(prefs);
    if (filter >= 0) prefs.Savepngfilter = filter;
    std::printf("settings: save png filter %d, interlace %d, store icc %d (defaults%s)\n", int(prefs.Savepngfilter),
                int(prefs.Savepnginterlace), int(prefs.Savepngstoreicc), filter >= 0 ? ", filter overridden" : "");

    const pvtest::TempDir folder("pv-png-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path();
    const fs::path ours = dir / "ours.png", ppm = dir / "in.ppm", theirs = dir / "convert.png";

    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, SInt32(width), SInt32(height), 32, nullptr) != 0 || !gw) {
        std::fprintf(stderr, "no memory for the image\n");
        return 2;
    }
    std::printf("making a %ld x %ld RGB image (%.1f megapixels) ...\n", width, height, width * height / 1e6);
    Fill(gw, width, height);
    auto image = std::make_unique<Bildrec>();
    image->Bildbreite = SInt32(width);
    image->Bildhoehe = SInt32(height);
    image->Bildtiefe = 32;
    image->Aufloesungx = image->Aufloesungy = 72.0;

    FSSpec spec;
    const OSErr specErr = pv::files::PathToSpec(ours.string(), spec);
    if (specErr != noErr && specErr != fnfErr) {
        std::fprintf(stderr, "no FSSpec for %s\n", ours.c_str());
        return 2;
    }
    double best = 1e30;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        const auto start = Clock::now();
        ok = Pngeinpacken(image.get(), gw, SInt32(width), SInt32(height), spec, 1, nullptr);
        best = std::min(best, Seconds(start));
    }
    if (!ok) std::fprintf(stderr, "Pngeinpacken failed\n");

    bool theirsOk = access(kConvert, X_OK) == 0 && WritePpm(ppm, gw, width, height);
    double bestTheirs = 1e30;
    for (int i = 0; i < runs && theirsOk; ++i) {
        const auto start = Clock::now();
        theirsOk = Run({kConvert, ppm.string(), theirs.string()});
        bestTheirs = std::min(bestTheirs, Seconds(start));
    }
    PrvDisposeGWorld(&gw);

    std::printf("Pngeinpacken:                 %7.3f s  %8.2f MiB\n", ok ? best : 0.0, pvbench::FileMiB(ours));
    if (theirsOk) {
        std::printf("convert (reads the PPM too):  %7.3f s  %8.2f MiB\n", bestTheirs, pvbench::FileMiB(theirs));
        if (ok) std::printf("ratio (ours / convert): %.3f  (best of %d runs each)\n", best / bestTheirs, runs);
    } else {
        std::printf("convert: not available or failed\n");
    }
    return ok && theirsOk ? 0 : 1;
}
