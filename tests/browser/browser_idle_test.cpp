// The browser's idle step without a window: a system preview stored in the
// window's cache file, the EXIF line of a cell, and a folder's thumbnails
// made by the real preview tasks and collected into the cache.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "browser/saved_settings.h"
#include "bridges/PrvGWorld.h"
#include "browser/BrowserEntries.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserIdleDetails.h"
#include "browser/PreviewStore.h"
#include "browser/PreviewTasks.h"
#include "platform/files/Files.h"
#include "prefs/Parameterrec.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "support/process.h"

namespace {


std::string IdleStorePath(const Browserrec& b) {
    std::string path;
    EXPECT_EQ(pv::files::SpecToPath(b.Vorschaudateispec, path), noErr);
    return path;
}

// A 512 x 384 preview stored first: offset 0, 786,432 pixel bytes, a private
// file of 786,444 bytes whose first three integers are 512 384 2048; the
// next record starts at 786,444; the file is gone after the close.
TEST(BrowserIdle, FirstCachedPreviewRecordAndFile) {
    pvtest::FileSandbox box;
    Browserrec browser;
    GWorldPtr image = nullptr;
    ASSERT_EQ(PrvNewGWorld(&image, 512, 384, 32, nullptr), 0);
    ASSERT_EQ(PrvGetRowBytes(image), 2048);
    SInt32 offset = -1, length = -1;
    Savetemporarypreview(&browser, image, offset, length);
    EXPECT_EQ(image, nullptr) << "the image is disposed";
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(length, 786432);
    const std::string path = IdleStorePath(browser);
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("PV-Icon-", 0), 0u);
    const pvtest::ProcessResult size = pvtest::RunProcess({"stat", "-c", "%s %a", path},
                                                          {.out = pvtest::Stream::Capture(), .searchPath = true});
    EXPECT_EQ(size.out, "786444 600\n");
    const pvtest::ProcessResult od = pvtest::RunProcess({"od", "-A", "d", "-t", "d4", "-N", "12", path},
                                                        {.out = pvtest::Stream::Capture(), .searchPath = true});
    std::string words;
    for (char c : od.out) words += (c == '\n' || c == ' ') ? ' ' : c;
    EXPECT_NE(words.find(" 512 "), std::string::npos) << od.out;
    EXPECT_NE(words.find("0000000 "), std::string::npos) << od.out;
    EXPECT_NE(od.out.find("384"), std::string::npos) << od.out;
    EXPECT_NE(od.out.find("2048"), std::string::npos) << od.out;
    ASSERT_EQ(PrvNewGWorld(&image, 512, 384, 32, nullptr), 0);
    Savetemporarypreview(&browser, image, offset, length);
    EXPECT_EQ(offset, 786444);
    Browsertemploeschen(&browser);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(BrowserIdle, ExifLineOfACell) {
    struct Case {
        const char *exposure, *aperture, *focal35, *focal;
        bool use35;
        const char* line;
    } cases[] = {
        {"1/60 s", "5.0", "", "35.0 mm", false, "f5 1/60s 35mm "},
        {"1/60 s", "5.6", "", "35.0 mm", false, "f5.6 1/60s 35mm "},
        {"1/8 s", "2.8", "", "50.0 mm", true, "f2.8 1/8s 50mm* "},
        {"1/8 s", "2.8", "", "7.4 mm", true, "f2.8 1/8s 7mm* "},
        {"1/8 s", "2.8", "28 mm", "7.4 mm", true, "f2.8 1/8s 28mm "},
        {"", "", "", "", false, "   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pv::browser::Exifzeilebauen(c.exposure, c.aperture, c.focal35, c.focal, "", c.use35), c.line)
            << c.aperture << " " << c.focal;
    EXPECT_EQ(pv::browser::Exifzeilebauen("1/60 s", "5.6", "", "35.0 mm", "200", false), "f5.6 1/60s 35mm ISO200");
}

// Three flat-colour files of a folder: the idle step starts the tasks, which
// make system previews (the default: cache only), collects them into the
// cache file and leaves the image files untouched.
TEST(BrowserIdle, FolderThumbnailsGoIntoTheCacheOnly) {
    pvtest::FileSandbox box;
    pvtest::SavedSettings settings;
    settings->Browseraddpreviewkind = 2;
    settings->Browserthumbautopreview = 1;
    const std::filesystem::path folder = box.Path("work/photos");
    std::filesystem::create_directories(folder);
    const char* colours[] = {"red", "lime", "blue"};
    for (int i = 0; i < 3; ++i) {
        const std::string file = (folder / ("p" + std::to_string(i) + (i == 1 ? ".png" : ".jpg"))).string();
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", i == 2 ? "1024x512" : "300x200",
                                        std::string("xc:") + colours[i], file})
                        .Ok());
    }
    const auto before = std::filesystem::last_write_time(folder / "p0.jpg");
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(folder.string(), dirID), noErr);
    Browserrec browser;
    Browserrec head;
    head.Naechstes = &browser;
    Browserrec* saved = G_anfbrowserptr;
    G_anfbrowserptr = &head;
    Browsercatalog(0, dirID, &browser, false);
    ASSERT_EQ(browser.Eintraganzahl, 3);
    Idlebrowser();  // starts the tasks
    SInt32 running = 0;
    for (Previewthreadrec* r : browser.Previewtasks) running += r && r->Anzahl.load() > 0;
    EXPECT_EQ(running, 3);
    // A second entry of p0.jpg at the list's end (as a list of search
    // results may hold one file twice) gets the first one's stored preview.
    Browserdateirec* twice = pv::browser::Eintragerzeugen((folder / "p0.jpg").string());
    ASSERT_NE(twice, nullptr);
    twice->Vorschaufertig = 1;
    Browserdateirec* last = browser.Dateieintraege;
    while (last->Naechster) last = last->Naechster;
    last->Naechster = twice;
    ++browser.Eintraganzahl;
    bool done = false;
    for (int i = 0; i < 2000 && !done; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Idlebrowser();
        done = true;
        for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) done = done && e->Vorschaulaenge > 0;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(twice->Vorschauoffset, browser.Dateieintraege->Vorschauoffset);  // the list is sorted: p0 first
    EXPECT_EQ(twice->Vorschaulaenge, browser.Dateieintraege->Vorschaulaenge);
    for (Browserdateirec* e = browser.Dateieintraege; e; e = e->Naechster) {
        pv::browser::Vorschaubild shown;
        ASSERT_TRUE(pv::browser::Eintragsvorschaulesen(&browser, *e, shown));
        if (e->Dateiname == "p2.jpg") {
            EXPECT_EQ(shown.breite, 512);  // 1024 x 512 reduced to 512 on its longer side
            EXPECT_EQ(shown.hoehe, 256);
        } else {
            EXPECT_EQ(shown.breite, 300);
            EXPECT_EQ(shown.hoehe, 200);
        }
        // The centre pixel (alpha, red, green, blue) is the file's colour.
        const std::size_t at = std::size_t(shown.hoehe / 2) * std::size_t(shown.zeilenbytes) + std::size_t(shown.breite / 2) * 4;
        const int index = e->Dateiname == "p0.jpg" ? 1 : e->Dateiname == "p1.png" ? 2 : 3;
        EXPECT_GT(shown.pixel[at + std::size_t(index)], 240) << e->Dateiname.str();
    }
    EXPECT_EQ(std::filesystem::last_write_time(folder / "p0.jpg"), before);
    SInt32 files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 3) << "nothing is written beside the files";
    Killthread(&browser);
    for (int i = 0; i < 500 && pv::browser::Geparktetasks() > 0; ++i) {
        Globalthreadidle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(pv::browser::Geparktetasks(), 0);
    Browsertemploeschen(&browser);
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    G_anfbrowserptr = saved;
}

