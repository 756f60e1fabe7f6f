// The browser window's panes at work on real folders, headless: the big
// preview's boxes, its histograms against ImageMagick, the information
// lines of the metadata tool, the favourites (limit, removal, growing area),
// the drop list (limit, duplicates, alias names), the Convert run into its
// subfolder, the status line's zones and the divider arithmetic.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../fileio/open_test_support.h"
#include "../foundation/file_sandbox.h"
#include "browser/BigPreview.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvMovie.h"
#include "support/image_records.h"
#include "support/settings_state.h"
#include "browser/BrowserLayout.h"
#include "foundation/Aliases.h"
#include "foundation/Alerts.h"
#include "foundation/Messages.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserPanes.h"
#include "browser/BrowserToolbar.h"
#include "browser/BrowserWindow.h"
#include "browser/DropList.h"
#include "browser/Favourites.h"
#include "browser/FolderTree.h"
#include "browser/PreviewTasks.h"
#include "browser/RotatingFiles.h"
#include "effects/InfoFieldSelection.h"
#include "fileio/FolderLists.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Screen.h"
#include "prefs/FolderRecord.h"
#include "prefs/Parameterrec.h"
#include "platform/ui/Screen.h"
#include "browser/BrowserRedraw.h"
#include "browser/BrowserRefresh.h"
#include "prefs/SaveCodes.h"
#include "prefs/ScriptsMenu.h"
#include "prefs/SupportFolders.h"
#include "records/Aktionen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "support/external_tools.h"

namespace {

using pvtest::FileSandbox;

class BrowserPanes : public ::testing::Test {
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        state_ = pvtest::SettingsState::Take();
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Browserwidth1 = 200;
        p.Browserwidth3 = 300;
        p.Browsershowtools = 1;
        p.Browsertoolicondisplaykind = 0;
        p.Browsershowfooter = 1;
        p.Browsershowdroparea = 0;
        p.Browserfavoritedefault = 0;
        p.Browserthumbwidth = p.Browserthumbheight = 100;
        p.Browserthumbxcount = p.Browserthumbycount = 0;
        p.Browserpos = Point{0, 0};
        p.Browsersize = Point{0, 0};
        p.Browsershowpreviewwindow = p.Browsershowiptcwindow = 0;
        p.Browserthumbautopreview = 0;
        p.Browsermaximumpreviews = 4;
        p.Browsershowhistogramm = 1;
        p.Browsershow100percentpreview = 0;
        p.Browserpreviewinfodatakind = 0;
        p.Miscverboseconsole = 0;
        favourites_ = G_folderptr->Favoritecount;
    }
    void TearDown() override {
        while (G_anfbrowserptr->Naechstes) Browserfensterschliessen(G_anfbrowserptr->Naechstes->Browserfenster);
        pv::browser::Alletasksbeenden(600);
        while (G_folderptr->Favoritecount > favourites_) Browserremovefav(nullptr, G_folderptr->Favoritecount - 1);
        *G_origingParameterPtr = saved_;
        state_.Restore();  // the folder positions the browsers kept among them
        pv::ui::driver::Reset();
    }
    pvtest::SettingsState state_;
    std::string Folder(const std::string& name, int files) {
        const std::string dir = box_.Path("work/" + name);
        FileSandbox::Mkdir(dir);
        for (int i = 0; i < files; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "f%03d.bmp", i);
            FileSandbox::Write(dir + "/" + n, opentest::Bmp24(8, 6, UInt8(10 * i), 100, 200));
        }
        return dir;
    }
    static FSSpec Spec(const std::string& dir) {
        FSSpec s = FileSandbox::Spec(dir);
        s.parID = FileSandbox::DirID(dir);
        return s;
    }
    Browserrec* Open(const std::string& dir) {
        Browserrec* b = nullptr;
        EXPECT_TRUE(Neuerbrowser(b, Spec(dir)));
        return b;
    }
    static void Select(Browserrec* b, std::initializer_list<const char*> names) {
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            e->Markiert = std::find_if(names.begin(), names.end(), [&](const char* n) {
                              return Str255(e->Dateiname).str() == n;
                          }) != names.end();
    }

    FileSandbox box_;
    Parameterrec saved_{};
    SInt32 favourites_ = 0;
};

TEST_F(BrowserPanes, BoxesShareTheAreaAndTheLastTakesTheRest) {
    struct Fall {
        SInt16 breite;
        SInt32 n;
        std::vector<SInt32> breiten;
    };
    for (const Fall& f : {Fall{600, 3, {200, 200, 200}}, Fall{601, 3, {200, 200, 201}}, Fall{450, 1, {450}},
                          Fall{10, 4, {2, 2, 2, 4}}}) {
        const Rect area{20, 30, 400, SInt16(30 + f.breite)};
        const std::vector<Rect> boxen = pv::browser::Bpreviewboxen(area, f.n);
        ASSERT_EQ(boxen.size(), f.breiten.size()) << f.breite;
        SInt32 links = area.left;
        for (std::size_t k = 0; k < boxen.size(); ++k) {
            EXPECT_EQ(boxen[k].left, links) << f.breite << " box " << k;
            EXPECT_EQ(boxen[k].right - boxen[k].left, f.breiten[k]) << f.breite << " box " << k;
            EXPECT_EQ(boxen[k].top, area.top);
            EXPECT_EQ(boxen[k].bottom, area.bottom);
            links = boxen[k].right;
        }
        EXPECT_EQ(links, area.right);
    }
}

