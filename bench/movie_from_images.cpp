// A movie made of camera-size images, beside the ffmpeg command line doing
// the same. Ours: each image (a 32-bit buffer in memory) written as a
// temporary picture (PrvExportGWorldToTempPict, as the batch run writes its
// frames), then PrvMakePictureMovie draws every picture scaled into the
// movie frame and writes motion JPEG (spatial quality 900). ffmpeg: the same
// images as PPM files, scaled to the frame and written as motion JPEG
// (-q:v 3). Wall and CPU time of each side, and the sizes of the movies.
//
//   bench_movie_from_images [width height [count [movieWidth movieHeight]]]
//   (default 4000 x 3000, 100 images, 1920 x 1080)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovieExport.h"
#include "platform/files/Files.h"

namespace {

double OwnCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return pvbench::CpuSeconds(r);
}

}  // namespace

int main(int argc, char** argv) {
    const SInt32 width = argc > 2 ? std::atoi(argv[1]) : 4000;
    const SInt32 height = argc > 2 ? std::atoi(argv[2]) : 3000;
    const SInt32 count = argc > 3 ? std::atoi(argv[3]) : 100;
    const SInt32 movieWidth = argc > 5 ? std::atoi(argv[4]) : 1920;
    const SInt32 movieHeight = argc > 5 ? std::atoi(argv[5]) : 1080;
    pvbench::TempDir dir("pv-bench-movie");
    setenv("XDG_RUNTIME_DIR", dir.String().c_str(), 1);  // our temporary pictures live here
    constexpr int kSources = 4;  // distinct images, used in turn
    std::vector<std::vector<UInt8>> sources;
    for (int i = 0; i < kSources; ++i) sources.push_back(pvbench::PhotoRgb(width, height, unsigned(i + 1)));

    // ffmpeg's inputs, written before its timing starts.
    for (SInt32 i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "img%04d.ppm", int(i));
        if (!pvbench::WritePpm(dir / name, width, height, sources[std::size_t(i % kSources)])) return 1;
    }

    // Ours.
    GWorldPtr gw = nullptr;
    if (PrvNewGWorld(&gw, width, height, 32, nullptr) != 0) return 1;
    const auto start = pvbench::Clock::now();
    const double cpu0 = OwnCpu();
    for (SInt32 i = 0; i < count; ++i) {
        pvbench::FillGWorld(gw, sources[std::size_t(i % kSources)], width, height);
        FSSpec f;
        f.name = Str63(PrvTempPictName(i));
        if (PrvExportGWorldToTempPict(gw, f) != noErr) return 1;
    }
    const double writeWall = pvbench::SecondsSince(start);
    const double writeCpu = OwnCpu() - cpu0;
    FSSpec movie;
    pv::files::PathToSpec((dir / "ours.mov").string(), movie);
    const auto start2 = pvbench::Clock::now();
    const double cpu1 = OwnCpu();
    if (PrvMakePictureMovie(movie, count, nullptr, 60, FourCC("jpeg"), 32, 900, 0, 0, false, movieWidth,
                            movieHeight) != noErr)
        return 1;
    const double makeWall = pvbench::SecondsSince(start2);
    const double makeCpu = OwnCpu() - cpu1;
    PrvDisposeGWorld(&gw);

    // ffmpeg.
    double ffCpu = 0;
    const auto start3 = pvbench::Clock::now();
    const std::string scale = "scale=" + std::to_string(movieWidth) + ":" + std::to_string(movieHeight);
    if (!pvbench::Run({"/usr/bin/ffmpeg", "-loglevel", "error", "-y", "-framerate", "10", "-i",
                       (dir / "img%04d.ppm").string(), "-vf", scale, "-c:v", "mjpeg", "-q:v", "3", "-threads", "1",
                       (dir / "ffmpeg.mov").string()},
                      &ffCpu, {}, true))
        return 1;
    const double ffWall = pvbench::SecondsSince(start3);

    const double oursWall = writeWall + makeWall, oursCpu = writeCpu + makeCpu;
    std::printf("movie of %d images of %d x %d, frame %d x %d\n", int(count), int(width), int(height),
                int(movieWidth), int(movieHeight));
    std::printf("ours:   pictures written %.2f s (CPU %.2f s), movie made %.2f s (CPU %.2f s), total %.2f s (CPU "
                "%.2f s), %.1f MiB\n",
                writeWall, writeCpu, makeWall, makeCpu, oursWall, oursCpu,
                double(std::filesystem::file_size(dir / "ours.mov")) / 1048576.0);
    std::printf("ffmpeg: %.2f s (CPU %.2f s), %.1f MiB\n", ffWall, ffCpu,
                double(std::filesystem::file_size(dir / "ffmpeg.mov")) / 1048576.0);
    std::printf("ratio ours / ffmpeg: wall %.2f, CPU %.2f\n", oursWall / ffWall, oursCpu / std::max(ffCpu, 1e-9));
    return 0;
}
