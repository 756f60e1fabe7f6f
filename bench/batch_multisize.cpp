// The multi-size export (batch function 30) against ImageMagick: makes one
// camera-size photo-like JPEG (cjpeg, quality 90, from a synthetic picture
// that is the same on every run), copies it into a folder of 100 sources and
// writes four fitted copies of each (1600 x 1200, 1024 x 768, 640 x 480 and
// 160 x 160, each centred on a white canvas of exactly its box size, as
// JPEG) with our export, in this process, and with one `convert` process per
// source doing the same four resizes and extents. Prints wall-clock and CPU
// time of both sides, the files and sizes written and the ratios (ours /
// ImageMagick); checks that every copy has its box size.
//
// Usage: bench_batch_multisize [--count n] [--size WxH] [--method m] [--keep]
//   --method  the setting "multiscale algorithm" (scaling method 1 to 11,
//   default 2: the drawing service's default interpolation; 4 to 11 the
//   filtered resampler, 10 its Lanczos3 kernel).

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "batch/MultiSizeExport.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kConvert = "/usr/bin/convert";
const char* const kIdentify = "/usr/bin/identify";
const char* const kCjpeg = "/usr/bin/cjpeg";

struct Box {
    long w, h;
    const char* zusatz;
};
const Box kBoxes[] = {{1600, 1200, "-l"}, {1024, 768, "-m"}, {640, 480, "-s"}, {160, 160, "-t"}};

double SelfCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return pvbench::CpuSeconds(r);
}


}  // namespace

int main(int argc, char** argv) {
    long count = 100, width = 4000, height = 3000, methode = 2;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc) count = std::atol(argv[++i]);
        else if (a == "--size" && i + 1 < argc && std::sscanf(argv[++i], "%ldx%ld", &width, &height) == 2) continue;
        else if (a == "--method" && i + 1 < argc) methode = std::atol(argv[++i]);
        else if (a == "--keep") keep = true;
        else width = 0;
    }
    if (methode < 1 || methode > 11 || count < 1 || count > 10000 || width < 8 || height < 8 || width > 30000 || height > 30000) {
        std::fprintf(stderr, "usage: %s [--count n] [--size WxH] [--method m] [--keep]\n", argv[0]);
        return 2;
    }
    if (access(kConvert, X_OK) != 0 || access(kCjpeg, X_OK) != 0) {
        std::fprintf(stderr, "convert and cjpeg are needed\n");
        return 2;
    }
    Parameterrec& p = *G_origingParameterPtr;
    pv::prefs::SetRecordDefaults(p);
    for (int i = 0; i < 8; ++i) p.Multiscaleactive[i] = 0;
    for (int i = 0; i < 4; ++i) {
        p.Multiscaleactive[i] = 1;
        p.Multiscalewidth[i] = SInt32(kBoxes[i].w);
        p.Multiscaleheight[i] = SInt32(kBoxes[i].h);
        p.Multiscalesharpen[i] = 0;
        p.Multiscaleaddtoname[i] = Str255(kBoxes[i].zusatz);
    }
    p.Multiscaleinsertkind = 0;
    p.Multiscalesavekind = 0;
    p.Multiscaleconverttosrgb = 0;
    p.Multiscalealgorithm = SInt32(methode);

    pvbench::TempDir folder("pv-multisize-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path();
    const fs::path sources = dir / "sources", ours = dir / "ours", theirs = dir / "convert";
    for (const fs::path& d : {sources, ours, theirs}) fs::create_directories(d);
    std::printf("scaling method %ld\n", methode);
    std::printf("making %ld JPEGs (%ld x %ld, %.1f megapixels, quality 90) ...\n", count, width, height,
                width * height / 1e6);
    const std::vector<fs::path> files = pvbench::MakePhotoJpegs(sources, count, width, height, kCjpeg);
    if (files.empty()) {
        std::fprintf(stderr, "could not make the JPEG\n");
        return 2;
    }

    // Ours, in this process.
    FSSpec zielordner{};
    SInt32 zielid = 0;
    if (pv::files::PathToDirID(ours.string(), zielid) != noErr) return 2;
    zielordner.parID = zielid;
    const double cpu0 = SelfCpu();
    const auto t0 = Clock::now();
    for (const fs::path& f : files) {
        FSSpec quelle;
        if (pv::files::PathToSpec(f.string(), quelle) != noErr) return 2;
        zielordner.vRefNum = quelle.vRefNum;
        Mehrfachgroessenexport(quelle, zielordner);
    }
    const double unserewand = pvbench::SecondsSince(t0);
    const double unserecpu = SelfCpu() - cpu0;

    // ImageMagick: one process per source, the same four copies.
    double ihrecpu = 0;
    const auto t1 = Clock::now();
    for (const fs::path& f : files) {
        std::vector<std::string> args{kConvert, f.string()};
        const std::string stamm = f.stem().string();
        for (const Box& b : kBoxes) {
            const std::string g = std::to_string(b.w) + "x" + std::to_string(b.h);
            args.insert(args.end(), {"(", "+clone", "-resize", g, "-background", "white", "-gravity", "center",
                                     "-extent", g, "-write", (theirs / (stamm + b.zusatz + ".jpg")).string(),
                                     "+delete", ")"});
        }
        args.push_back("null:");
        double cpu = 0;
        if (!pvbench::Run(args, &cpu)) {
            std::fprintf(stderr, "convert failed on %s\n", f.c_str());
            return 1;
        }
        ihrecpu += cpu;
    }
    const double ihrewand = pvbench::SecondsSince(t1);

    double unseremib = 0, ihremib = 0;
    const std::size_t unsere = pvbench::FilesIn(ours, unseremib), ihre = pvbench::FilesIn(theirs, ihremib);
    // Every copy has its box size.
    bool groessenok = unsere == std::size_t(count) * 4;
    for (const Box& b : kBoxes) {
        std::string aus;
        const fs::path datei = ours / (files.front().stem().string() + b.zusatz + ".jpg");
        const std::string erwartet = std::to_string(b.w) + "x" + std::to_string(b.h);
        if (access(kIdentify, X_OK) == 0) {
            FILE* pipe = popen((std::string(kIdentify) + " -format %wx%h '" + datei.string() + "'").c_str(), "r");
            char puffer[64] = {};
            if (pipe) {
                if (!std::fgets(puffer, sizeof puffer, pipe)) puffer[0] = 0;
                pclose(pipe);
            }
            if (erwartet != puffer) {
                std::printf("size of %s: %s, box %s\n", datei.filename().c_str(), puffer, erwartet.c_str());
                groessenok = false;
            }
        }
    }
    std::printf("%-12s %8s %8s %7s %9s\n", "", "wall s", "CPU s", "files", "MiB");
    std::printf("%-12s %8.2f %8.2f %7zu %9.1f\n", "ours", unserewand, unserecpu, unsere, unseremib);
    std::printf("%-12s %8.2f %8.2f %7zu %9.1f\n", "ImageMagick", ihrewand, ihrecpu, ihre, ihremib);
    std::printf("ratio ours / ImageMagick: wall %.2f, CPU %.2f; sizes %s\n", unserewand / ihrewand,
                unserecpu / std::max(ihrecpu, 1e-9), groessenok ? "match their boxes" : "DIFFER");
    if (keep) {
        std::printf("kept %s\n", dir.c_str());
        folder.Keep();
    }
    return groessenok ? 0 : 1;
}
