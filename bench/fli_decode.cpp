// Decoding every frame of an FLC animation: a 640 x 480, 500-frame file
// (a photo-like first frame as byte runs, then word deltas of a moving
// square and a scrolling band, every 100th frame byte runs again) is
// written once; then a child run of this program opens it with the reader
// (first frame) and decodes every further frame with the decoders the
// animation player calls, and reports its time and peak memory, beside
// `ffmpeg -f flic -i file -f null -` (best of the runs).
//
// bench_fli_decode [width height] [--runs n]
// bench_fli_decode --decode file

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "../tests/support/flic_files.h"
#include "formats/raster1/FliChunks.h"
#include "formats/raster1/Raster1Readers.h"
#include "platform/memory/MacMemory.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

constexpr int kFrames = 500;

double PeakMiB() { return double(pvbench::StatusKilobytes("VmHWM:")) / 1024.0; }

int Decode(const char* path) {
    pvbench::ResetPeak();
    const double before = PeakMiB();
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamsize length = in.tellg();
    in.seekg(0);
    Ptr buffer = NewPtrClear(Size(length) + 8192);
    if (!buffer || !in.read(buffer, length)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    Bildrec* bild = nullptr;
    Initbildptr(bild);
    if (!F_fliauspacken(bild, buffer, SInt32(length), Str255("bench.flc"), 1, nullptr)) {
        std::fprintf(stderr, "the reader refused %s\n", path);
        return 1;
    }
    HLock(bild->Filmzusatzhandle);
    const UInt8* film = reinterpret_cast<const UInt8*>(*bild->Filmzusatzhandle);
    pv::fli::Flikopf kopf;
    pv::fli::Kopflesen(film, SInt32(length), kopf);
    // The reader showed the first frame: the player goes on after it.
    SInt32 pos = kopf.erstesframe;
    pos += SInt32(UInt32(film[pos]) | UInt32(film[pos + 1]) << 8 | UInt32(film[pos + 2]) << 16 |
                  UInt32(film[pos + 3]) << 24);
    int frames = 1;
    UInt64 sum = 0;
    {
        pv::bridges::GWorldLock lock(bild->Bildgworld);
        while (pv::fli::Framedekodieren(film, SInt32(length), pos, bild->Bildgworld, bild->Bildpalette,
                                        bild->Bildfarbtabelle)) {
            ++frames;
            sum += UInt8(PrvGetBaseAddr(bild->Bildgworld)[frames % 1000]);
        }
    }
    HUnlock(bild->Filmzusatzhandle);
    const double total = pvbench::SecondsSince(start);
    std::printf("ours: %d frames in %.3f s (%.2f ms a frame); peak memory %.1f MiB (%.1f MiB before; check %llu)\n",
                frames, total, 1000 * total / frames, PeakMiB(), before, static_cast<unsigned long long>(sum));
    if (buffer) DisposePtr(buffer);
    Fensterinhaltloeschen(bild);
    return frames == kopf.frames ? 0 : 1;
}

// Frame i: a photo-like still with a square moving across it and a band of
// rows scrolling sideways.
void Frame(const std::vector<UInt8>& still, int w, int h, int i, std::vector<UInt8>& out) {
    out = still;
    const int band = h / 3, bandHeight = h / 12;
    for (int y = band; y < band + bandHeight; ++y)
        for (int x = 0; x < w; ++x) out[std::size_t(y) * w + x] = still[std::size_t(y) * w + (x + 4 * i) % w];
    const int side = h / 6, left = (i * 7) % (w - side), top = (i * 3) % (h - side);
    for (int y = top; y < top + side; ++y)
        std::memset(&out[std::size_t(y) * w + left], 200 + i % 50, std::size_t(side));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--decode") == 0) return Decode(argv[2]);
    long width = 640, height = 480;
    int runs = 3;
    if (!pvbench::SizeAndRuns(argc, argv, width, height, runs)) return 2;
    const int w = int(width) & ~1, h = int(height);
    pvbench::TempDir dir("pv-bench-fli");
    const std::string path = (dir / "film.flc").string();

    const auto start = std::chrono::steady_clock::now();
    const std::vector<UInt8> rgb = pvbench::PhotoRgb(w, h, 7);
    std::vector<UInt8> still(std::size_t(w) * h);
    for (std::size_t i = 0; i < still.size(); ++i)
        still[i] = UInt8((rgb[3 * i] >> 5) << 5 | (rgb[3 * i + 1] >> 5) << 2 | rgb[3 * i + 2] >> 6);
    std::vector<pvtest::flic::Farbe> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[std::size_t(i)] = {UInt8((i >> 5) * 36), UInt8(((i >> 2) & 7) * 36), UInt8((i & 3) * 85)};
    std::vector<std::vector<pvtest::flic::Bytes>> frames;
    std::vector<UInt8> previous, current;
    for (int i = 0; i < kFrames; ++i) {
        Frame(still, w, h, i, current);
        if (i % 100 == 0) {
            frames.push_back({pvtest::flic::Brun(current.data(), w, h)});
            if (i == 0) frames.back().insert(frames.back().begin(), pvtest::flic::Farbchunk(palette, false));
        } else {
            frames.push_back({pvtest::flic::Ss2(previous.data(), current.data(), w, h)});
        }
        previous.swap(current);
    }
    const pvtest::flic::Bytes file = pvtest::flic::Datei(0xAF12, w, h, 8, 40, frames);
    frames.clear();
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    std::printf("wrote %d frames of %d x %d in %.2f s, %.1f MiB\n", kFrames, w, h, pvbench::SecondsSince(start),
                double(file.size()) / (1 << 20));
    std::fflush(stdout);

    double bestOurs = -1, bestFfmpeg = -1;
    long ourPeak = 0, ffmpegPeak = 0;
    for (int r = 0; r < runs; ++r) {
        double wall = 0, cpu = 0;
        long peak = 0;
        if (!pvbench::RunMeasured({pvbench::ProgramBeside("bench_fli_decode").string(), "--decode", path}, wall, cpu,
                                  peak)) {
            std::fprintf(stderr, "our decode failed\n");
            return 1;
        }
        if (bestOurs < 0 || wall < bestOurs) bestOurs = wall, ourPeak = peak;
        if (pvbench::RunMeasured({"/usr/bin/ffmpeg", "-nostdin", "-v", "error", "-f", "flic", "-i", path, "-f", "null",
                                  "-"},
                                 wall, cpu, peak) &&
            (bestFfmpeg < 0 || wall < bestFfmpeg))
            bestFfmpeg = wall, ffmpegPeak = peak;
    }
    pvbench::Run({pvbench::ProgramBeside("bench_fli_decode").string(), "--decode", path});
    std::printf("best of %d: ours %.3f s, %.1f MiB peak; ffmpeg %.3f s, %.1f MiB peak; ratio %.2f\n", runs, bestOurs,
                double(ourPeak) / 1024.0, bestFfmpeg, double(ffmpegPeak) / 1024.0,
                bestFfmpeg > 0 ? bestOurs / bestFfmpeg : 0.0);
    return 0;
}