// A selection with a folder, or more files than "browser maximum
// previews", fills no box; three files in the pane get three boxes side by
// side that together span the pane.
TEST_F(BrowserPanes, PaneShowsTheSelectedFilesOrNothing) {
    const std::string dir = Folder("pane", 6);
    FileSandbox::Mkdir(dir + "/sub");
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Previewbreite, 300);
    Select(b, {"sub", "f000.bmp"});
    Redrawbpreview(b);
    EXPECT_EQ(b->Bigpreviewanzahl, 0) << "a folder among the selection";
    Select(b, {"f000.bmp", "f001.bmp", "f002.bmp", "f003.bmp", "f004.bmp"});
    Redrawbpreview(b);
    EXPECT_EQ(b->Bigpreviewanzahl, 0) << "five files, at most four previews";
    Select(b, {"f000.bmp", "f001.bmp", "f002.bmp"});
    Redrawbpreview(b);
    ASSERT_EQ(b->Bigpreviewanzahl, 3);
    Rect pane{};
    Previewrectholen(b, pane);
    EXPECT_EQ(b->Bpreviewslots[0].Box.left, pane.left + 1);
    EXPECT_EQ(b->Bpreviewslots[2].Box.right, pane.right - 15 - 1) << "room for the strip's scroll bar";
    EXPECT_EQ(b->Bpreviewslots[1].Box.left, b->Bpreviewslots[0].Box.right);
    EXPECT_EQ(std::string(b->Bpreviewslots[1].Datei.name.str()), "f001.bmp");
    // The task delivers the three images to their boxes.
    for (int i = 0; i < 500; ++i) {
        Idlebrowser();
        if (b->Bpreviewslots[0].Bild && b->Bpreviewslots[1].Bild && b->Bpreviewslots[2].Bild) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int k = 0; k < 3; ++k) EXPECT_NE(b->Bpreviewslots[k].Bild, nullptr) << k;
    EXPECT_EQ(std::string(b->Bpreviewslots[0].Groessentext.str()), "8x6");
    Browserdelgworlds(b);
    EXPECT_EQ(b->Bigpreviewanzahl, 0);
    EXPECT_EQ(b->Bpreviewslots[0].Bild, nullptr);
}

// A movie's box shows its first frame reduced into the box, with the
// movie's information lines: its size, tracks and the duration ffprobe
// reports.
TEST_F(BrowserPanes, MovieSlotShowsAStillFrameAndItsLines) {
    if (!pvtool::Vorhanden("/usr/bin/ffprobe")) GTEST_SKIP() << "ffprobe is missing";
    const std::string dir = Folder("movie", 1);
    {
        FSSpec spec = FileSandbox::Spec(dir + "/clip.mov");
        PrvMovieWriter* w = nullptr;
        ASSERT_EQ(PrvCreateMovieWriter(spec, 64, 32, FourCC("jpeg"), 900, 0, w), noErr);
        GWorldPtr frame = nullptr;
        ASSERT_EQ(PrvNewGWorld(&frame, 64, 32, 32, nullptr), noErr);
        for (SInt32 y = 0; y < 32; ++y)
            for (SInt32 x = 0; x < 64; ++x) pvtest::Rohwertsetzen(frame, x, y, 0xFFFF0000u);
        for (int i = 0; i < 10; ++i) ASSERT_EQ(PrvAddMovieFrame(w, frame, 60), noErr);
        ASSERT_EQ(PrvCloseMovieWriter(w, true), noErr);
        PrvDisposeGWorld(&frame);
    }
    std::string dauer;
    ASSERT_TRUE(pvtool::Programm({"/usr/bin/ffprobe", "-v", "error", "-show_entries", "format=duration", "-of",
                                  "default=nw=1:nk=1", dir + "/clip.mov"},
                                 dauer));
    char erwartet[32];
    std::snprintf(erwartet, sizeof erwartet, "%.2fs", std::stod(dauer));
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Select(b, {"clip.mov"});
    Redrawbpreview(b);
    ASSERT_EQ(b->Bigpreviewanzahl, 1);
    const Bpreviewslot& s = b->Bpreviewslots[0];
    ASSERT_NE(s.Bild, nullptr) << "filled at once, without the task";
    EXPECT_NE(s.Film, nullptr);
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(s.Bild, &w, &h);
    EXPECT_EQ(w, 2 * h) << "the frame keeps its proportions";
    EXPECT_LE(w, s.Box.right - s.Box.left);
    EXPECT_EQ(pvtest::Rohwert(s.Bild, w / 2, h / 2) & 0x00F00000u, 0x00F00000u) << "red";
    std::map<std::string, std::string> zeilen;
    for (const auto& z : s.Textzeilen) zeilen[z.Label.str()] = z.Wert.str();
    EXPECT_EQ(zeilen["Name:"], "clip.mov");
    EXPECT_EQ(zeilen["Size:"].substr(0, 5), "64x32");
    EXPECT_EQ(zeilen["Tracks:"], "1");
    std::string d = zeilen["Duration:"];
    std::replace(d.begin(), d.end(), ',', '.');
    EXPECT_EQ(d, erwartet);
    EXPECT_FALSE(zeilen["File size:"].empty());
    Browserdelgworlds(b);
    EXPECT_EQ(b->Bpreviewslots[0].Film, nullptr);
}

