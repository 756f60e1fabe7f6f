// Decoding PNG files in memory, their image data inflated at once by
// libdeflate against zlib's stream (the reader's switch flipped between
// rounds), on three sets made by ImageMagick: 100 movie frames of 640 x 480
// (a photograph enlarged and cut, as the movie benchmark makes them), one
// 12-megapixel colour photograph, and the same photograph with alpha (whose
// filtered rows do not fit in its pixel buffer: zlib's stream either way,
// as a control). Each file is read as the open routine hands it over (the
// whole file plus 8,192 zero bytes) and decoded with the PNG reader; the
// figures are the medians of the rounds: CPU seconds of the set, and the
// peak resident growth of one decode against the decoded image.
//
// Usage: bench_png_decode_bench [rounds]   (default 5)

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/core/LaterCoreReaders.h"
#include "formats/core/PngReaderDetail.h"
#include "foundation/NewImage.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

#include "../tests/support/temp_dir.h"
#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::vector<char> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Set {
    const char* name;
    std::vector<std::vector<char>> files;
};

// Decodes every file of the set once: its CPU seconds, the largest peak
// growth of one decode (KiB) and the pixels decoded; false when a file
// did not decode whole.
bool DecodeSet(const Set& s, double& cpu, long& growthKiB, double& pixels) {
    cpu = 0;
    growthKiB = 0;
    pixels = 0;
    for (const std::vector<char>& f : s.files) {
        Ptr buffer = NewPtrClear(Size(f.size()) + 8192);
        if (!buffer) return false;
        std::memcpy(buffer, f.data(), f.size());
        pvbench::ResetPeak();
        const long before = pvbench::StatusKilobytes("VmHWM:");
        Bildrec* image = nullptr;
        Initbildptr(image);
        if (!image) return false;
        Initfuerneuesbild(image);
        const double start = ThreadCpu();
        const bool ok = Pngauspacken(image, buffer, SInt32(f.size()), Str255("bench.png"), 1, nullptr);
        cpu += ThreadCpu() - start;
        growthKiB = std::max(growthKiB, pvbench::StatusKilobytes("VmHWM:") - before);
        pixels += double(image->Bildbreite) * image->Bildhoehe;
        Fensterinhaltloeschen(image);
        DisposePtr(buffer);
        if (!ok) return false;
    }
    return true;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (rounds < 1 || rounds > 99) {
        std::fprintf(stderr, "usage: %s [rounds 1..99]\n", argv[0]);
        return 2;
    }
    const pvtest::TempDir folder("pv-png-decode-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path(), big = dir / "frames-source.png", photo = dir / "photo.png",
                   rgba = dir / "photo-rgba.png";
    auto convert = [](std::vector<std::string> args) {
        args.insert(args.begin(), "/usr/bin/convert");
        return pvbench::Run(args, nullptr, {}, true);
    };
    if (!convert({"rose:", "-filter", "Lanczos", "-resize", "1000x700!", big.string()}) ||
        !convert({"rose:", "-filter", "Lanczos", "-resize", "4000x3000!", "-define", "png:color-type=2", photo.string()}) ||
        !convert({photo.string(), "-alpha", "set", "-channel", "A", "-fx", "0.5+0.5*i/w", "+channel", "-define",
                  "png:color-type=6", rgba.string()})) {
        std::fprintf(stderr, "ImageMagick could not make the sources\n");
        return 2;
    }
    Set frames{"100 frames 640 x 480 RGB", {}}, one{"12 MP RGB photograph", {}}, alpha{"12 MP RGBA (control)", {}};
    for (int i = 0; i < 100; ++i) {
        const fs::path f = dir / ("frame-" + std::to_string(i) + ".png");
        const std::string crop = "640x480+" + std::to_string(3 * i) + "+" + std::to_string(2 * i);
        if (!convert({big.string(), "-crop", crop, "+repage", f.string()})) return 2;
        frames.files.push_back(ReadFile(f));
    }
    one.files.push_back(ReadFile(photo));
    alpha.files.push_back(ReadFile(rgba));

    std::printf("PNG decode in memory, median of %d rounds (CPU of the set; peak growth of one decode)\n", rounds);
    std::printf("| set | inflated at once: CPU / peak growth | zlib's stream: CPU / peak growth | ratio CPU | decoded image |\n");
    std::printf("|---|---|---|---|---|\n");
    const bool saved = pv::png::detail::WholeInflate();
    int status = 0;
    // One decode each way first: the libraries opened, their first pages in.
    {
        Set first{"first", {frames.files[0]}};
        double c = 0, p = 0;
        long g = 0;
        for (bool on : {true, false}) {
            pv::png::detail::SetWholeInflate(on);
            DecodeSet(first, c, g, p);
        }
    }
    for (const Set* s : {&frames, &one, &alpha}) {
        std::vector<double> cpu[2];
        long growth[2] = {0, 0};
        double pixels = 0;
        for (int r = 0; r < rounds; ++r)
            for (int mode = 0; mode < 2; ++mode) {
                pv::png::detail::SetWholeInflate(mode == 0);
                double c = 0;
                long g = 0;
                if (!DecodeSet(*s, c, g, pixels)) {
                    std::fprintf(stderr, "%s: a file did not decode\n", s->name);
                    status = 1;
                }
                cpu[mode].push_back(c);
                growth[mode] = std::max(growth[mode], g);
            }
        const double whole = Median(cpu[0]), stream = Median(cpu[1]);
        std::printf("| %s | %.3f s / %.1f MiB | %.3f s / %.1f MiB | %.2f | %.1f MiB |\n", s->name, whole,
                    double(growth[0]) / 1024.0, stream, double(growth[1]) / 1024.0, stream > 0 ? whole / stream : 0.0,
                    pixels * 4 / double(s->files.size()) / 1048576.0);
    }
    pv::png::detail::SetWholeInflate(saved);
    return status;
}
