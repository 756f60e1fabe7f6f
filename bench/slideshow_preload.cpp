// The slide show's preloading of camera-size photos: a show of `count`
// copies of one 6000 x 4000 (24-megapixel) photo-like JPEG at one second per
// slide, on a 1440 x 900 screen. For each slide the time from the moment the
// slide before it appeared until the next one is prepared in the back buffer
// (decoded on the loading task, reduced to the screen while decoding, then
// scaled into the buffer) is measured; the show keeps its pace while that
// stays below the one-second delay. The clock of the show is moved on by
// hand, so the run takes only as long as the preparing. Beside it
// ImageMagick decodes and resizes the same files to the screen size
// (`convert photo.jpg -resize 1440x900 out.ppm`), one process per file,
// plainly and with its shrink-on-load hint (`-define jpeg:size=2880x1800`).
// Prints the mean, largest and smallest prepare time, our CPU time per
// slide and peak resident memory, and convert's time per file and its peak memory.
//
// Usage: bench_slideshow_preload [--count n] [--size WxH] [--convert n]
//   --count  slides (default 100); --size  the photo (default 6000x4000);
//   --convert  files converted by ImageMagick (default 10).

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "bridges/PrvGWorld.h"
#include "fileio/FolderLists.h"
#include "foundation/RunState.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowSettings.h"

namespace {

UInt32 g_ticks = 1000;
UInt32 Ticks() { return g_ticks; }

double CpuNow() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return pvbench::CpuSeconds(r);
}

