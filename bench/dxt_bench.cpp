// DXT5 encoding and decoding of a 4,096 x 4,096 texture with alpha, timed
// with the peak memory against ImageMagick's DDS coder on the same pixels.
//
// Our side, in this process: DxtEncode (method 3) of the 32-bit pixels into
// blocks, and DdsReadImage of the resulting DDS file into a new pixel
// buffer; the peak is the growth of the resident size (VmHWM after a reset)
// over what was resident before the step. ImageMagick's side: the picture
// is first put into its memory-mapped pixel cache (in.mpc); the encode is
// "convert in.mpc -define dds:compression=dxt5 -define dds:mipmaps=0
// out.dds" less "convert in.mpc null:", the decode "convert out.dds
// null:" less "convert tiny.dds null:" (start-up and a trivial file), on
// its own DXT5 file of the picture; its peak is the whole process's
// (ru_maxrss), which includes ImageMagick's start-up. Our encoder spreads
// bands of block rows over the work threads. libsquish fits colours with its default cluster fit, the
// slower, better one; ImageMagick uses a range fit unless
// dds:cluster-fit=true.
//
// Usage: bench_dxt_bench [--side n] [--runs n]   (default 4096, best of 3)
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "codecs/DxtCodec.h"
#include "foundation/WorkThreads.h"