// The histogram of a two-colour image has its bars exactly at the levels
// ImageMagick's histogram reports, with its pixel counts.
TEST_F(BrowserPanes, HistogramBarsStandAtImageMagicksLevels) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const std::string dir = box_.Path("work/histogram");
    FileSandbox::Mkdir(dir);
    const std::string file = dir + "/two.png";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "30x20", "xc:rgb(200,30,60)", "-size", "10x20",
                                    "xc:rgb(20,180,90)", "+append", "-type", "TrueColor", "PNG24:" + file}));
    std::string liste;
    ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, file, "-format", "%c", "histogram:info:-"}, liste));
    // "    600: (200,30,60) #C81E3C srgb(200,30,60)"
    std::map<int, SInt32> rot, gruen, blau;
    std::istringstream zeilen(liste);
    for (std::string zeile; std::getline(zeilen, zeile);) {
        int anzahl = 0, r = 0, g = 0, bl = 0;
        if (std::sscanf(zeile.c_str(), " %d: (%d,%d,%d", &anzahl, &r, &g, &bl) != 4) continue;
        rot[r] += anzahl;
        gruen[g] += anzahl;
        blau[bl] += anzahl;
    }
    ASSERT_EQ(rot.size(), 2u) << liste;
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->Zeigehistogramm);
    Select(b, {"two.png"});
    Redrawbpreview(b);
    Bpreviewslot& s = b->Bpreviewslots[0];
    for (int i = 0; i < 500 && !s.Bild; ++i) {
        Idlebrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(s.Bild, nullptr);
    ASSERT_EQ(s.Histogramm1.size(), 256u);
    auto balken = [](const std::vector<SInt32>& t) {
        std::map<int, SInt32> m;
        for (int i = 0; i < 256; ++i)
            if (t[std::size_t(i)] != 0) m[i] = t[std::size_t(i)];
        return m;
    };
    EXPECT_EQ(balken(s.Histogramm1), rot);
    EXPECT_EQ(balken(s.Histogramm2), gruen);
    EXPECT_EQ(balken(s.Histogramm3), blau);
    // The information lines of kind 0 name the file.
    EXPECT_FALSE(s.Textzeilen.empty());
}

// With "browser preview info data kind" 1 the text below a preview holds the
// fields chosen in "browser metadata rec", in their order, each named as
// the field dialog names it; the values are those exiftool reads.
TEST_F(BrowserPanes, ChosenFieldsMakeTheTextBelowThePreview) {
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/exiftool"))
        GTEST_SKIP() << "ImageMagick or exiftool is missing";
    const std::string dir = box_.Path("work/fields");
    FileSandbox::Mkdir(dir);
    const std::string file = dir + "/shot.jpg";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "24x16", "xc:rgb(90,120,200)", file}));
    ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-overwrite_original", "-Make=Acme Optics",
                                    "-Model=Field 7", "-IPTC:Caption-Abstract=A lake at dawn", file}));
    auto judged = [&](const char* tag) {
        std::string aus;
        pvtool::Programm({"/usr/bin/exiftool", "-s3", std::string("-") + tag, file}, aus);
        while (!aus.empty() && (aus.back() == '\n' || aus.back() == '\r')) aus.pop_back();
        return aus;
    };
    Parameterrec& p = *G_origingParameterPtr;
    p.Browserpreviewinfodatakind = 1;
    const SInt32 codes[] = {201, 103, 0, 200};  // model, caption, file name, make
    p.Browsermetadatarec = Infoselection{};
    p.Browsermetadatarec.count = SInt32(std::size(codes));
    std::copy(std::begin(codes), std::end(codes), p.Browsermetadatarec.codes);
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Select(b, {"shot.jpg"});
    Redrawbpreview(b);
    Bpreviewslot& s = b->Bpreviewslots[0];
    for (int i = 0; i < 500 && !s.Bild; ++i) {
        Idlebrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(s.Bild, nullptr);
    std::vector<std::string> labels, values;
    for (const auto& z : s.Textzeilen) {
        labels.push_back(z.Label.str());
        values.push_back(z.Wert.str());
    }
    std::vector<std::string> named;
    for (SInt32 c : codes) {
        Str255 t;
        Getinfoseldescription(c, t);
        named.push_back(t.str());
    }
    EXPECT_EQ(labels, named);
    EXPECT_NE(named[1].find("Caption"), std::string::npos) << named[1];
    EXPECT_EQ(values, (std::vector<std::string>{judged("Model"), judged("Caption-Abstract"), judged("FileName"),
                                                judged("Make")}));
    Browserdelgworlds(b);
}

TEST_F(BrowserPanes, MetadataToolLinesSplitAtTheFirstColon) {
    const auto zeilen = pv::browser::Metadatenzeilenteilen(
        "[File]   File Name   : a:b.jpg\r[EXIF] ISO : 200\rno colon here\r\r" + std::string(300, 'x') + ": v");
    ASSERT_EQ(zeilen.size(), 4u);
    EXPECT_EQ(zeilen[0].first, "[File]   File Name");
    EXPECT_EQ(zeilen[0].second, " a:b.jpg");
    EXPECT_EQ(zeilen[1].first, "[EXIF] ISO");
    EXPECT_EQ(zeilen[1].second, " 200");
    EXPECT_EQ(zeilen[2].first, "no colon here");
    EXPECT_EQ(zeilen[2].second, "");
    EXPECT_EQ(zeilen[3].first.size(), 255u);
    std::string viele;
    for (int i = 0; i < 400; ++i) viele += "k: v\r";
    EXPECT_EQ(pv::browser::Metadatenzeilenteilen(viele).size(), 299u);
}

