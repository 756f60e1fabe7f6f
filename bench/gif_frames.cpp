// Converting an animated GIF frame by frame: the command-line batch mode
// writes every frame of a 200-frame animation as a PNG file, against
// ImageMagick's `convert anim.gif -coalesce out%03d.png` doing the same.
//
// The animation is made once with ImageMagick: a full first image, then
// frames of a quarter of the canvas's area at offsets that walk over it,
// their disposals cycling through none, previous and background, every
// third one with a transparent part, each with its own colour table. Both
// sides run as processes, taking turns; the best of the runs counts for
// wall-clock and for CPU time. The number of PNG files each side wrote is
// printed (they must both be the frame count), then the ratios ours /
// ImageMagick; the target is a wall-clock ratio below 1.
//
// Usage: bench_gif_frames [--frames n] [--size WxH] [--runs n] [--keep]
//   defaults: 200 frames of 480 x 360, 3 runs; --keep leaves the folder.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ExampleActionsFile.h"
#include "../tools/make-example-actions/ExampleActions.h"
#include "BenchSupport.h"
#include "records/Aktionen.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kConvert = "/usr/bin/convert";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::size_t PngsIn(const fs::path& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".png") ++n;
    return n;
}

// The ImageMagick arguments that make the animation.
std::vector<std::string> AnimationArgs(long frames, long width, long height, const fs::path& out) {
    const std::string canvas = std::to_string(width) + "x" + std::to_string(height);
    const long fw = width / 2, fh = height / 2;
    std::vector<std::string> a{kConvert, "-seed", "7", "-dispose", "none", "-page", canvas + "+0+0",
                               "(", "-size", canvas, "plasma:navy-gold", ")"};
    static const char* const kDisposals[3] = {"none", "previous", "background"};
    for (long i = 1; i < frames; ++i) {
        const long x = (i * 37) % (width - fw + 1), y = (i * 23) % (height - fh + 1);
        std::vector<std::string> frame{"-dispose", kDisposals[i % 3], "-page",
                                       canvas + "+" + std::to_string(x) + "+" + std::to_string(y),
                                       "(", "-size", std::to_string(fw) + "x" + std::to_string(fh),
                                       "gradient:hsb(" + std::to_string((i * 29) % 360) + ",90%,90%)-black",
                                       "-swirl", std::to_string(30 + (i * 11) % 300)};
        if (i % 3 == 0) frame.insert(frame.end(), {"-fill", "none", "-draw",
                                                   "circle " + std::to_string(fw / 2) + "," + std::to_string(fh / 2) +
                                                       " " + std::to_string(fw / 2 + fh / 4) + "," +
                                                       std::to_string(fh / 2)});
        frame.push_back(")");
        a.insert(a.end(), frame.begin(), frame.end());
    }
    a.insert(a.end(), {"-loop", "0", out.string()});
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 200, width = 480, height = 360, runs = 3;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::atol(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ldx%ld", &width, &height) != 2) width = 0;
        } else if (a == "--runs" && i + 1 < argc) {
            runs = std::atol(argv[++i]);
        } else if (a == "--keep") {
            keep = true;
        } else {
            width = 0;
        }
    }
    if (frames < 2 || frames > 4000 || width < 16 || height < 16 || width > 8000 || height > 8000 || runs < 1) {
        std::fprintf(stderr, "usage: %s [--frames n] [--size WxH] [--runs n] [--keep]\n", argv[0]);
        return 2;
    }
    const fs::path pixvane = pvbench::ProgramBeside("pixvane");
    if (access(kConvert, X_OK) != 0 || access(pixvane.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "convert and %s are needed (cmake --build <build> --target pixvane)\n",
                     pixvane.c_str());
        return 2;
    }

    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    pvbench::TempDir folder("pv-gif-frames-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path();
    fs::create_directories(dir / "settings");
    const fs::path gif = dir / "anim.gif", actions = dir / "save-as-png.actions";
    std::printf("making a %ld-frame animation of %ld x %ld ...\n", frames, width, height);
    if (!pvbench::Run(AnimationArgs(frames, width, height, gif), nullptr, {}, true) || !pvbench::WriteExampleActions(actions)) {
        std::fprintf(stderr, "could not make the animation or the action file\n");
        return 2;
    }
    std::printf("%.2f MiB\n", double(fs::file_size(gif)) / (1024.0 * 1024.0));

    const std::vector<std::string> env = {"HOME=" + (dir / "settings").string(),
                                          "XDG_CONFIG_HOME=" + (dir / "settings").string(), "PATH=/usr/bin:/bin"};
    const fs::path ours = dir / "ours", theirs = dir / "convert";
    double ourWall = 1e30, ourCpu = 1e30, theirWall = 1e30, theirCpu = 1e30;
    std::size_t ourFiles = 0, theirFiles = 0;
    bool ok = true;
    for (long r = 0; r < runs; ++r) {
        for (const fs::path& d : {ours, theirs}) {
            fs::remove_all(d);
            fs::create_directories(d);
        }
        double cpu = 0;
        auto start = Clock::now();
        ok = pvbench::Run({pixvane.string(), "-c", actions.string(), gif.string(), ours.string()}, &cpu, env, true) &&
             ok;
        ourWall = std::min(ourWall, Seconds(start));
        ourCpu = std::min(ourCpu, cpu);
        start = Clock::now();
        ok = pvbench::Run({kConvert, gif.string(), "-coalesce", (theirs / "out%03d.png").string()}, &cpu, {}, true) &&
             ok;
        theirWall = std::min(theirWall, Seconds(start));
        theirCpu = std::min(theirCpu, cpu);
        ourFiles = PngsIn(ours);
        theirFiles = PngsIn(theirs);
    }
    std::printf("%ld frames of %ld x %ld to PNG, best of %ld:\n  %-44s %8s   %8s   %s\n", frames, width, height, runs,
                "", "wall", "cpu", "PNG files");
    std::printf("  %-44s %8.3f s %8.3f s  %zu\n", "pixvane -c save-as-png.actions anim.gif", ourWall, ourCpu,
                ourFiles);
    std::printf("  %-44s %8.3f s %8.3f s  %zu\n", "convert anim.gif -coalesce out%03d.png", theirWall, theirCpu,
                theirFiles);
    std::printf("  ratio (pixvane / convert): wall %.3f, cpu %.3f\n", ourWall / theirWall, ourCpu / theirCpu);
    if (ourFiles != std::size_t(frames) || theirFiles != std::size_t(frames)) {
        std::printf("  a side did not write one file per frame\n");
        ok = false;
    }
    if (keep) {
        folder.Keep();
        std::printf("files kept in %s\n", dir.c_str());
    }
    return ok ? 0 : 1;
}
