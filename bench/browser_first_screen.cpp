// How soon a browser window shows the thumbnails of a folder of photos, and
// whether a folder of many entries opens and scrolls without pauses.
//
// First: a folder of camera JPEGs (12 megapixels, each with an EXIF
// thumbnail of 160 x 120) read into a browser record, its preview tasks
// started by the idle step as the event loop runs it (a pass, then a 5 ms
// wait): the time from opening the folder to the first screen of thumbnails
// stored (the first `--screen` entries, 16 by default) and to the last one,
// and the longest idle pass meanwhile.
// Second: a folder of `--many` small files (10,000 by default): the time to
// read it into the record, the first idle pass (which queues the tasks) and
// the longest pass after it while the tasks run.
// Third: the same folder in a browser window (headless screen of 1440 x
// 900, cells of 100 x 100): the time to open the window, then the view
// scrolled a page per idle pass from the first row to the last, each pass
// drawing the cells that come into view while the tasks still make the
// thumbnails: the longest pass and the number of passes.
//
// Usage: bench_browser_first_screen [--count n] [--screen n] [--many n]
//                                   [--width w --height h]
// The files are made at run time: one photo-like JPEG (cjpeg, quality 90)
// given a thumbnail by exiftool, copied under n names; the small files are
// one 64 x 48 JPEG copied.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserWindow.h"
#include "browser/PreviewStore.h"
#include "browser/PreviewTasks.h"
#include "platform/files/Files.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "prefs/Prefs.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"

namespace {

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Figures {
    double open = 0;        // reading the folder into the record
    double openCpu = 0;     // ... its CPU time (of this thread)
    double firstPass = 0;   // the idle pass that queues the tasks
    double longest = 0;     // the longest idle pass after it
    double screen = -1;     // the first `screen` entries stored
    double all = -1;        // every entry stored
    SInt32 stored = 0, entries = 0;
};

Figures Browse(const std::filesystem::path& folder, SInt32 screen, double limit) {
    Figures f;
    SInt32 dirID = 0;
    if (pv::files::PathToDirID(folder.string(), dirID) != noErr) return f;
    Browserrec browser, head;
    head.Naechstes = &browser;
    Browserrec* const windows = G_anfbrowserptr;
    G_anfbrowserptr = &head;
    const double cpu = ThreadCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    Browsercatalog(0, dirID, &browser, false);
    f.open = pvbench::SecondsSince(start);
    f.openCpu = ThreadCpuSeconds() - cpu;
    f.entries = browser.Eintraganzahl;
    bool first = true;
    for (;;) {
        const auto pass = std::chrono::steady_clock::now();
        Globalthreadidle();
        Idlebrowser();
        const double took = pvbench::SecondsSince(pass);
        if (first) f.firstPass = took;
        else f.longest = std::max(f.longest, took);
        first = false;
        SInt32 stored = 0, leading = 0, k = 0;
        bool prefix = true;
        for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster, ++k) {
            const bool done = e->Vorschaulaenge > 0;
            stored += done;
            if (k < screen && prefix && done) ++leading;
            if (!done) prefix = false;
        }
        f.stored = stored;
        if (f.screen < 0 && leading >= std::min(screen, browser.Eintraganzahl)) f.screen = pvbench::SecondsSince(start);
        bool running = false;
        for (Previewthreadrec* r : browser.Previewtasks)
            running = running || (r && (r->Laeuft.load() || r->Abholindex < r->Anzahl.load()));
        if (stored == browser.Eintraganzahl) {
            f.all = pvbench::SecondsSince(start);
            break;
        }
        if ((!running && pvbench::SecondsSince(start) > 1) || pvbench::SecondsSince(start) > limit) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // an event loop's wait
    }
    Killthread(&browser);
    pv::browser::Alletasksbeenden(600);
    Browsertemploeschen(&browser);
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    G_anfbrowserptr = windows;
    return f;
}

struct ScrollFigures {
    double open = -1;     // the window opened (folder read, first screen drawn)
    double longest = 0;   // the longest idle pass with a page of scrolling
    SInt32 passes = 0, rows = 0;
};

