// Opening a large baseline JPEG and saving it as TIFF: makes a 6000 x 4000
// photo-like image (smooth gradients with fine noise, the same on every run),
// compresses it with cjpeg at quality 90 into a baseline JPEG, then times
// our path (the file read into memory, decoded by Jfifauspacken into an
// image record, written by Tiffeinpacken) against ImageMagick's convert
// turning the same JPEG into a TIFF. Three pairs, each writing the same kind
// of file on both sides: uncompressed; LZW without predictor (our "save tiff
// method" 3 against convert -compress lzw -define tiff:predictor=1); LZW with
// the horizontal predictor (method 4 against convert -compress lzw, whose
// default is predictor 2). The compression and predictor tags of both files
// are read back and printed, so a pair that does not match shows.
// The two sides take turns, several runs each, and the best time counts
// (wall clock, and CPU time: user + system of our process or of the convert
// child), so a load that comes and goes hits both alike. Prints both times,
// both file sizes and the ratios (ours / convert); the target is a wall-clock
// ratio of at most 1.
//
// Usage: bench_jpeg_to_tiff [width height] [--runs n]

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "formats/tiffjpeg/TiffJpegReaders.h"
#include "formats/tiffjpeg/TiffWriting.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kConvert = "/usr/bin/convert";
const char* const kCjpeg = "/usr/bin/cjpeg";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double OwnCpuSeconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return pvbench::CpuSeconds(r);
}

// Compression (259) and Predictor (317) of the first directory of a TIFF
// file, 0 where absent or unreadable; predictor 1 when only compression is
// there (the tag's default).
struct Tiffart {
    unsigned kompression = 0, predictor = 0;
};

Tiffart Tiffartlesen(const fs::path& p) {
    Tiffart art;
    std::ifstream f(p, std::ios::binary);
    unsigned char kopf[8];
    if (!f.read(reinterpret_cast<char*>(kopf), 8)) return art;
    const bool le = kopf[0] == 'I';
    auto wert = [le](const unsigned char* b, int n) {
        unsigned long v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<unsigned long>(b[i]) << (le ? 8 * i : 8 * (n - 1 - i));
        return v;
    };
    unsigned char zahl[2];
    f.seekg(std::streamoff(wert(kopf + 4, 4)));
    if (!f.read(reinterpret_cast<char*>(zahl), 2)) return art;
    const unsigned long n = wert(zahl, 2);
    for (unsigned long i = 0; i < n; ++i) {
        unsigned char e[12];
        if (!f.read(reinterpret_cast<char*>(e), 12)) break;
        const unsigned long tag = wert(e, 2);
        const unsigned v = static_cast<unsigned>(wert(e + 8, wert(e + 2, 2) == 3 ? 2 : 4));
        if (tag == 259) art.kompression = v;
        if (tag == 317) art.predictor = v;
    }
    if (art.kompression != 0 && art.predictor == 0) art.predictor = 1;
    return art;
}