long PeakKiB(int who) {
    rusage r{};
    getrusage(who, &r);
    return r.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    long count = 100, width = 6000, height = 4000, converted = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--count" && i + 1 < argc)
            count = std::atol(argv[++i]);
        else if (a == "--convert" && i + 1 < argc)
            converted = std::atol(argv[++i]);
        else if (a == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%ldx%ld", &width, &height) != 2) width = 0;
        } else
            width = 0;
    }
    if (count < 2 || count > 10000 || width < 8 || height < 8 || width > 30000 || height > 30000 || converted < 0) {
        std::fprintf(stderr, "usage: %s [--count n] [--size WxH] [--convert n]\n", argv[0]);
        return 2;
    }
    pvbench::TempDir folder("pv-bench-slideshow");
    const auto files = pvbench::MakePhotoJpegs(folder.Path(), count, width, height, "/usr/bin/cjpeg");
    if (files.empty()) {
        std::fprintf(stderr, "cjpeg is needed\n");
        return 1;
    }
    const long baseKiB = PeakKiB(RUSAGE_SELF);

    // The show as the start leaves it: the list, a full-screen window and its
    // buffers, the loading task; one second per slide, fitted.
    *G_slideshowsettingsptr = Slideshowsettingsrec{};
    G_slideshowsettingsptr->Automatisch = 1;
    G_slideshowsettingsptr->Anzeigedauer = 10;
    G_slideshowsettingsptr->Uebergangsart = 1;
    Dateinamenrec* last = nullptr;
    for (const auto& f : files) {
        Ptr block = NewPtrClear(sizeof(Dateinamenrec));
        auto* e = new (block) Dateinamenrec{};
        if (pv::files::PathToSpec(f.string(), e->Datei) != noErr) return 1;
        (last ? last->Naechster : G_anfdateiptr) = e;
        last = e;
    }
    G_dateianz = SInt32(files.size()) - 1;
    G_aktdatei = -1;
    Slideshowrec& s = G_slideshowrec;
    Rect screen{0, 0, 900, 1440};
    if (CreateNewWindow(kPlainWindowClass, 0, &screen, &s.Showfenster) != noErr) return 1;
    ShowWindow(s.Showfenster);
    GetWindowPortBounds(s.Showfenster, &s.Anzeigeflaeche);
    if (PrvNewGWorld(&s.Vorderpuffer, 1440, 900, 32, nullptr) != 0 ||
        PrvNewGWorld(&s.Hinterpuffer, 1440, 900, 32, nullptr) != 0)
        return 1;
    pv::slideshow::SetTickSourceForTests(&Ticks);
    s.Weiterzeit = g_ticks;
    G_abbrechen = false;
    Slideshowladetaskoeffnen();

    const double cpuStart = CpuNow();
    std::vector<double> prepare;
    SInt32 shown = -1;
    auto since = pvbench::Clock::now();
    while (s.Showfenster && shown < G_dateianz) {
        Slideshowidle(false);
        if (s.Aktindex != shown && s.Gezeigtdatei.name.length() > 0) {
            shown = s.Aktindex;
            since = pvbench::Clock::now();
        }
        if (s.Vorbereitet) {
            prepare.push_back(pvbench::SecondsSince(since));
            g_ticks += 60;  // the slide's second is over
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const long peakKiB = PeakKiB(RUSAGE_SELF);
    const double cpuPerSlide = (CpuNow() - cpuStart) / double(std::max<std::size_t>(1, prepare.size() + 1));
    Slideshowladetaskschliessen();
    if (s.Showfenster) DisposeWindow(s.Showfenster);
    PrvDisposeGWorld(&s.Vorderpuffer);
    PrvDisposeGWorld(&s.Hinterpuffer);
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);

    double sum = 0, most = 0, least = 1e9;
    for (double t : prepare) {
        sum += t;
        most = std::max(most, t);
        least = std::min(least, t);
    }
    std::printf("slideshow_preload: %ld slides of %ldx%ld at 1 s each, screen 1440x900\n", count, width, height);
    if (!prepare.empty())
        std::printf("  ours:    prepare per slide mean %.3f s, max %.3f s, min %.3f s (%zu slides)\n",
                    sum / double(prepare.size()), most, least, prepare.size());
    std::printf("  ours:    CPU per slide %.3f s (all threads)\n", cpuPerSlide);
    std::printf("  ours:    peak resident %.1f MiB (%.1f MiB before the show)\n", double(peakKiB) / 1024,
                double(baseKiB) / 1024);

    // ImageMagick plainly, and with its shrink-on-load hint (the JPEG decoder
    // reduces by up to 8 on reading, as our scaled loading does).
    const std::string out = (folder.Path() / "out.ppm").string();
    const std::string hint = "jpeg:size=" + std::to_string(2 * 1440) + "x" + std::to_string(2 * 900);
    const std::vector<std::string> kinds[] = {{}, {"-define", hint}};
    for (const auto& extra : kinds) {
        double convertSum = 0, convertCpu = 0;
        long n = 0;
        for (const auto& f : files) {
            if (n >= converted) break;
            std::vector<std::string> args{"/usr/bin/convert"};
            args.insert(args.end(), extra.begin(), extra.end());
            args.insert(args.end(), {f.string(), "-resize", "1440x900", out});
            double cpu = 0;
            const auto t0 = pvbench::Clock::now();
            if (!pvbench::Run(args, &cpu, {}, true)) break;
            convertSum += pvbench::SecondsSince(t0);
            convertCpu += cpu;
            ++n;
        }
        if (n == 0) continue;
        const char* label = extra.empty() ? "convert" : "convert -define jpeg:size";
        std::printf("  %s: decode and resize per file %.3f s wall, %.3f s CPU (%ld files)\n", label,
                    convertSum / double(n), convertCpu / double(n), n);
        if (!prepare.empty())
            std::printf("    ratio ours / it per slide: %.2f wall, %.2f CPU\n",
                        (sum / double(prepare.size())) / (convertSum / double(n)), cpuPerSlide / (convertCpu / double(n)));
    }
    if (converted > 0)
        std::printf("  convert: peak resident of the largest run %.1f MiB\n", double(PeakKiB(RUSAGE_CHILDREN)) / 1024);
    return 0;
}