ScrollFigures Scroll(const std::filesystem::path& folder) {
    ScrollFigures f;
    pv::ui::SetScreenSize(1440, 900);
    Parameterrec& p = *G_origingParameterPtr;
    p.Browserwidth1 = 200;
    p.Browserwidth3 = 0;
    p.Browsershowtools = 1;
    p.Browsershowfooter = 1;
    p.Browsershowdroparea = 0;
    p.Browserthumbwidth = p.Browserthumbheight = 100;
    p.Browsershowfilenames = 1;
    p.Browserthumbxcount = p.Browserthumbycount = 0;
    p.Browserpos = Point{0, 0};
    p.Browsersize = Point{0, 0};
    p.Browsershowpreviewwindow = p.Browsershowiptcwindow = 0;
    p.Browserrememberfolderposition = 0;
    FSSpec spec{};
    SInt32 dirID = 0;
    if (pv::files::PathToSpec(folder.string(), spec) != noErr || pv::files::PathToDirID(folder.string(), dirID) != noErr)
        return f;
    spec.parID = dirID;
    Browserrec* b = nullptr;
    const auto start = std::chrono::steady_clock::now();
    if (!Neuerbrowser(b, spec) || !b) return f;
    f.open = pvbench::SecondsSince(start);
    const SInt32 last = b->Thumbscrollbar ? GetControl32BitMaximum(b->Thumbscrollbar) : 0;
    f.rows = last;
    const SInt32 page = std::max<SInt32>(1, b->Sichtbarezeilen);
    while (b->Erstezeile < last && f.passes < 100000) {
        const auto pass = std::chrono::steady_clock::now();
        const double passCpu = ThreadCpuSeconds();
        Browserscrollen(b, page);
        Globalthreadidle();
        Idlebrowser();
        const double took = pvbench::SecondsSince(pass);
        if (std::getenv("PV_BENCH_PASSES") && took > 0.03) std::fprintf(stderr, "pass %d: %.1f ms (CPU %.1f)\n", int(f.passes), took * 1000, (ThreadCpuSeconds() - passCpu) * 1000);
        f.longest = std::max(f.longest, took);
        ++f.passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // an event loop's wait
    }
    Browserfensterschliessen(b->Browserfenster);
    pv::browser::Alletasksbeenden(600);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 200, screen = 16, many = 10000;
    long width = 4000, height = 3000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--count")) count = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--screen")) screen = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--many")) many = std::max(0, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--width")) width = std::max(1L, std::atol(argv[i + 1]));
        if (!std::strcmp(argv[i], "--height")) height = std::max(1L, std::atol(argv[i + 1]));
    }
    pv::prefs::SetRecordDefaults(*G_origingParameterPtr);
    G_origingParameterPtr->Browseraddpreviewkind = 2;
    G_origingParameterPtr->Browserthumbautopreview = 1;
    pvbench::TempDir dir("pv-browser-first-screen");
    const std::filesystem::path photos = dir.Path() / "photos", small = dir.Path() / "many";
    std::filesystem::create_directories(photos);
    std::filesystem::create_directories(small);
    const std::filesystem::path ppm = dir.Path() / "photo.ppm", jpeg = dir.Path() / "photo.jpg";
    const std::filesystem::path thumbPpm = dir.Path() / "thumb.ppm", thumb = dir.Path() / "thumb.jpg";
    const std::filesystem::path tinyPpm = dir.Path() / "tiny.ppm", tiny = dir.Path() / "tiny.jpg";
    if (!pvbench::WritePhotoPpm(ppm, width, height) || !pvbench::WritePhotoPpm(thumbPpm, 160, 120) ||
        !pvbench::WritePhotoPpm(tinyPpm, 64, 48) ||
        !pvbench::Run({"/usr/bin/cjpeg", "-quality", "90", "-outfile", jpeg.string(), ppm.string()}) ||
        !pvbench::Run({"/usr/bin/cjpeg", "-quality", "85", "-outfile", thumb.string(), thumbPpm.string()}) ||
        !pvbench::Run({"/usr/bin/cjpeg", "-quality", "85", "-outfile", tiny.string(), tinyPpm.string()}) ||
        !pvbench::Run({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Make=Bench", "-Model=Camera",
                       "-DateTimeOriginal=2026:12:19 10:00:00", "-ThumbnailImage<=" + thumb.string(), jpeg.string()})) {
        std::fprintf(stderr, "making the JPEGs failed (cjpeg and exiftool are needed)\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
        std::filesystem::copy_file(jpeg, photos / name);
    }
    for (int i = 0; i < many; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "small_%05d.jpg", i + 1);
        std::filesystem::copy_file(tiny, small / name);
    }
    const Figures a = Browse(photos, screen, 120);
    std::printf("%d JPEGs of %ld x %ld with EXIF thumbnails: opened in %.1f ms; first screen (%d) after %.2f s, "
                "all %d after %.2f s (%d stored);\n  idle passes: the first %.1f ms, the longest after it %.1f ms\n",
                count, width, height, a.open * 1000, screen, a.screen, int(a.entries), a.all, int(a.stored),
                a.firstPass * 1000, a.longest * 1000);
    if (many > 0) {
        const Figures b = Browse(small, screen, 300);
        std::printf("%d small entries: opened in %.1f ms (CPU %.1f ms); first screen after %.2f s, all after %.2f s "
                    "(%d stored);\n  idle passes: the first %.1f ms, the longest after it %.1f ms\n",
                    many, b.open * 1000, b.openCpu * 1000, b.screen, b.all, int(b.stored), b.firstPass * 1000,
                    b.longest * 1000);
        const ScrollFigures c = Scroll(small);
        std::printf("%d small entries in a window: opened in %.1f ms; scrolled through %d rows in %d passes, "
                    "the longest %.1f ms\n",
                    many, c.open * 1000, int(c.rows), int(c.passes), c.longest * 1000);
    }
    return 0;
}