// Our side: read the JPEG file, decode it into a new image record, save it
// as TIFF with the given "save tiff method".
bool Ours(const fs::path& jpeg, const FSSpec& in, const FSSpec& out, SInt16 method) {
    std::ifstream file(jpeg, std::ios::binary | std::ios::ate);
    const auto length = static_cast<SInt32>(file.tellg());
    file.seekg(0);
    // Readers get the file followed by 8,192 zero bytes.
    Ptr data = NewPtrClear(length + 8192);
    if (!data || !file.read(data, length)) return false;
    Bildrec* image = nullptr;
    Initbildptr(image);
    bool ok = image && Jfifauspacken(image, data, length, in, FourCC("JPEG"), false, false, 0, 1, nullptr, false, 0, 0);
    if (ok) {
        G_origingParameterPtr->Savetiffmethod = method;
        ok = Tiffeinpacken(image, image->Bildgworld, image->Bildbreite, image->Bildhoehe, out, image->Aufloesungx,
                           image->Aufloesungy, 1, nullptr);
    }
    DisposePtr(data);
    if (image) Fensterinhaltloeschen(image);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    long width = 6000, height = 4000;
    int runs = 3;
    if (!pvbench::SizeAndRuns(argc, argv, width, height, runs)) return 2;
    if (access(kConvert, X_OK) != 0 || access(kCjpeg, X_OK) != 0) {
        std::fprintf(stderr, "convert and cjpeg are needed\n");
        return 2;
    }

    Parameterrec& prefs = *G_origingParameterPtr;
    pv::prefs::SetRecordDefaults(prefs);
    prefs.Savetiffendianess = 0;
    prefs.Savetiffusestriping = 1;

    const pvbench::TempDir folder("pv-jpeg-tiff-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path();
    const fs::path ppm = dir / "in.ppm", jpeg = dir / "in.jpg";
    std::printf("making a %ld x %ld baseline JPEG (%.1f megapixels, quality 90) ...\n", width, height,
                width * height / 1e6);
    if (!pvbench::WritePhotoPpm(ppm, width, height) || !pvbench::Run({kCjpeg, "-quality", "90", "-outfile", jpeg.string(), ppm.string()})) {
        std::fprintf(stderr, "could not make the JPEG\n");
        return 2;
    }
    fs::remove(ppm);
    std::printf("JPEG: %.2f MiB; settings: little-endian, striping on; best of %d runs each\n", pvbench::FileMiB(jpeg), runs);

    FSSpec in;
    pv::files::PathToSpec(jpeg.string(), in);
    struct Case {
        const char* name;
        const char* file;
        SInt16 method;                   // our "save tiff method"
        std::vector<std::string> imArgs;  // convert's options
    };
    const Case cases[] = {
        {"uncompressed", "none", 1, {"-compress", "none"}},
        {"LZW, no predictor", "lzw", 3, {"-compress", "lzw", "-define", "tiff:predictor=1"}},
        {"LZW + horizontal predictor", "lzw-pred", 4, {"-compress", "lzw"}},
    };
    bool allOk = true;
    for (const Case& c : cases) {
        const fs::path ours = dir / (std::string("ours-") + c.file + ".tif");
        const fs::path theirs = dir / (std::string("convert-") + c.file + ".tif");
        std::vector<std::string> imCommand{kConvert, jpeg.string()};
        imCommand.insert(imCommand.end(), c.imArgs.begin(), c.imArgs.end());
        imCommand.push_back(theirs.string());
        FSSpec out;
        const OSErr specErr = pv::files::PathToSpec(ours.string(), out);
        if (specErr != noErr && specErr != fnfErr) return 2;
        double best = 1e30, bestTheirs = 1e30, bestCpu = 1e30, bestTheirsCpu = 1e30;
        bool ok = true, theirsOk = true;
        for (int i = 0; i < runs && ok && theirsOk; ++i) {
            const double cpuStart = OwnCpuSeconds();
            auto start = Clock::now();
            ok = Ours(jpeg, in, out, c.method);
            best = std::min(best, Seconds(start));
            bestCpu = std::min(bestCpu, OwnCpuSeconds() - cpuStart);
            double cpu = 0;
            start = Clock::now();
            theirsOk = pvbench::Run(imCommand, &cpu);
            bestTheirs = std::min(bestTheirs, Seconds(start));
            bestTheirsCpu = std::min(bestTheirsCpu, cpu);
        }
        std::string imText = "convert in.jpg";
        for (const auto& a : c.imArgs) imText += " " + a;
        imText += " out.tif";
        std::printf("%s:\n", c.name);
        if (ok) {
            const Tiffart art = Tiffartlesen(ours);
            std::printf("  ours: Jfifauspacken + Tiffeinpacken, method %d\n", c.method);
            std::printf("        %7.3f s (CPU %7.3f s)  %8.2f MiB  compression %u predictor %u\n", best, bestCpu,
                        pvbench::FileMiB(ours), art.kompression, art.predictor);
        } else {
            std::printf("  Jfifauspacken + Tiffeinpacken:  failed\n");
        }
        if (theirsOk) {
            const Tiffart art = Tiffartlesen(theirs);
            std::printf("  %s\n", imText.c_str());
            std::printf("        %7.3f s (CPU %7.3f s)  %8.2f MiB  compression %u predictor %u\n", bestTheirs,
                        bestTheirsCpu, pvbench::FileMiB(theirs), art.kompression, art.predictor);
        } else
            std::printf("  convert: failed\n");
        if (ok && theirsOk)
            std::printf("  ratio (ours / convert): %.3f wall, %.3f CPU\n", best / bestTheirs, bestCpu / bestTheirsCpu);
        allOk = allOk && ok && theirsOk;
    }
    return allOk ? 0 : 1;
}