// Adding a folder twice keeps one favourite; removing the first of three
// moves the others up; a 21st favourite is refused with a message.
TEST_F(BrowserPanes, FavouritesStayUniqueShiftOnRemovalAndStopAtTwenty) {
    const std::string dir = Folder("fav", 1);
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    const SInt32 vorher = G_folderptr->Favoritecount;
    Browseraddfoldertofav(b);
    Browseraddfoldertofav(b);
    EXPECT_EQ(G_folderptr->Favoritecount, vorher + 1);
    std::vector<std::string> namen;
    for (int i = 0; i < 25 && G_folderptr->Favoritecount < kFavouritesMax; ++i) {
        const std::string d = box_.Path("work/f" + std::to_string(i));
        FileSandbox::Mkdir(d);
        Browseraddfavspec(b, FileSandbox::Spec(d));
        namen.push_back("f" + std::to_string(i));
    }
    ASSERT_EQ(G_folderptr->Favoritecount, kFavouritesMax);
    const std::string extra = box_.Path("work/extra");
    FileSandbox::Mkdir(extra);
    testing::internal::CaptureStderr();
    Browseraddfavspec(b, FileSandbox::Spec(extra));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(G_folderptr->Favoritecount, kFavouritesMax);
    EXPECT_NE(out.find("favourites hold 20 folders"), std::string::npos) << out;

    auto name = [](SInt32 i) {
        FSSpec s{};
        EXPECT_EQ(Getaliasspecrec(G_folderptr->Favoritebrowseritems[i], s), noErr);
        return s.name.str();
    };
    const std::string zweiter = name(vorher + 1), dritter = name(vorher + 2);
    Browserremovefav(b, vorher);
    EXPECT_EQ(G_folderptr->Favoritecount, kFavouritesMax - 1);
    EXPECT_EQ(name(vorher), zweiter);
    EXPECT_EQ(name(vorher + 1), dritter);
    Redrawfavorites(b);  // draws without a fault
}

// A click on a favourite whose folder is gone ("unresolved") tells so,
// naming the folder, and the window stays where it is; a favourite that
// resolves switches the window to its folder.
TEST_F(BrowserPanes, AClickOnAnUnresolvedFavouriteSaysSo) {
    G_origingParameterPtr->Browserfavoritedefault = 100;
    const std::string dir = Folder("favshown", 1), weg = box_.Path("work/gone away"), da = Folder("favthere", 1);
    FileSandbox::Mkdir(weg);
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    ASSERT_GT(b->Favoritenhoehe, 0);
    const SInt32 erster = G_folderptr->Favoritecount;
    Browseraddfavspec(b, FileSandbox::Spec(weg));
    Browseraddfavspec(b, FileSandbox::Spec(da));
    ASSERT_EQ(G_folderptr->Favoritecount, erster + 2);
    std::filesystem::remove_all(weg);
    Rect fav{};
    Favoriterectholen(b, fav);
    SInt32 baseline = 0;
    const SInt32 zeile = Blistehoehe(b, baseline);
    b->Erstesfavorit = 0;
    auto punkt = [&](SInt32 i) { return Point{SInt16(fav.top + 2 + i * zeile + zeile / 2), SInt16(fav.left + 30)}; };
    const SInt32 ordner = b->Ordnerid;
    const UInt64 vorher = pv::alerts::ReportCount();
    Klickinfavoriten(b, punkt(erster));
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_EQ(pv::alerts::LastReport().status, dirNFErr);
    EXPECT_EQ(b->Ordnerid, ordner) << "the window stays";
    Klickinfavoriten(b, punkt(erster + 1));
    EXPECT_EQ(b->Ordnerid, FileSandbox::DirID(da));
}

TEST_F(BrowserPanes, FavouritesAreaGrowsButLeavesTheTreeFiftyPixels) {
    EXPECT_EQ(pv::browser::Favoritenhoeheberechnen(60, 100, 18, 4), 72);
    EXPECT_EQ(pv::browser::Favoritenhoeheberechnen(60, 55, 18, 4), 65);
    EXPECT_EQ(pv::browser::Favoritenhoeheberechnen(60, 40, 18, 4), 50) << "smaller than before";
    EXPECT_EQ(pv::browser::Favoritenhoeheberechnen(80, 40, 18, 4), 80) << "tall enough already";
}