// A task that stopped because its volume is full is told in the window's
// status line; the stopped records are freed once parked.
TEST(BrowserIdle, FullDiskIsNoted) {
    Browserrec browser;
    Browserrec head;
    head.Naechstes = &browser;
    Browserrec* saved = G_anfbrowserptr;
    G_anfbrowserptr = &head;
    browser.Previewtasks[3] = pv::browser::Previewrecordneu(&browser, {}, nullptr, nullptr);
    browser.Previewtasks[3]->Platzmangel = 1;
    Idlebrowser();
    EXPECT_TRUE(browser.Vorschauplatzmangel);
    Killthread(&browser);
    Globalthreadidle();
    EXPECT_EQ(pv::browser::Geparktetasks(), 0);
    G_anfbrowserptr = saved;
}

// Closing while the big-preview task loads: when the user stops waiting in
// the dialog the record is parked, and freed once the task has ended.
std::atomic<bool> g_idleBigEntered{false}, g_idleBigRelease{false};

TEST(BrowserIdle, CloseThatStopsWaitingParksTheBigPreviewTask) {
    g_idleBigEntered = false;
    g_idleBigRelease = false;
    Browserrec browser;
    browser.Bigpreviewthread = pv::browser::Bigpreviewrecordneu(
        &browser,
        [](const FSSpec&, SInt32, SInt32) -> Bildrec* {
            g_idleBigEntered = true;
            while (!g_idleBigRelease) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return nullptr;
        },
        nullptr);
    FSSpec file{};
    file.name = "slow.jpg";
    ASSERT_TRUE(Askforpreviewcreation(&browser, file));
    for (int i = 0; i < 2000 && !g_idleBigEntered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(g_idleBigEntered);
    pv::browser::detail::g_bigpreviewwarten = [](const std::atomic<SInt32>&) { return false; };
    Killbigpreviewthread(&browser);
    pv::browser::detail::g_bigpreviewwarten = nullptr;
    EXPECT_EQ(browser.Bigpreviewthread, nullptr);
    EXPECT_EQ(pv::browser::Geparktetasks(), 1);
    Globalthreadidle();
    EXPECT_EQ(pv::browser::Geparktetasks(), 1) << "still loading";
    g_idleBigRelease = true;
    for (int i = 0; i < 2000 && pv::browser::Geparktetasks() > 0; ++i) {
        Globalthreadidle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(pv::browser::Geparktetasks(), 0);
}

}  // namespace

// The details step marks the cells whose files carry a position (in their
// EXIF, else in their XMP) and whose flash fired, as exiftool wrote them.
TEST(BrowserIdle, DetailsMarkPositionsAndFlash) {
    pvtest::FileSandbox box;
    pvtest::SavedSettings settings;
    settings->Browserthumbautopreview = 0;
    settings->Browserexifdetails = 1;
    const std::filesystem::path folder = box.Path("work/trip");
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        std::vector<std::string> tags;
        SInt32 gps, flash;
    };
    const Case cases[] = {
        {"a_exif.jpg", {"-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-GPSLongitude=9.1", "-GPSLongitudeRef=E", "-EXIF:Flash#=1"}, 1, 1},
        {"b_xmp.jpg", {"-XMP:GPSLatitude=48.5 N", "-XMP:GPSLongitude=9.1 E"}, 1, 0},
        {"c_flashoff.jpg", {"-EXIF:Flash#=16", "-Make=Cam"}, 0, 0},
        {"d_plain.jpg", {}, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string file = (folder / c.name).string();
        ASSERT_TRUE(pvtest::RunProcess({"/usr/bin/convert", "-size", "32x24", "xc:red", file}).Ok());
        if (c.tags.empty()) continue;
        std::vector<std::string> args{"/usr/bin/exiftool", "-q", "-overwrite_original"};
        args.insert(args.end(), c.tags.begin(), c.tags.end());
        args.push_back(file);
        ASSERT_TRUE(pvtest::RunProcess(args).Ok()) << c.name;
    }
    SInt32 dirID = 0;
    ASSERT_EQ(pv::files::PathToDirID(folder.string(), dirID), noErr);
    Browserrec browser;
    Browserrec head;
    head.Naechstes = &browser;
    Browserrec* saved = G_anfbrowserptr;
    G_anfbrowserptr = &head;
    Browsercatalog(0, dirID, &browser, false);
    ASSERT_EQ(browser.Eintraganzahl, 4);
    for (int i = 0; i < 3; ++i) Idlebrowser();
    const Browserdateirec* e = browser.Dateieintraege;
    for (const Case& c : cases) {
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Dateiname.str(), c.name);
        EXPECT_EQ(e->Hatgps, c.gps) << c.name;
        EXPECT_EQ(e->Blitzausgeloest, c.flash) << c.name;
        e = e->Naechster;
    }
    // The preview tasks the idle passes started end with their records.
    pv::browser::Previewrecordsparken(browser.Previewtasks);
    pv::browser::Alletasksbeenden(600);
    EXPECT_EQ(pv::browser::Geparktetasks(), 0);
    Browsertemploeschen(&browser);
    Browserlisteloeschen(browser.Dateieintraege, browser.Eintraganzahl);
    G_anfbrowserptr = saved;
}
