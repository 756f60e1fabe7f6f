// The command-line batch mode against ImageMagick's mogrify on camera-size
// photos: makes one 4000 x 3000 photo-like JPEG (cjpeg, quality 90, from a
// synthetic picture that is the same on every run) and copies it into a
// folder of 100 sources, then times
//   1. `pixvane -c save-as-png.actions <sources> <folder>` against
//      `mogrify -path <folder> -format png <sources>`, and
//   2. `pixvane -c scale-50-save-as-jpeg.actions <sources> <folder>` against
//      `mogrify -path <folder> -resize 50% -format jpg <sources>`.
// The action files are written by the application's own action-file writer
// (the lists of examples/). Both sides run as processes over the same
// files, one after the other, into empty folders; the application runs with
// its default settings (a private settings folder), mogrify with its own
// (its PNGs are filtered and smaller, its JPEGs keep the source's quality).
// Prints per job both wall-clock and CPU times (mogrify uses several
// threads), the number and total size of the files each side wrote and the
// ratios (ours / mogrify); the target is a wall-clock ratio of at most 1.
//
// Usage: bench_batch_convert [--count n] [--size WxH] [--keep]
//   --count  number of sources (default 100); --size  their size (default
//   4000x3000); --keep  leaves the temporary folder for inspection.

#include <spawn.h>
#include <fcntl.h>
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

const char* const kMogrify = "/usr/bin/mogrify";
const char* const kCjpeg = "/usr/bin/cjpeg";

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs a program with an argument vector; standard output and error go to
// /dev/null. `env` replaces the environment when not empty. `cpu` receives
// the child's user and system time in seconds.

}  // namespace

int main(int argc, char** argv) {
    long count = 100, width = 4000, height = 3000;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc) {
            count = std::atol(argv[++i]);
        } else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ldx%ld", &width, &height) != 2) width = 0;
        } else if (a == "--keep") {
            keep = true;
        } else {
            width = 0;
        }
    }
    if (count < 1 || count > 10000 || width < 8 || height < 8 || width > 30000 || height > 30000) {
        std::fprintf(stderr, "usage: %s [--count n] [--size WxH] [--keep]\n", argv[0]);
        return 2;
    }
    const fs::path pixvane = pvbench::ProgramBeside("pixvane");
    if (access(kMogrify, X_OK) != 0 || access(kCjpeg, X_OK) != 0 || access(pixvane.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "mogrify, cjpeg and %s are needed (cmake --build <build> --target pixvane)\n",
                     pixvane.c_str());
        return 2;
    }

    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    pvbench::TempDir folder("pv-batch-bench");
    if (!folder.Made()) return 2;
    const fs::path dir = folder.Path();
    const fs::path sources = dir / "sources";
    fs::create_directories(sources);
    fs::create_directories(dir / "settings");

    std::printf("making %ld camera-size JPEGs (%ld x %ld, %.1f megapixels, quality 90) ...\n", count, width, height,
                width * height / 1e6);
    const std::vector<fs::path> jpegs = pvbench::MakePhotoJpegs(sources, count, width, height, kCjpeg);
    if (jpegs.empty()) {
        std::fprintf(stderr, "could not make the JPEG\n");
        return 2;
    }
    const fs::path first = jpegs.front();
    std::vector<std::string> files;
    for (const fs::path& j : jpegs) files.push_back(j.string());
    std::printf("each %.2f MiB\n", double(fs::file_size(first)) / (1024.0 * 1024.0));

    struct Job {
        const char* name;
        pv::examples::ExampleActionFile::List list;
        const char* actions;
        std::vector<std::string> mogrify;
    };
    const Job jobs[] = {
        {"to PNG", pv::examples::ExampleActionFile::List::savePng, "save-as-png.actions", {"-format", "png"}},
        {"to half-size JPEG", pv::examples::ExampleActionFile::List::scaleHalfJpeg, "scale-50-save-as-jpeg.actions",
         {"-resize", "50%", "-format", "jpg"}},
    };
    const std::vector<std::string> env = {"HOME=" + (dir / "settings").string(),
                                          "XDG_CONFIG_HOME=" + (dir / "settings").string(), "PATH=/usr/bin:/bin"};
    bool allOk = true;
    for (const Job& job : jobs) {
        const fs::path actions = dir / job.actions;
        const fs::path ours = dir / (std::string("ours-") + job.actions);
        const fs::path theirs = dir / (std::string("mogrify-") + job.actions);
        fs::remove_all(ours);
        fs::remove_all(theirs);
        fs::create_directories(ours);
        fs::create_directories(theirs);
        if (!pvbench::WriteExampleActions(actions, job.list)) {
            std::fprintf(stderr, "could not write %s\n", actions.c_str());
            allOk = false;
            continue;
        }
        std::vector<std::string> ourArgs{pixvane.string(), "-c", actions.string()};
        ourArgs.insert(ourArgs.end(), files.begin(), files.end());
        ourArgs.push_back(ours.string());
        std::vector<std::string> theirArgs{kMogrify, "-path", theirs.string()};
        theirArgs.insert(theirArgs.end(), job.mogrify.begin(), job.mogrify.end());
        theirArgs.insert(theirArgs.end(), files.begin(), files.end());

        double ourCpu = 0, theirCpu = 0, ourMib = 0, theirMib = 0;
        auto start = Clock::now();
        const bool ok = pvbench::Run(ourArgs, &ourCpu, env, true);
        const double ourTime = Seconds(start);
        start = Clock::now();
        const bool theirsOk = pvbench::Run(theirArgs, &theirCpu, {}, true);
        const double theirTime = Seconds(start);

        std::printf("%s, %ld files:\n  %-42s %8s   %8s    %s\n", job.name, count, "", "wall", "cpu", "written");
        const std::size_t ourFiles = pvbench::FilesIn(ours, ourMib), theirFiles = pvbench::FilesIn(theirs, theirMib);
        std::printf("  pixvane -c %-30s %8.2f s %8.2f s  %zu files, %.1f MiB%s\n", job.actions, ourTime, ourCpu,
                    ourFiles, ourMib, ok ? "" : "  (exit status not 0)");
        std::printf("  mogrify %-33s %8.2f s %8.2f s  %zu files, %.1f MiB%s\n",
                    job.mogrify.size() == 2 ? "-format png" : "-resize 50% -format jpg", theirTime, theirCpu,
                    theirFiles, theirMib, theirsOk ? "" : "  (failed)");
        std::printf("  ratio (pixvane / mogrify): wall %.3f, cpu %.3f\n", ourTime / theirTime, ourCpu / theirCpu);
        allOk = allOk && ok && theirsOk;
        if (!keep) {
            fs::remove_all(ours);
            fs::remove_all(theirs);
        }
    }
    if (keep) {
        folder.Keep();
        std::printf("files kept in %s\n", dir.c_str());
    }
    return allOk ? 0 : 1;
}