// A file is collected once; 999 files fill the list and a 1000th is
// passed over without a message; the alias names count from 001.
TEST_F(BrowserPanes, DropListTakesEachFileOnceAndAtMost999) {
    Browserrec* b = Open(Folder("drop", 1));
    ASSERT_NE(b, nullptr);
    Browseradddrop(b);
    ASSERT_EQ(b->Drophoehe, 100);
    FSSpec f{};
    f.vRefNum = b->Ordnervol;
    f.parID = b->Ordnerid;
    SInt32 pos = 0;
    for (int i = 0; i < 999; ++i) {
        f.name = Str63(("n" + std::to_string(i) + ".jpg").c_str());
        Insertintodropliste(b, f, 'JPEG', 0, 10, 0, pos);
    }
    f.name = Str63("n5.jpg");
    pos = 0;
    Insertintodropliste(b, f, 'JPEG', 0, 10, 0, pos);
    EXPECT_EQ(b->Dropliste.size(), 999u) << "the same file again";
    EXPECT_EQ(pos, 0);
    f.name = Str63("one more.jpg");
    testing::internal::CaptureStderr();
    Insertintodropliste(b, f, 'JPEG', 0, 10, 0, pos);
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b->Dropliste.size(), 999u);
    EXPECT_EQ(out.find("[PV] Alert"), std::string::npos) << out;
    b->Dropliste[1].selected = b->Dropliste[3].selected = true;
    EXPECT_TRUE(Dropitemsselected(b));
    Browserremoveselecteddropitems(b);
    EXPECT_EQ(b->Dropliste.size(), 997u);
    EXPECT_EQ(b->Dropliste[1].spec.name.str(), "n2.jpg");
    Redrawdrop(b);
    // The global file list in the drop list's order: G_dateianz is the
    // index of its last entry.
    Droplisteindateiliste(b);
    ASSERT_NE(G_anfdateiptr, nullptr);
    EXPECT_EQ(G_dateianz, 996);
    EXPECT_EQ(G_anfdateiptr->Naechster->Datei.name.str(), "n2.jpg");
    SInt32 aktuell = -1;
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, aktuell, true);
    Browserremovedrop(b);
    EXPECT_TRUE(b->Dropliste.empty());
    EXPECT_EQ(b->Drophoehe, 0);
    EXPECT_EQ(pv::browser::Dropaliasname(2, "a.jpg", "alias", 1), "003 a.jpg alias");
    EXPECT_EQ(pv::browser::Dropaliasname(1233, "a.jpg", "alias", 2), "1234 a.jpg alias 2");
}

// Saving the drop list as links: one link per item in the folder chosen,
// named by its place, the file's name and the word, " 2" when that name is
// taken; a name too long for the file system is cut inside the file's name
// (never inside a character), and a folder that takes no link is reported.
TEST_F(BrowserPanes, DropListSavedAsLinksInItsOrder) {
    const std::string dir = box_.Path("work/links"), to = box_.Path("work/linked");
    FileSandbox::Mkdir(dir);
    FileSandbox::Mkdir(to);
    std::string lang;
    for (int i = 0; i < 125; ++i) lang += "\xc3\xa9";  // 250 bytes of é
    lang += ".jpg";
    const std::vector<std::string> files{"c.jpg", "a.jpg", lang};
    for (const std::string& n : files) FileSandbox::Write(dir + "/" + n, n.substr(0, 1));
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Browseradddrop(b);
    SInt32 pos = 0;
    for (const std::string& n : files) {
        const FSSpec f = FileSandbox::Spec(dir + "/" + n);
        Insertintodropliste(b, f, 'JPEG', 0, 1, 0, pos);
    }
    ASSERT_EQ(b->Dropliste.size(), 3u);
    Str255 wort;
    Stringholen(1003, wort);
    ASSERT_GT(wort.length(), 0);
    const std::string w = wort.str();
    FileSandbox::Write(to + "/002 a.jpg " + w, "taken");
    pv::ui::driver::AnswerNextFileDialog(to.c_str());
    Browsersavedrop(b);
    const std::string erster = to + "/001 c.jpg " + w, zweiter = to + "/002 a.jpg " + w + " 2";
    EXPECT_TRUE(std::filesystem::is_symlink(erster));
    EXPECT_EQ(std::filesystem::read_symlink(erster), dir + "/c.jpg");
    EXPECT_TRUE(std::filesystem::is_symlink(zweiter));
    EXPECT_EQ(FileSandbox::Read(to + "/002 a.jpg " + w), "taken");
    std::string dritter;
    for (const auto& e : std::filesystem::directory_iterator(to))
        if (e.path().filename().string().rfind("003 ", 0) == 0) dritter = e.path().filename().string();
    ASSERT_FALSE(dritter.empty()) << "the long name gets its link";
    EXPECT_LE(dritter.size(), 255u);
    EXPECT_EQ(dritter.substr(dritter.size() - w.size() - 1), " " + w);
    EXPECT_EQ(std::filesystem::read_symlink(to + "/" + dritter), dir + "/" + lang);
    // Every cut falls between two characters of the file's name.
    for (SInt32 versuch : {1, 2, 100}) {
        const std::string n = pv::browser::Dropaliasname(2, lang, w, versuch);
        EXPECT_LE(n.size(), 255u);
        const std::string ende = " " + w + (versuch > 1 ? " " + std::to_string(versuch) : "");
        ASSERT_GT(n.size(), 4 + ende.size());
        const std::string basis = n.substr(4, n.size() - 4 - ende.size());
        EXPECT_EQ(lang.compare(0, basis.size(), basis), 0) << versuch;
        EXPECT_NE(UInt8(lang[basis.size()]) & 0xC0, 0x80) << versuch << ": cut inside a character";
    }
    // A folder that takes nothing (here the kernel's own, which takes no
    // link even from the superuser): told once, nothing made.
    const UInt64 vorher = pv::alerts::ReportCount();
    pv::ui::driver::AnswerNextFileDialog("/proc");
    Browsersavedrop(b);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    Browserremovedrop(b);
}