namespace {

const char* const kConvert = "/usr/bin/convert";

struct Measure {
    double wall = 1e30, cpu = 1e30;
    long peakKiB = 0;
    bool ok = true;
};

Measure BestOf(const std::vector<std::string>& args, int runs) {
    Measure m;
    for (int i = 0; i < runs; ++i) {
        double wall = 0, cpu = 0;
        long peak = 0;
        if (!pvbench::RunMeasured(args, wall, cpu, peak)) m.ok = false;
        m.wall = std::min(m.wall, wall);
        m.cpu = std::min(m.cpu, cpu);
        m.peakKiB = std::max(m.peakKiB, peak);
    }
    return m;
}

// The picture as 32-bit pixels (alpha a diagonal ramp) and, when a path is
// given, as a PAM file with alpha for ImageMagick.
// CPU seconds of this process, all threads.
double ProcessCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::vector<UInt8> Texture(SInt32 side, const std::string& pam) {
    const std::vector<UInt8> rgb = pvbench::PhotoRgb(side, side, 20261216);
    std::vector<UInt8> argb(std::size_t(side) * std::size_t(side) * 4);
    std::ofstream out;
    if (!pam.empty()) out.open(pam, std::ios::binary);
    out << "P7\nWIDTH " << side << "\nHEIGHT " << side << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    std::vector<UInt8> row(std::size_t(side) * 4);
    for (SInt32 y = 0; y < side; ++y) {
        for (SInt32 x = 0; x < side; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(side) + std::size_t(x);
            UInt8* p = &argb[i * 4];
            p[0] = UInt8((x + y) * 255 / (2 * side - 2));
            std::memcpy(p + 1, &rgb[i * 3], 3);
            std::memcpy(&row[std::size_t(x) * 4], p + 1, 3);
            row[std::size_t(x) * 4 + 3] = p[0];
        }
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return argb;
}

}  // namespace

int main(int argc, char** argv) {
    SInt32 side = 4096;
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--side") == 0) side = std::max(4, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    const pvtest::TempDir folder("pv-dxt-bench");
    if (!folder.Made()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const std::string pam = (folder / "in.pam").string(), mpc = (folder / "in.mpc").string();
    const std::string ours = (folder / "ours.dds").string(), theirs = (folder / "theirs.dds").string();
    const std::string tiny = (folder / "tiny.dds").string();
    // ImageMagick first, while this process holds little (a spawned
    // program's peak starts at ours): the picture is made, written and
    // dropped before.
    { (void)Texture(side, pam); }
    if (!pvbench::Run({kConvert, pam, mpc}, nullptr, {}, true)) {
        std::printf("ImageMagick could not read the picture\n");
        return 1;
    }
    const long floorKiB = pvbench::StatusKilobytes("VmRSS:");
    const Measure read = BestOf({kConvert, mpc, "null:"}, runs);
    const Measure imEncode = BestOf({kConvert, mpc, "-define", "dds:compression=dxt5", "-define", "dds:mipmaps=0",
                                     theirs}, runs);
    pvbench::Run({kConvert, "-size", "4x4", "xc:gray", "-alpha", "set", "-define", "dds:compression=dxt5", tiny},
                 nullptr, {}, true);
    const Measure start = BestOf({kConvert, tiny, "null:"}, runs);
    const Measure imDecode = BestOf({kConvert, theirs, "null:"}, runs);
    const std::vector<UInt8> argb = Texture(side, {});

    // Ours: encode.
    std::vector<UInt8> file = pv::dxt::Ddsdatei(side, side, 5);
    Measure encode, decode;
    for (int i = 0; i < runs; ++i) {
        const long before = pvbench::StatusKilobytes("VmRSS:");
        pvbench::ResetPeak();
        const auto start = pvbench::Clock::now();
        const double cpu = ProcessCpu();
        DxtEncode(argb.data(), side * 4, side, side, file.data() + 128, 3);
        encode.wall = std::min(encode.wall, pvbench::SecondsSince(start));
        encode.cpu = std::min(encode.cpu, ProcessCpu() - cpu);
        encode.peakKiB = std::max(encode.peakKiB, pvbench::StatusKilobytes("VmHWM:") - before);
    }
    {
        std::ofstream out(ours, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // Ours: decode the file into a new pixel buffer.
    for (int i = 0; i < runs; ++i) {
        const long before = pvbench::StatusKilobytes("VmRSS:");
        pvbench::ResetPeak();
        const auto start = pvbench::Clock::now();
        const double cpu = ProcessCpu();
        SInt32 w = 0, h = 0;
        SInt16 kind = 0;
        GWorldPtr gw = nullptr;
        CTabHandle ctab = nullptr;
        const SInt32 status = DdsReadImage(file.data(), SInt32(file.size()), w, h, &gw, &ctab, kind);
        decode.wall = std::min(decode.wall, pvbench::SecondsSince(start));
        decode.cpu = std::min(decode.cpu, ProcessCpu() - cpu);
        decode.peakKiB = std::max(decode.peakKiB, pvbench::StatusKilobytes("VmHWM:") - before);
        decode.ok = decode.ok && status == 1 && w == side && kind == 5;
        PrvDisposeGWorld(&gw);
        PrvDisposeCTab(&ctab);
    }

    const double mib = 1.0 / 1024.0;
    std::printf("DXT5, %d x %d with alpha, best of %d\n", int(side), int(side), runs);
    std::printf("%-8s %-12s %10s %10s %14s\n", "step", "side", "wall s", "CPU s", "peak MiB");
    std::printf("%-8s %-12s %10.3f %10.3f %14.1f\n", "encode", "ours", encode.wall, encode.cpu, encode.peakKiB * mib);
    std::printf("%-8s %-12s %10.3f %10.3f %14.1f%s\n", "encode", "ImageMagick", imEncode.wall - read.wall,
                imEncode.cpu - read.cpu, imEncode.peakKiB * mib, imEncode.ok ? "" : "  (failed)");
    std::printf("%-8s %-12s %10.3f %10.3f %14.1f%s\n", "decode", "ours", decode.wall, decode.cpu, decode.peakKiB * mib,
                decode.ok ? "" : "  (failed)");
    std::printf("%-8s %-12s %10.3f %10.3f %14.1f%s\n", "decode", "ImageMagick", imDecode.wall - start.wall,
                imDecode.cpu - start.cpu, imDecode.peakKiB * mib, imDecode.ok ? "" : "  (failed)");
    std::printf("ratio ours / ImageMagick wall: encode %.2f, decode %.2f\n",
                encode.wall / std::max(1e-6, imEncode.wall - read.wall),
                decode.wall / std::max(1e-6, imDecode.wall - start.wall));
    std::printf("(ImageMagick peaks are whole processes: %.1f MiB for reading the cache alone, %.1f MiB for a "
                "4 x 4 file; this process held %.1f MiB meanwhile)\n",
                read.peakKiB * mib, start.peakKiB * mib, floorKiB * mib);
    std::printf("threads for ours: %d\n", pv::threads::Arbeitsthreads());
    return encode.ok && decode.ok && imEncode.ok && imDecode.ok ? 0 : 1;
}
