// Thumbnails of a folder of camera-size JPEGs made by the browser's preview
// tasks: the time from the start of the tasks to the last thumbnail stored
// in the window's cache file, the process's peak resident memory meanwhile
// (VmHWM after resetting it), and the longest pass of the idle step (what
// the event loop spends between two events), beside
// `mogrify -thumbnail 512x512` over the same files.
//
// Usage: bench_browser_thumbnails [--count n] [--width w --height h] [--judge n]
//   --count  number of files (default 40; the full figure is 500)
//   --width/--height  their size (default 4000 x 3000, twelve megapixels)
//   --judge  how many of the files mogrify makes thumbnails of (default all;
//            on a loaded machine it takes seconds a file): its time is then
//            also given per file and scaled to the whole count.
// The images are made at run time: one photo-like JPEG (cjpeg, quality 90),
// copied under n names.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/PreviewStore.h"
#include "browser/PreviewTasks.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

int main(int argc, char** argv) {
    int count = 40, judge = -1;
    long width = 4000, height = 3000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count")) count = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--width")) width = std::max(1L, std::atol(argv[i + 1]));
        if (!std::strcmp(argv[i], "--height")) height = std::max(1L, std::atol(argv[i + 1]));
        if (!std::strcmp(argv[i], "--judge")) judge = std::max(1, std::atoi(argv[i + 1]));
    }
    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    G_origingParameterPtr->Browseraddpreviewkind = 2;
    G_origingParameterPtr->Browserthumbautopreview = 1;
    pvbench::TempDir dir("pv-browser-thumbnails");
    const std::filesystem::path folder = dir.Path() / "photos";
    std::filesystem::create_directories(folder);
    const std::filesystem::path ppm = dir.Path() / "photo.ppm", jpeg = dir.Path() / "photo.jpg";
    if (!pvbench::WritePhotoPpm(ppm, width, height) ||
        !pvbench::Run({"/usr/bin/cjpeg", "-quality", "90", "-outfile", jpeg.string(), ppm.string()})) {
        std::fprintf(stderr, "making the JPEG failed\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
        std::filesystem::copy_file(jpeg, folder / name);
    }
    SInt32 dirID = 0;
    if (pv::files::PathToDirID(folder.string(), dirID) != noErr) return 1;
    Browserrec browser, head;
    head.Naechstes = &browser;
    G_anfbrowserptr = &head;
    Browsercatalog(0, dirID, &browser, false);

    pvbench::ResetPeak();
    const long before = pvbench::StatusKilobytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    double longest = 0, first = -1;
    SInt32 stored = 0;
    rusage usage0{};
    getrusage(RUSAGE_SELF, &usage0);
    for (;;) {
        const auto pass = std::chrono::steady_clock::now();
        Globalthreadidle();
        Idlebrowser();
        const double took = pvbench::SecondsSince(pass);
        if (first < 0) {
            first = took;  // the pass that starts the tasks
        } else {
            longest = std::max(longest, took);
        }
        stored = 0;
        for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) stored += e->Vorschaulaenge > 0;
        bool running = false;
        for (Previewthreadrec* r : browser.Previewtasks)
            running = running || (r && (r->Laeuft.load() || r->Abholindex < r->Anzahl.load()));
        if (stored == browser.Eintraganzahl || (!running && pvbench::SecondsSince(start) > 1)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // an event loop's wait
    }
    const double ours = pvbench::SecondsSince(start);
    rusage usage1{};
    getrusage(RUSAGE_SELF, &usage1);
    const double oursCpu = pvbench::CpuSeconds(usage1) - pvbench::CpuSeconds(usage0);
    const long peak = pvbench::StatusKilobytes("VmHWM:") - before;
    Killthread(&browser);
    pv::browser::Alletasksbeenden(600);
    Browsertemploeschen(&browser);
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    G_anfbrowserptr = nullptr;

    const std::filesystem::path out = dir.Path() / "mogrify";
    std::filesystem::create_directories(out);
    std::vector<std::string> args{"/usr/bin/mogrify", "-path", out.string(), "-thumbnail", "512x512"};
    judge = judge < 0 ? count : std::min(judge, count);
    for (int i = 0; i < judge; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
        args.push_back((folder / name).string());
    }
    double mogrifyCpu = 0;
    const auto mstart = std::chrono::steady_clock::now();
    pvbench::Run(args, &mogrifyCpu);
    double theirs = pvbench::SecondsSince(mstart);
    if (judge < count) {
        std::printf("  mogrify ran over %d of the files: %.2f s (CPU %.2f s), scaled to %d files below\n", judge, theirs,
                    mogrifyCpu, count);
        theirs *= double(count) / judge;
        mogrifyCpu *= double(count) / judge;
    }
    std::printf("%d JPEGs of %ld x %ld: last thumbnail after %.2f s (CPU %.2f s, %d stored), peak +%ld KiB,\n"
                "  idle passes: the first (starting the tasks) %.1f ms, the longest after it %.1f ms\n",
                count, width, height, ours, oursCpu, int(stored), peak, first * 1000.0, longest * 1000.0);
    std::printf("  mogrify -thumbnail 512x512: %.2f s (CPU %.2f s); ratio ours / mogrify: wall %.2f, CPU %.2f\n", theirs,
                mogrifyCpu, ours / std::max(theirs, 1e-6), oursCpu / std::max(mogrifyCpu, 1e-6));
    return 0;
}