// The grid numbers the files of the drop list from 1 in the list's order;
// a file not in the list shows no number (0).
TEST_F(BrowserPanes, GridNumbersTheDropListFromOne) {
    Browserrec* b = Open(Folder("numbers", 3));
    ASSERT_NE(b, nullptr);
    Browseradddrop(b);
    FSSpec f{};
    f.vRefNum = b->Ordnervol;
    f.parID = b->Ordnerid;
    SInt32 pos = 0;
    for (const char* n : {"f002.bmp", "f000.bmp"}) {
        f.name = Str63(n);
        Insertintodropliste(b, f, 'BMPf', 0, 10, 0, pos);
    }
    Refreshdropindexes(b);
    std::map<std::string, SInt32> nummern;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) nummern[Str255(e->Dateiname).str()] = e->Dropindex;
    EXPECT_EQ(nummern, (std::map<std::string, SInt32>{{"f000.bmp", 2}, {"f001.bmp", 0}, {"f002.bmp", 1}}));
}

// Rotating upright by the EXIF orientation turns the selected JPEG files
// and leaves the others as they are (ImageMagick reads the sizes).
TEST_F(BrowserPanes, RotateUprightTurnsOnlyTheSelectedFiles) {
    if (!pvtool::Vorhanden(pvtool::kConvert) || !pvtool::Vorhanden("/usr/bin/exiftool")) GTEST_SKIP() << "no judges";
    const std::string dir = box_.Path("work/upright");
    FileSandbox::Mkdir(dir);
    for (const char* n : {"a.jpg", "b.jpg"}) {
        const std::string f = dir + "/" + n;
        ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "64x32", "xc:gray", "+noise", "Random", "-quality", "95", f}));
        ASSERT_TRUE(pvtool::Ausfuehren({"/usr/bin/exiftool", "-q", "-n", "-Orientation=6", "-overwrite_original", f}));
    }
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Select(b, {"a.jpg"});
    Browserrotatejpeg(b);
    auto Groesse = [&](const char* n) {
        std::string aus;
        pvtool::Ausfuehren({pvtool::kConvert, dir + "/" + n, "-format", "%wx%h", "info:"}, &aus);
        return aus;
    };
    EXPECT_EQ(Groesse("a.jpg"), "32x64");
    EXPECT_EQ(Groesse("b.jpg"), "64x32");
}

// Selected items dragged within the drop list land at the mark (the gap
// before item `mark`, counted in the list as it was), in their order.
TEST_F(BrowserPanes, DropListItemsMoveToTheMark) {
    struct Fall {
        const char* gewaehlt;
        SInt32 mark;
        const char* danach;
    };
    const Fall faelle[] = {
        {"b", 1, "abcd"}, {"c", 2, "abcd"}, {"b", 3, "acbd"}, {"ac", 4, "bdac"}, {"bd", 0, "bdac"}, {"a", 4, "bcda"},
    };
    Browserrec* b = Open(Folder("mark", 1));
    ASSERT_NE(b, nullptr);
    for (const Fall& f : faelle) {
        b->Dropliste.clear();
        for (char c : std::string("abcd")) {
            Browserrec::Dropitem d;
            d.spec.name = Str63(std::string(1, c).c_str());
            d.selected = std::string(f.gewaehlt).find(c) != std::string::npos;
            b->Dropliste.push_back(d);
        }
        Resortdropliste(b, f.mark);
        std::string reihe;
        for (const auto& d : b->Dropliste) reihe += Str255(d.spec.name).str();
        EXPECT_EQ(reihe, f.danach) << f.gewaehlt << " to " << f.mark;
    }
    b->Dropliste.clear();
}

// Convert in mode 0 with an empty subfolder name makes "Convert files"
// beside the files, holding the selected files in the chosen format, which
// ImageMagick reads at their size and colour.
TEST_F(BrowserPanes, ConvertModeZeroFillsConvertFiles) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const std::string dir = Folder("convert", 3);
    Parameterrec& p = *G_origingParameterPtr;
    p.Browserconvertmode = 0;
    p.Batchconvertedfilesname = Str255();
    p.Batchdestinationformat = kPngcode;  // the tool bar's format popup shows it
    p.Batchchangeextension = 1;
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Select(b, {"f000.bmp", "f002.bmp"});
    Browserkonvertieren(b);
    EXPECT_EQ(Str255(p.Batchconvertedfilesname).str(), "Convert files") << "the name is stored";
    const std::string ziel = dir + "/Convert files";
    std::vector<std::string> dateien;
    for (const auto& e : std::filesystem::directory_iterator(ziel))
        if (e.path().filename().string().rfind("._", 0) != 0) dateien.push_back(e.path().filename().string());
    std::sort(dateien.begin(), dateien.end());
    // The file names keep their stems; the extension follows the user's own
    // extension table, empty here.
    ASSERT_EQ(dateien.size(), 2u);
    for (const auto& [name, rot] : {std::pair<std::string, int>{dateien[0], 0}, {dateien[1], 20}}) {
        std::string info;
        ASSERT_TRUE(pvtool::Programm(
            {pvtool::kConvert, ziel + "/" + name, "-format", "%m %w %h %[pixel:p{3,3}]", "info:"}, info));
        EXPECT_EQ(info, "PNG 8 6 srgb(" + std::to_string(rot) + ",100,200)") << name;
    }
    EXPECT_EQ(dateien[0].substr(0, 4), "f000");
    EXPECT_EQ(dateien[1].substr(0, 4), "f002");
    // A second run finds the folder there and uses it.
    Select(b, {"f001.bmp"});
    Browserkonvertieren(b);
    SInt32 n = 0;
    for (const auto& e : std::filesystem::directory_iterator(ziel)) n += e.path().filename().string().rfind("._", 0) != 0;
    EXPECT_EQ(n, 3);
    // A file of the subfolder's name: told, nothing converted or replaced.
    p.Batchconvertedfilesname = Str255("Taken");
    FileSandbox::Write(dir + "/Taken", "a file");
    const UInt64 vorher = pv::alerts::ReportCount();
    Browserkonvertieren(b);
    EXPECT_EQ(pv::alerts::ReportCount(), vorher + 1);
    EXPECT_EQ(pv::alerts::LastReport().status, dupFNErr);
    EXPECT_EQ(FileSandbox::Read(dir + "/Taken"), "a file");
}

// Convert of a selection that holds the target subfolder itself converts
// the files into it and leaves the folder out: no "converted/converted".
// Beside the originals (mode 1) a selected subfolder's files are converted.
TEST_F(BrowserPanes, ConvertLeavesTheTargetFolderOutOfItsSources) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const std::string dir = Folder("self", 2);
    Parameterrec& p = *G_origingParameterPtr;
    p.Browserconvertmode = 0;
    p.Batchconvertedfilesname = Str255("converted");
    p.Batchdestinationformat = kPngcode;
    p.Batchchangeextension = 1;
    p.Batchincludesubfolders = 1;
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Select(b, {"f000.bmp"});
    Browserkonvertieren(b);
    const std::string ziel = dir + "/converted";
    const auto namen = [](const std::string& ordner) {
        std::vector<std::string> n;
        for (const auto& e : std::filesystem::directory_iterator(ordner))
            if (e.path().filename().string().rfind("._", 0) != 0) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    ASSERT_EQ(namen(ziel).size(), 1u);
    Select(b, {"f000.bmp", "f001.bmp", "converted"});
    SInt32 markiert = 0;
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) markiert += e->Markiert ? 1 : 0;
    ASSERT_EQ(markiert, 3) << "the subfolder is listed and selected";
    Browserkonvertieren(b);
    EXPECT_FALSE(std::filesystem::exists(ziel + "/converted")) << "the target is not converted into itself";
    const std::vector<std::string> danach = namen(ziel);
    EXPECT_EQ(danach.size(), 2u) << "f000 and f001 and nothing of the folder";
    for (const std::string& n : danach) {
        std::string info;
        ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, ziel + "/" + n, "-format", "%m %w %h", "info:"}, info));
        EXPECT_EQ(info, "PNG 8 6") << n;
    }
    // Beside the originals the target holds the sources: a selected folder's
    // files are still converted.
    const std::string unter = dir + "/sub";
    FileSandbox::Mkdir(unter);
    FileSandbox::Write(unter + "/g.bmp", opentest::Bmp24(4, 2, 1, 2, 3));
    bool geschlossen = false;
    Refreshbrowser(b, true, false, geschlossen);
    ASSERT_FALSE(geschlossen);
    p.Browserconvertmode = 1;
    Select(b, {"sub"});
    Browserkonvertieren(b);
    EXPECT_GT(namen(unter).size(), 1u) << "the folder's file was converted";
}

// The action popup lists the action files of the Actions folder; choosing
// a convert mode keeps the chosen list, and Convert runs that list's
// actions: a quarter turn gives 6 x 8 pictures, as ImageMagick reads them.
TEST_F(BrowserPanes, ActionPopupChoosesTheListConvertRuns) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const std::string dir = Folder("actions", 1);
    FSSpec ordner{};
    ASSERT_TRUE(Supportordnerda(kSupportUserDomain, ordner, kSupportActions, true));
    Aktionenloeschen();
    Aktionrec* drehen = Aktionneu(6);
    drehen->Wahl[10] = 0;  // a quarter turn clockwise
    Aktionanhaengen(drehen);
    FSSpec datei{};
    datei.vRefNum = ordner.vRefNum;
    datei.parID = ordner.parID;
    datei.name.assign("Turn");
    Aktionensave(datei);
    Aktionenloeschen();
    Actionseinlesen();
    Parameterrec& p = *G_origingParameterPtr;
    p.Browsershowconversion = 1;
    p.Browserconvertmode = 0;
    p.Batchconvertedfilesname = Str255();
    p.Batchdestinationformat = kPngcode;
    p.Batchchangeextension = 1;
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Actionpopup, nullptr);
    const SInt32 n = CountMenuItems(b->Actionmenu);
    ASSERT_EQ(n, 10) << "no action, the list, a separator, four modes, a separator, edit, new";
    Str255 text;
    GetMenuItemText(b->Actionmenu, 2, text);
    EXPECT_EQ(text.str(), "Turn");
    SetControl32BitValue(b->Actionpopup, 2);
    pv::browser::Aktionspopupwahl(b, 2, n - 4);
    EXPECT_EQ(p.Browserconvertmode, 2);
    EXPECT_EQ(GetControl32BitValue(b->Actionpopup), 2) << "the chosen list stays";
    p.Browserconvertmode = 0;
    Select(b, {"f000.bmp"});
    Browserkonvertieren(b);
    std::string info;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/Convert files"))
        if (e.path().filename().string().rfind("._", 0) != 0)
            ASSERT_TRUE(pvtool::Programm({pvtool::kConvert, e.path().string(), "-format", "%w %h", "info:"}, info));
    EXPECT_EQ(info, "6 8");
    Aktionenloeschen();
    FSpDelete(&datei);
    Actionseinlesen();  // no list of this sandbox's files stays behind
}

TEST_F(BrowserPanes, StatusLineZonesAndDividerSteps) {
    struct Zone {
        SInt32 x, zone;
    };
    for (const Zone& z : {Zone{0, 0}, Zone{70, 0}, Zone{71, 1}, Zone{187, 1}, Zone{188, 2}, Zone{204, 3},
                          Zone{225, -1}, Zone{238, 4}, Zone{253, 5}, Zone{268, 6}, Zone{283, -1}})
        EXPECT_EQ(pv::browser::Statuszone(z.x), z.zone) << z.x;
    using pv::browser::Teilerberechnen;
    // Left divider: below 50 hides the list; at most the window less a cell
    // column and 15 pixels.
    auto w = Teilerberechnen(false, 30, 200, 1000, 200, 0, 5, 103);
    EXPECT_EQ(w.listenbreite, 0);
    w = Teilerberechnen(false, 2000, 200, 1000, 200, 0, 5, 103);
    EXPECT_EQ(w.listenbreite, 1000 - 103 - 15);
    // Right divider: whole columns, at least one; a pane under 50 goes.
    w = Teilerberechnen(true, 200 + 2 * 103 + 60, 0, 1000, 200, 300, 4, 103);
    EXPECT_EQ(w.spalten, 3);
    EXPECT_EQ(w.previewbreite, 1000 - 200 - 3 * 103 - 15);
    w = Teilerberechnen(true, 100, 0, 1000, 200, 300, 4, 103);
    EXPECT_EQ(w.spalten, 1);
    w = Teilerberechnen(true, 990, 0, 1000, 200, 300, 4, 103);
    EXPECT_EQ(w.previewbreite, 0);
    EXPECT_EQ(pv::browser::Querteilerposition(500, 300, 310, 100, 600), 490);
    EXPECT_EQ(pv::browser::Querteilerposition(0, 300, 310, 100, 600), 200);
    EXPECT_EQ(pv::browser::Querteilerposition(900, 300, 310, 100, 600), 550);
    // Panning: an image of 1000 x 500 reduced to 200 x 100 at (10, 20); the
    // frame of 40 x 20 moves with the mouse and stops at the image's edges.
    const Rect grenz{20, 10, 120, 210}, markierung{60, 90, 80, 130};
    Point ziel = pv::browser::Verschiebungsziel(grenz, 1000, 500, markierung, 10, -10);
    EXPECT_EQ(ziel.h, 450);
    EXPECT_EQ(ziel.v, 150);
    ziel = pv::browser::Verschiebungsziel(grenz, 1000, 500, markierung, 500, 500);
    EXPECT_EQ(ziel.h, 800) << "the frame's right edge at the image's";
    EXPECT_EQ(ziel.v, 400);
    ziel = pv::browser::Verschiebungsziel(grenz, 1000, 500, markierung, -500, -500);
    EXPECT_EQ(ziel.h, 0);
    EXPECT_EQ(ziel.v, 0);
}

// The conversion controls of the tool bar stay on the screen through full
// redraws of the window: after opening, and after the drop area is shown
// and hidden again (each a resize and a redraw of the whole window).
TEST_F(BrowserPanes, ToolBarPopupsSurviveTheDropAreaComingAndGoing) {
    G_origingParameterPtr->Browsershowconversion = 1;
    Browserrec* b = Open(Folder("popups", 1));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Actionpopup, nullptr);
    ASSERT_NE(b->Formatpopup, nullptr);
    // Dark pixels of a control's frame and title on the screen.
    auto tinte = [&](ControlRef c) {
        Redrawbrowser(b, b->Browserfenster, false, false);
        pv::ui::UpdateScreen();
        Rect r{};
        GetControlBounds(c, &r);
        SetPortWindowPort(b->Browserfenster);
        Point p{r.top, r.left};
        LocalToGlobal(&p);
        int dunkel = 0;
        for (short y = 0; y < r.bottom - r.top; ++y)
            for (short x = 0; x < r.right - r.left; ++x) {
                RGBColor farbe{};
                if (pv::ui::GetScreenPixel(short(p.h + x), short(p.v + y), &farbe) && farbe.red < 0x6000 &&
                    farbe.green < 0x6000)
                    ++dunkel;
            }
        return dunkel;
    };
    for (const char* schritt : {"opened", "drop area shown", "drop area hidden"}) {
        SCOPED_TRACE(schritt);
        if (std::string(schritt) == "drop area shown") Browseradddrop(b);
        if (std::string(schritt) == "drop area hidden") Browserremovedrop(b);
        EXPECT_GT(tinte(b->Actionpopup), 20);
        EXPECT_GT(tinte(b->Formatpopup), 20);
    }
}

}  // namespace
