// The browser window on a real folder, headless: its layout for a size, the
// grid and its scrolling, the cells drawn from their thumbnails, the folder
// tree opened along the shown folder's path, reopening a shown folder, the
// title order of the window list, and closing with the layout stored and
// everything freed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../fileio/open_test_support.h"
#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "browser/BrowserIdle.h"
#include "browser/BrowserKeys.h"
#include "browser/CustomIcons.h"
#include "browser/DropList.h"
#include "browser/BrowserLayout.h"
#include "browser/BrowserLayoutServices.h"
#include "bridges/PrvNames.h"
#include "browser/BrowserRedraw.h"
#include "browser/SpotlightSearch.h"
#include "browser/BrowserRefresh.h"
#include "browser/BrowserSelection.h"
#include "browser/BrowserToolbar.h"
#include "browser/BrowserWindow.h"
#include "browser/PreviewTasks.h"
#include "browser/FolderTree.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/WindowTitling.h"
#include "platform/memory/MacMemory.h"
#include "metadata/KeywordPalette.h"
#include "foundation/Alerts.h"
#include "prefs/SettingsRecords.h"
#include "foundation/SmallUtilities.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Screen.h"
#include "browser/BrowserEntries.h"
#include "prefs/Parameterrec.h"
#include "platform/corefoundation/CFString.h"
#include "records/BrowserRecords.h"
#include "records/Globals.h"
#include "support/settings_state.h"

namespace {

using pvtest::FileSandbox;

// A 24-bit BMP image of one colour.
void Flatimage(const std::string& path, int w, int h, UInt8 r, UInt8 g, UInt8 b) {
    FileSandbox::Write(path, opentest::Bmp24(w, h, r, g, b));
}

class BrowserWindowTest : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        pv::ui::driver::Reset();
        pv::ui::SetScreenSize(1440, 900);
        saved_ = *G_origingParameterPtr;
        Parameterrec& p = *G_origingParameterPtr;
        p.Browserwidth1 = 200;
        p.Browserwidth3 = 0;
        p.Browsershowtools = 1;
        p.Browsertoolicondisplaykind = 0;
        p.Browsershowfooter = 1;
        p.Browsershowdroparea = 0;
        p.Browserfavoritedefault = 0;
        p.Browserthumbwidth = p.Browserthumbheight = 100;
        p.Browserthumbfontsize = 9;
        p.Browsershowfilenames = 1;
        p.Browsershowfilesize = p.Browsershowdate = p.Browsershowmoddate = p.Browserexifdetails = 0;
        p.Browserthumbxcount = 0;
        p.Browserthumbycount = 0;
        p.Browserpos = Point{0, 0};
        p.Browsersize = Point{0, 0};
        p.Browsershowpreviewwindow = p.Browsershowiptcwindow = 0;
        p.Browserpathinwindow = 0;
        p.Displayverifywindowbounds = 1;
        p.Browserrememberfolderposition = 0;
        p.Browserthumbautopreview = 1;
        p.Browseraddpreviewkind = 2;
    }
    void TearDown() override {
        while (G_anfbrowserptr->Naechstes) Browserfensterschliessen(G_anfbrowserptr->Naechstes->Browserfenster);
        // The closed windows' preview tasks end and their parked records go,
        // as at the end of the program.
        pv::browser::Alletasksbeenden(600);
        EXPECT_EQ(pv::browser::Geparktetasks(), 0);
        *G_origingParameterPtr = saved_;
        pv::ui::driver::Reset();
    }
    std::string Folder(const std::string& name, int files) {
        const std::string dir = box_.Path("work/" + name);
        FileSandbox::Mkdir(dir);
        for (int i = 0; i < files; ++i) {
            char n[32];
            std::snprintf(n, sizeof n, "f%03d.bmp", i);
            Flatimage(dir + "/" + n, 8, 6, UInt8(10 * (i % 20)), 100, 200);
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
        EXPECT_NE(b, nullptr);
        return b;
    }
    static Rect Port(Browserrec* b) {
        Rect r{};
        GetWindowPortBounds(b->Browserfenster, &r);
        return r;
    }

    FileSandbox box_;
    Parameterrec saved_{};
};

TEST_F(BrowserWindowTest, FiveByThreeCellsInA730By430Window) {
    Browserrec* b = Open(Folder("grid", 20));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(G_origingParameterPtr->Browserthumbxcount, 5) << "0 in the preferences means 5";
    EXPECT_EQ(G_origingParameterPtr->Browserthumbycount, 3);
    EXPECT_EQ(b->Zellenbreite, 103);
    EXPECT_EQ(b->Zellenhoehe, 113) << "100 + 3 + one name line of 10";
    const Rect port = Port(b);
    EXPECT_EQ(port.right - port.left, 730);
    EXPECT_EQ(port.bottom - port.top, 430);
    Rect items{};
    Itemrectholen(b, items);
    EXPECT_EQ(items.left, 200);
    EXPECT_EQ(items.top, 76);
    EXPECT_EQ(items.right, 715);
    EXPECT_EQ(items.bottom, 415);
    EXPECT_EQ(b->Spalten, 5);
    EXPECT_EQ(b->Sichtbarezeilen, 3);
    EXPECT_EQ(b->Eintraganzahl, 20);

    // Resizing keeps whole cells: wider by two cells gives seven columns.
    Browserfenstergroessesetzen(b, 730 + 2 * 103, 430 + 113);
    EXPECT_EQ(b->Spalten, 7);
    EXPECT_EQ(b->Sichtbarezeilen, 4);
    Rect liste{}, tool{};
    Listerectholen(b, liste);
    Iconrectholen(b, tool);
    EXPECT_EQ(liste.right, 200 - Browsermoveoff() - 16);
    EXPECT_EQ(tool.bottom, 75);
}

// A folder scan that runs past its delay shows a progress bar in the status
// line that reaches the end of the folder; an empty folder shows none.
TEST_F(BrowserWindowTest, ALongFolderScanShowsItsProgress) {
    Browserrec* b = Open(Folder("scan", 45));
    ASSERT_NE(b, nullptr);
    pv::browser::detail::SetCatalogProgressDelay(-1);
    Browserlisteloeschen(b->Dateieintraege, b->Eintraganzahl);
    Browsercatalog(b->Ordnervol, b->Ordnerid, b, false);
    EXPECT_EQ(b->Eintraganzahl, 45);
    EXPECT_EQ(pv::browser::detail::LastCatalogProgress(), 88) << "item 40 of 45, the last tenth looked at";
    const std::string leer = box_.Path("work/empty");
    FileSandbox::Mkdir(leer);
    Browserlisteloeschen(b->Dateieintraege, b->Eintraganzahl);
    Browsercatalog(b->Ordnervol, FileSandbox::DirID(leer), b, false);
    EXPECT_EQ(b->Eintraganzahl, 0);
    EXPECT_EQ(pv::browser::detail::LastCatalogProgress(), -1);
    // With the usual second's delay a short scan shows none either.
    pv::browser::detail::SetCatalogProgressDelay(60);
    Browserlisteloeschen(b->Dateieintraege, b->Eintraganzahl);
    Browsercatalog(b->Ordnervol, b->Ordnerid, b, false);
    EXPECT_EQ(pv::browser::detail::LastCatalogProgress(), -1);
}

TEST_F(BrowserWindowTest, ScrollingStopsAtTheEndsAndTheLastUsefulRowIsKept) {
    Browserrec* b = Open(Folder("many", 40));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Spalten, 5);
    ASSERT_EQ(b->Sichtbarezeilen, 3);
    EXPECT_EQ(GetControl32BitMaximum(b->Thumbscrollbar), 5) << "(40 - 15) / 5 rows beyond the view";
    Browserscrollen(b, -1);
    EXPECT_EQ(b->Erstezeile, 0);
    Browserscrollen(b, 100);
    EXPECT_EQ(b->Erstezeile, 5);
    EXPECT_EQ(GetControl32BitValue(b->Thumbscrollbar), 5);
    Browserscrollen(b, -2);
    EXPECT_EQ(b->Erstezeile, 3);
    // The scroll bar's live action: a row down, a page (the view less one row) up.
    Thumbscrollaktion(b->Thumbscrollbar, kControlDownButtonPart);
    EXPECT_EQ(b->Erstezeile, 4);
    Thumbscrollaktion(b->Thumbscrollbar, kControlPageUpPart);
    EXPECT_EQ(b->Erstezeile, 2);

    // The clamp of a remembered position: 1,000 entries, 5 columns, 4 rows.
    Browserrec r;
    r.Eintraganzahl = 1000;
    r.Spalten = 5;
    r.Sichtbarezeilen = 4;
    EXPECT_EQ(pv::browser::Letztezeile(r), 196);
    // The scroll bar's maximum brings a last, partly filled row into view.
    struct Zeilen {
        SInt32 eintraege, spalten, sichtbar, letzte;
    };
    for (const Zeilen& z : {Zeilen{41, 5, 3, 6}, Zeilen{40, 5, 3, 5}, Zeilen{16, 5, 3, 1}, Zeilen{15, 5, 3, 0},
                            Zeilen{3, 5, 3, 0}, Zeilen{7, 0, 3, 4}}) {
        Browserrec g;
        g.Eintraganzahl = z.eintraege;
        g.Spalten = z.spalten;
        g.Sichtbarezeilen = z.sichtbar;
        EXPECT_EQ(Browserletzteerstezeile(&g), z.letzte) << z.eintraege << " in " << z.spalten << " x " << z.sichtbar;
    }
    struct Fall {
        SInt32 breite, index;
    };
    for (const Fall& f : {Fall{53, 1}, Fall{83, 2}, Fall{103, 3}, Fall{153, 4}, Fall{203, 5}, Fall{303, 6},
                          Fall{403, 7}, Fall{123, 1}})
        EXPECT_EQ(pv::browser::Groessenindex(f.breite), f.index) << f.breite;
}

// The idle step counts the files of the folders a window lists.
TEST_F(BrowserWindowTest, TheIdleStepCountsAFoldersFiles) {
    const std::string dir = box_.Path("work/counted");
    FileSandbox::Mkdir(dir + "/sub");
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) Flatimage(dir + "/sub/" + n, 8, 6, 10, 100, 200);
    G_origingParameterPtr->Browsershowfilesindirectory = 1;
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Dateieintraege, nullptr);
    ASSERT_EQ(b->Dateieintraege->Eintragsart, 1);
    b->Dateieintraege->Dateianzahl = -1;
    // As in a program that has run for a while: its tick count is past the
    // idle step's time slice.
    while (TickCount() < 60) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Idlebrowser();
    EXPECT_EQ(b->Dateieintraege->Dateianzahl, 3);
}

// A folder's file count follows its Unicode name on the name line: the
// line's ink grows by the count, and nothing is drawn below the line.
TEST_F(BrowserWindowTest, FolderCountFollowsTheNameOnItsLine) {
    const std::string dir = box_.Path("work/counted");
    FileSandbox::Mkdir(dir + "/sub");
    G_origingParameterPtr->Browsershowfilesindirectory = 1;
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Browserdateirec* ordner = b->Dateieintraege;
    ASSERT_NE(ordner, nullptr);
    ASSERT_EQ(ordner->Eintragsart, 1);
    const std::u16string name = u"sub";
    ordner->Unicodename.length = UInt16(name.size());
    std::copy(name.begin(), name.end(), ordner->Unicodename.unicode);
    ordner->Unicodenamegueltig = 1;
    SetPortWindowPort(b->Browserfenster);
    Rect items{};
    Itemrectholen(b, items);
    // The columns with ink in the bottom 20 rows of the cell, and whether
    // any ink lies in the cell's last 3 rows (below the name line).
    auto tinte = [&](SInt32 anzahl, bool& darunter) {
        ordner->Dateianzahl = anzahl;
        Browserdateimitindexausgeben(b, ordner, 0);
        int links = 10000, rechts = -1;
        darunter = false;
        const int unten = items.top + b->Zellenhoehe - 2;
        for (int v = unten - 20; v <= unten; ++v)
            for (int h = items.left + 1; h < items.left + b->Zellenbreite - 2; ++h) {
                RGBColor c{};
                GetCPixel(short(h), short(v), &c);
                if ((c.red >> 8) > 128 || (c.green >> 8) > 128 || (c.blue >> 8) > 128) continue;
                links = std::min(links, h);
                rechts = std::max(rechts, h);
                if (v > unten - 3) darunter = true;
            }
        return rechts - links;
    };
    bool darunter = false;
    const int ohne = tinte(-1, darunter);
    EXPECT_GT(ohne, 5);
    EXPECT_FALSE(darunter);
    const int mit = tinte(3, darunter);
    EXPECT_GT(mit, ohne + 8) << "the count is not on the name line";
    EXPECT_FALSE(darunter);
}

TEST_F(BrowserWindowTest, CellsShowTheirThumbnailsAndTheSelectionFrame) {
    const std::string dir = box_.Path("work/colours");
    FileSandbox::Mkdir(dir);
    Flatimage(dir + "/a.bmp", 40, 30, 200, 30, 40);
    Flatimage(dir + "/b.bmp", 30, 40, 20, 180, 60);
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    // The thumbnails are made by the window's background tasks and collected
    // by the idle step.
    auto alle = [&] {
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            if (e->Vorschaulaenge <= 0) return false;
        return true;
    };
    for (int i = 0; i < 1000 && !alle(); ++i) {
        Idlebrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) EXPECT_GT(e->Vorschaulaenge, 0) << e->Dateiname.str();
    Redrawbrowser(b, b->Browserfenster, false, false);
    SetPortWindowPort(b->Browserfenster);
    Rect items{};
    Itemrectholen(b, items);
    // The preview square of cell n starts 2 right of and 1 below the cell;
    // an image smaller than it is drawn at its size, centred.
    auto mitte = [&](int n, RGBColor& c) {
        const short h = short(items.left + n * b->Zellenbreite + 2 + 50), v = short(items.top + 1 + 50);
        GetCPixel(h, v, &c);
    };
    RGBColor c{};
    mitte(0, c);
    EXPECT_EQ(c.red >> 8, 200);
    EXPECT_EQ(c.green >> 8, 30);
    EXPECT_EQ(c.blue >> 8, 40);
    mitte(1, c);
    EXPECT_EQ(c.red >> 8, 20);
    EXPECT_EQ(c.green >> 8, 180);
    // Outside the 40 x 30 picture the cell is background.
    GetCPixel(short(items.left + 2 + 5), short(items.top + 1 + 5), &c);
    EXPECT_EQ(c.red >> 8, 255);

    b->Dateieintraege->Markiert = 1;
    Browserdateimitindexausgeben(b, b->Dateieintraege, 0);
    SetPortWindowPort(b->Browserfenster);
    GetCPixel(short(items.left + 1), short(items.top + 50), &c);
    EXPECT_NE(c.red >> 8, 255) << "the frame of a selected cell";
}

// The tool bar symbols are drawn only in a window that shows its tool bar,
// and always into their own window: with the tool bar hidden their boxes
// lie over the thumbnails, which stay as they are; a window that shows its
// tool bar gets them while another window's port is current.
TEST_F(BrowserWindowTest, ToolBarSymbolsGoOnlyIntoTheirOwnToolBar) {
    G_origingParameterPtr->Browserwidth1 = 0;
    G_origingParameterPtr->Browsericoncount = 3;
    G_origingParameterPtr->Browsershowtools = 0;
    const std::string ohne = box_.Path("work/without"), mit = box_.Path("work/with");
    FileSandbox::Mkdir(ohne);
    FileSandbox::Mkdir(mit);
    Flatimage(ohne + "/a.bmp", 100, 100, 200, 30, 40);
    Browserrec* a = Open(ohne);
    G_origingParameterPtr->Browsershowtools = 1;
    Browserrec* b = Open(mit);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->Toolbarhoehe, 0);
    ASSERT_GT(b->Toolbarhoehe, 0);
    for (int i = 0; i < 1000 && a->Dateieintraege && a->Dateieintraege->Vorschaulaenge <= 0; ++i) {
        Idlebrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Redrawbrowser(a, a->Browserfenster, false, false);
    Redrawbrowser(b, b->Browserfenster, false, false);
    Rect box{};
    Gettooliconrect(0, box);
    const short h = short(box.left + 16), v = short(box.top + 16);
    auto pixel = [&](Browserrec* x) {
        SetPortWindowPort(x->Browserfenster);
        RGBColor c{};
        GetCPixel(h, v, &c);
        return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
    };
    const UInt32 vorher = pixel(a);
    EXPECT_EQ(vorher, 0xC81E28u) << "the thumbnail lies under the first symbol's box";
    // Erase b's symbol box, then redraw the symbols of both with a's port
    // current.
    SetPortWindowPort(b->Browserfenster);
    EraseRect(&box);
    const UInt32 leer = pixel(b);
    SetPortWindowPort(a->Browserfenster);
    Toolsymbolezeichnen(a);
    Toolsymbolezeichnen(b);
    EXPECT_EQ(pixel(a), vorher) << "no symbols over the thumbnails";
    Rect ganz = box;
    bool gezeichnet = false;
    SetPortWindowPort(b->Browserfenster);
    for (short y = ganz.top; y < ganz.bottom && !gezeichnet; ++y)
        for (short x = ganz.left; x < ganz.right && !gezeichnet; ++x) {
            RGBColor c{};
            GetCPixel(x, y, &c);
            gezeichnet = ((UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8)) != leer;
        }
    EXPECT_TRUE(gezeichnet) << "the symbol is drawn in its own window";
}

// The drop list shows the thumbnails the window made of its files (files
// here carry no stored preview), so that one sees which file is which.
TEST_F(BrowserWindowTest, TheDropListShowsTheThumbnails) {
    const std::string dir = box_.Path("work/dropped");
    FileSandbox::Mkdir(dir);
    Flatimage(dir + "/a.bmp", 60, 40, 200, 30, 40);
    Flatimage(dir + "/b.bmp", 60, 40, 20, 180, 60);
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    auto alle = [&] {
        for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            if (e->Vorschaulaenge <= 0) return false;
        return true;
    };
    for (int i = 0; i < 1000 && !alle(); ++i) {
        Idlebrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(alle());
    Browseradddrop(b);
    SInt32 pos = 0;
    for (const char* n : {"b.bmp", "a.bmp"}) {
        const FSSpec f = FileSandbox::Spec(dir + "/" + n);
        Insertintodropliste(b, f, 'BMPf', 0, 10, 0, pos);
    }
    Redrawdrop(b);
    SetPortWindowPort(b->Browserfenster);
    Rect inhalt{};
    Droprectinhaltholen(b, inhalt);
    auto mitte = [&](int i) {
        RGBColor c{};
        GetCPixel(short(inhalt.left + 1 + i * 82 + 40), short(inhalt.top + 1 + 50), &c);
        return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
    };
    EXPECT_EQ(mitte(0), 0x14B43Cu) << "b.bmp first";
    EXPECT_EQ(mitte(1), 0xC81E28u) << "a.bmp second";
    Browserremovedrop(b);
}

TEST_F(BrowserWindowTest, TheTreeOpensAlongThePathToTheShownFolder) {
    const std::string deep = box_.Path("work/one/two/three");
    FileSandbox::Mkdir(deep + "/four");
    FileSandbox::Mkdir(box_.Path("work/one/two/.hidden"));
    FileSandbox::Mkdir(box_.Path("work/one/two/Zwei 10"));
    FileSandbox::Mkdir(box_.Path("work/one/two/Zwei 9"));
    Browserrec* b = Open(deep);
    ASSERT_NE(b, nullptr);
    const auto& rows = b->Ordnerzeilen;
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front().Art, 4) << "the mount points come first";
    EXPECT_TRUE(rows.back().Sonderzeile);
    SInt32 current = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Dirid == b->Ordnerid) current = SInt32(i);
    ASSERT_GE(current, 0) << "the shown folder has its row";
    const auto& row = rows[size_t(current)];
    EXPECT_EQ(row.Anzeigename, "three");
    // Its parent's other children: in natural order, the hidden one left out.
    size_t parent = size_t(current);
    while (parent > 0 && rows[parent].Ebene >= row.Ebene) --parent;
    EXPECT_EQ(rows[parent].Anzeigename, "two");
    std::vector<std::string> siblings;
    for (size_t i = parent + 1; i < rows.size() && rows[i].Ebene > rows[parent].Ebene; ++i)
        if (rows[i].Ebene == row.Ebene) siblings.push_back(rows[i].Anzeigename);
    const std::vector<std::string> expected{"three", "Zwei 9", "Zwei 10"};
    EXPECT_EQ(siblings, expected);
    ASSERT_LT(size_t(current) + 1, rows.size());
    EXPECT_EQ(rows[size_t(current) + 1].Anzeigename, "four") << "its own row is opened";
    EXPECT_EQ(rows[size_t(current) + 1].Ebene, row.Ebene + 1);

    // The idle step finds out which rows have subfolders, ten rows a pass.
    auto ungelesen = [&] {
        SInt32 n = 0;
        for (const auto& r : b->Ordnerzeilen) n += r.Gelesen ? 0 : 1;
        return n;
    };
    FileSandbox::Mkdir(box_.Path("work/one/two/Zwei 9/inner"));
    // An invisible folder gives no triangle while hidden files are not shown.
    FileSandbox::Mkdir(box_.Path("work/one/two/Zwei 10/.versteckt"));
    ASSERT_GT(ungelesen(), 0);
    for (int i = 0; i < 100 && ungelesen() > 0; ++i) Idlebrowser();
    EXPECT_EQ(ungelesen(), 0);
    for (const auto& r : b->Ordnerzeilen)
        if (r.Anzeigename == "Zwei 9" || r.Anzeigename == "Zwei 10")
            EXPECT_EQ(r.Hatunterordner, r.Anzeigename == "Zwei 9" ? 1 : 0) << r.Anzeigename;

    // With the folder list receiving keys, Left collapses the shown folder's
    // row and Right expands it again; a collapsed row stays so on Left.
    b->Aktiverkontext = 2;
    const EventRecord taste{};
    auto kinder = [&] {
        std::vector<std::string> namen;
        for (size_t i = size_t(current) + 1; i < rows.size() && rows[i].Ebene > row.Ebene; ++i)
            namen.push_back(rows[i].Anzeigename);
        return namen;
    };
    Tasteinbrowser(b, pv::ui::kVKLeftArrow, 0, false, false, false, false, taste);
    EXPECT_TRUE(kinder().empty());
    Tasteinbrowser(b, pv::ui::kVKLeftArrow, 0, false, false, false, false, taste);
    EXPECT_TRUE(kinder().empty());
    Tasteinbrowser(b, pv::ui::kVKRightArrow, 0, false, false, false, false, taste);
    EXPECT_EQ(kinder(), std::vector<std::string>{"four"});
    Tasteinbrowser(b, pv::ui::kVKRightArrow, 0, false, false, false, false, taste);
    EXPECT_EQ(kinder(), std::vector<std::string>{"four"}) << "an open row is not filled twice";
    EXPECT_EQ(b->Ordnerzeilen[size_t(current)].Anzeigename, "three");

    // A point on the row gives the folder back.
    b->Ersteordnerzeile = current;
    Rect liste{};
    Listerectholen(b, liste);
    bool special = false, album = false;
    Handle h = Browserordnerhdlholen(b, Point{SInt16(liste.top + 2), SInt16(liste.left + 40)}, special, album);
    FSSpec spec{};
    ASSERT_TRUE(Browserordnerspec(h, spec));
    EXPECT_EQ(spec.parID, b->Ordnerid);
    EXPECT_FALSE(special);
}

// Command-Up in the folder tree goes to the parent row in the same window,
// whether or not new folders open in the same browser; the back command of
// a browser that reuses its window shows the rows under the folder it left.
TEST_F(BrowserWindowTest, CommandUpInTheTreeAndBackStayInTheWindow) {
    const std::string deep = box_.Path("work/one/two/three");
    FileSandbox::Mkdir(deep + "/four");
    FileSandbox::Mkdir(box_.Path("work/one/two/Zwei"));
    auto browsers = [] {
        SInt32 n = 0;
        for (Browserrec* x = G_anfbrowserptr->Naechstes; x; x = x->Naechstes) ++n;
        return n;
    };
    auto row = [](Browserrec* b, const std::string& name) {
        for (size_t i = 0; i < b->Ordnerzeilen.size(); ++i)
            if (b->Ordnerzeilen[i].Anzeigename == name) return SInt32(i);
        return SInt32(-1);
    };
    const EventRecord taste{};
    for (SInt32 same : {0, 1}) {
        SCOPED_TRACE(same ? "open new in same browser" : "new browsers in new windows");
        G_origingParameterPtr->Browseropennewinsamebrowser = same;
        Browserrec* b = Open(deep);
        ASSERT_NE(b, nullptr);
        b->Aktiverkontext = 2;
        Tasteinbrowser(b, pv::ui::kVKUpArrow, 0x1E, true, false, false, false, taste);
        EXPECT_EQ(browsers(), 1);
        EXPECT_EQ(b->Ordnerid, FileSandbox::DirID(box_.Path("work/one/two")));
        Tasteinbrowser(b, pv::ui::kVKUpArrow, 0x1E, true, false, false, false, taste);
        EXPECT_EQ(b->Ordnerid, FileSandbox::DirID(box_.Path("work/one"))) << "the parent row of two";
        Browserfensterschliessen(b->Browserfenster);
    }
    // The back command in a reused window: the folder left had its rows
    // collapsed; they are shown again under it.
    Browserrec* b = Open(deep);
    ASSERT_NE(b, nullptr);
    b->Aktiverkontext = 2;
    Tasteinbrowser(b, pv::ui::kVKLeftArrow, 0, false, false, false, false, taste);
    ASSERT_EQ(row(b, "four"), -1);
    b->Aktiverkontext = 0;
    Tasteinbrowser(b, pv::ui::kVKUpArrow, 0x1E, true, false, false, false, taste);
    EXPECT_EQ(browsers(), 1);
    EXPECT_EQ(b->Ordnerid, FileSandbox::DirID(box_.Path("work/one/two")));
    ASSERT_GE(row(b, "four"), 0);
    EXPECT_EQ(row(b, "four"), row(b, "three") + 1);
}

// An entry taken out of the browsers: a folder leaves the folder tree with
// it; when asked, the entry before it is selected (the new first one when
// the first went).
TEST_F(BrowserWindowTest, RemovedEntriesLeaveTheTreeAndSelectTheEntryBefore) {
    const std::string top = box_.Path("work/top");
    for (const char* d : {"a", "b", "c"}) FileSandbox::Mkdir(top + "/" + d);
    FileSandbox::Mkdir(top + "/b/inner");
    for (const char* f : {"x.bmp", "y.bmp", "z.bmp"}) Flatimage(top + "/" + f, 8, 6, 10, 100, 200);
    Browserrec* b = Open(top);
    ASSERT_NE(b, nullptr);
    auto rows = [&] {
        std::vector<std::string> v;
        for (const auto& r : b->Ordnerzeilen)
            if (r.Anzeigename == "a" || r.Anzeigename == "b" || r.Anzeigename == "c" || r.Anzeigename == "inner")
                v.push_back(r.Anzeigename);
        return v;
    };
    // The shown folder's row open, and b's too.
    for (size_t i = 0; i < b->Ordnerzeilen.size(); ++i)
        if (b->Ordnerzeilen[i].Anzeigename == "b") {
            bool hat = false;
            pv::browser::Unterordnereinlesen(*b, i, 0, hat);
            break;
        }
    ASSERT_EQ(rows(), (std::vector<std::string>{"a", "b", "inner", "c"}));
    auto spec = [&](const std::string& name) { return FileSandbox::Spec(top + "/" + name); };
    auto selected = [&] {
        std::vector<std::string> v;
        for (const Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster)
            if (e->Markiert) v.push_back(e->Dateiname.str());
        return v;
    };
    Browserdateientfernen(spec("b"), false, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"a", "c"})) << "b and the row open under it are gone";
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) e->Markiert = 0;
    Browserdateientfernen(spec("y.bmp"), true, false);
    EXPECT_EQ(selected(), std::vector<std::string>{"x.bmp"});
    for (Browserdateirec* e = b->Dateieintraege; e; e = e->Naechster) e->Markiert = 0;
    const std::string first = b->Dateieintraege->Dateiname.str();
    const std::string second = b->Dateieintraege->Naechster->Dateiname.str();
    Browserdateientfernen(spec(first), true, false);
    EXPECT_EQ(selected(), std::vector<std::string>{second}) << "the new first entry";
}

// Each idle pass that learns which rows have subfolders leaves the folder
// list drawn as a full redraw of its rows draws it (the pass draws the list
// once for all the rows it changed, not once per row).
TEST_F(BrowserWindowTest, TheTreeAsDrawnAfterEachIdlePassIsTheTreeAsItIs) {
    const std::string deep = box_.Path("work/one/two/three");
    FileSandbox::Mkdir(deep);
    for (const char* name : {"a", "b", "c", "d"}) FileSandbox::Mkdir(box_.Path("work/one/two/") + name + "/inner");
    Browserrec* b = Open(deep);
    ASSERT_NE(b, nullptr);
    SetPortWindowPort(b->Browserfenster);
    Rect liste{};
    Listerectholen(b, liste);
    auto drawn = [&] {
        std::vector<UInt16> pixels;
        RGBColor c{};
        for (SInt16 v = liste.top; v < liste.bottom; ++v)
            for (SInt16 h = liste.left; h < liste.right; h += 2) {
                GetCPixel(h, v, &c);
                pixels.push_back(UInt16((c.red >> 11) << 10 | (c.green >> 11) << 5 | c.blue >> 11));
            }
        return pixels;
    };
    // Each pass learns at least one row: the rows bound the passes (the tree
    // holds the siblings of every folder on the path, /tmp's too).
    SInt32 passes = 0, learnt = 0;
    const SInt32 most = SInt32(b->Ordnerzeilen.size()) + 100;
    for (; passes < most; ++passes) {
        SInt32 ungelesen = 0, mit = 0;
        for (const auto& r : b->Ordnerzeilen) {
            ungelesen += r.Gelesen ? 0 : 1;
            mit += r.Hatunterordner;
        }
        if (ungelesen == 0) break;
        Idlebrowser();
        SetPortWindowPort(b->Browserfenster);
        const std::vector<UInt16> afterPass = drawn();
        SInt32 mitDanach = 0;
        for (const auto& r : b->Ordnerzeilen) mitDanach += r.Hatunterordner;
        learnt += mitDanach != mit;
        Redrawbliste(b);
        SetPortWindowPort(b->Browserfenster);
        ASSERT_EQ(afterPass, drawn()) << "after idle pass " << passes;
    }
    EXPECT_LT(passes, most);
    EXPECT_GT(learnt, 0) << "a pass found rows with subfolders";
}

// A search text beyond Mac Roman is kept as UTF-8 (cut between characters)
// and the tool bar draws it as such: its ink is as wide as the text's UTF-8
// width, not as wide as its bytes taken for Mac Roman characters.
TEST_F(BrowserWindowTest, TheSearchTextKeepsAndShowsCharactersBeyondMacRoman) {
    EXPECT_EQ(Suchtextform("Caf\xC3\xA9"), "Caf\x8E");
    const std::string greek = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";  // Αθήνα
    EXPECT_EQ(Suchtextform(greek), greek);
    std::string lang;
    for (int i = 0; i < 200; ++i) lang += "\xCE\xB1";
    lang = "x" + lang;  // 401 bytes: the cut falls inside a character
    const std::string kept = Suchtextform(lang);
    EXPECT_EQ(kept.size(), 255u);
    EXPECT_EQ(PrvPStringTextToUTF8(kept), kept) << "whole characters, read back as UTF-8";

    G_origingParameterPtr->Browsershowtools = 1;
    Browserrec* b = Open(Folder("suche", 1));
    ASSERT_NE(b, nullptr);
    ASSERT_GT(b->Toolbarhoehe, 0);
    b->Suchtext.assign(Suchtextform(greek));
    SetPortWindowPort(b->Browserfenster);
    Redrawiconleiste(b);
    SetPortWindowPort(b->Browserfenster);
    const Rect f = b->Suchfeldrect;
    ASSERT_GT(f.right - f.left, 100);
    RGBColor grund{}, c{};
    GetCPixel(SInt16(f.right - 2), SInt16(f.top + 2), &grund);
    SInt16 rechts = f.left;
    for (SInt16 v = f.top; v < f.bottom; ++v)
        for (SInt16 h = f.left; h < f.right - 1; ++h) {
            GetCPixel(h, v, &c);
            if (c.red != grund.red || c.green != grund.green || c.blue != grund.blue) rechts = std::max(rechts, h);
        }
    TextFont(0);
    TextSize(12);
    const SInt16 breite = pv::qd::Utf8TextWidth(greek);
    EXPECT_NEAR(rechts - f.left + 1, breite, 3) << "ink to x " << rechts;
}

TEST_F(BrowserWindowTest, ReopeningListOrderAndClosing) {
    const std::string b1 = Folder("Beta", 2), a1 = Folder("alpha", 2), c1 = Folder("Gamma", 2);
    Browserrec* beta = Open(b1);
    Browserrec* alpha = Open(a1);
    Browserrec* gamma = Open(c1);
    ASSERT_TRUE(beta && alpha && gamma);
    EXPECT_EQ(G_anfbrowserptr->Naechstes, alpha);
    EXPECT_EQ(alpha->Naechstes, beta);
    EXPECT_EQ(beta->Naechstes, gamma);

    Browserrec* again = nullptr;
    EXPECT_FALSE(Neuerbrowser(again, Spec(b1))) << "a shown folder makes no new window";
    EXPECT_EQ(again, beta);

    // The thumbnails' store is a private file that goes with the window.
    for (int i = 0; i < 4; ++i) Idlebrowser();
    ASSERT_FALSE(beta->Vorschaudateispec.name.empty());
    std::string store;
    FSSpec storeSpec = beta->Vorschaudateispec;
    ASSERT_EQ(pv::files::SpecToPath(storeSpec, store), noErr);
    EXPECT_TRUE(std::filesystem::exists(store));
    const SInt16 menuid = beta->Actionmenuid;

    Browserfenstergroessesetzen(beta, 730 + 103, 430);
    Browserfensterschliessen(beta->Browserfenster);
    EXPECT_EQ(alpha->Naechstes, gamma);
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_EQ(G_origingParameterPtr->Browserthumbxcount, 6);
    EXPECT_EQ(G_origingParameterPtr->Browserthumbycount, 3);
    EXPECT_EQ(G_origingParameterPtr->Browserwidth1, 200);
    EXPECT_EQ(G_origingParameterPtr->Browsersize.h, 833);
    ASSERT_NE(G_folderptr->Browserlast, nullptr) << "the last shown folder is remembered";

    // The next window takes the freed menu ids and the stored size.
    Browserrec* next = Open(b1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Actionmenuid, menuid);
    EXPECT_EQ(Port(next).right - Port(next).left, 833);
    // A window no browser owns changes nothing.
    const Rect r{50, 50, 100, 100};
    WindowRef other = NewCWindow(nullptr, &r, Str255("Other"), true, documentProc, WindowRef(-1), true, 0);
    Browserfensterschliessen(other);
    EXPECT_NE(G_anfbrowserptr->Naechstes, nullptr);
    DisposeWindow(other);
}

TEST_F(BrowserWindowTest, LongNamesGetHelpTagsFromTheLimitOfTheirCellWidth) {
    G_origingParameterPtr->Browserdisplayhelptagsforlongnames = 1;
    G_origingParameterPtr->Displayshowtooltips = 1;
    const std::string dir = box_.Path("work/names");
    FileSandbox::Mkdir(dir);
    Flatimage(dir + "/a long name of a picture.bmp", 4, 4, 1, 2, 3);  // 28 characters
    Flatimage(dir + "/b 13 chars.bmp", 4, 4, 1, 2, 3);                // 15
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    Rect items{};
    Itemrectholen(b, items);
    SetPortWindowPort(b->Browserfenster);
    auto tag = [&](int cell, std::string& text) {
        Point p{SInt16(items.top + 20), SInt16(items.left + cell * b->Zellenbreite + 20)};
        LocalToGlobal(&p);
        HMContentProvidedType provided = kHMContentNotProvided;
        HMHelpContentRec rec;
        Browserhelptagcallback(b->Browserfenster, p, kHMSupplyContent, &provided, &rec);
        text = rec.content[0].tagString.str();
        return provided == kHMContentProvided;
    };
    std::string text;
    EXPECT_TRUE(tag(0, text));
    EXPECT_EQ(text, "a long name of a picture.bmp");
    EXPECT_FALSE(tag(1, text)) << "15 characters fit a cell 103 wide (17)";
    for (const auto& [width, limit] : {std::pair{55, 10}, {56, 15}, {85, 15}, {105, 17}, {155, 25}, {205, 35},
                                        {305, 50}, {306, 70}})
        EXPECT_EQ(pv::browser::Namengrenze(width), limit) << width;
}

TEST_F(BrowserWindowTest, ConversionControlsComeAndGoWithTheToolBar) {
    G_origingParameterPtr->Browsershowconversion = 1;
    Browserrec* b = Open(Folder("convert", 1));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Actionpopup, nullptr);
    EXPECT_NE(b->Formatpopup, nullptr);
    EXPECT_NE(GetMenuHandle(b->Actionmenuid), nullptr);
    EXPECT_NE(GetMenuHandle(b->Formatmenuid), nullptr);
    Browsertoolseinaus(b);
    EXPECT_EQ(b->Toolbarhoehe, 0);
    EXPECT_EQ(G_origingParameterPtr->Browsershowtools, 0);
    EXPECT_EQ(b->Actionpopup, nullptr);
    EXPECT_EQ(GetMenuHandle(b->Actionmenuid), nullptr) << "both menus left the menu list";
    EXPECT_EQ(GetMenuHandle(b->Formatmenuid), nullptr);
    Rect items{};
    Itemrectholen(b, items);
    EXPECT_EQ(items.top, 0);
    Browsertoolseinaus(b);
    EXPECT_EQ(b->Toolbarhoehe, 76);
    EXPECT_NE(b->Actionpopup, nullptr) << "made anew with the same ids";
    EXPECT_NE(GetMenuHandle(b->Actionmenuid), nullptr);

    // The buttons have their titles; Convert is active only with a
    // selection, and runs the selection into the subfolder of the convert
    // mode 0.
    Str255 titel;
    GetControlTitle(b->Konvertierenknopf, titel.data);
    EXPECT_EQ(titel.str(), "Convert");
    GetControlTitle(b->Optionenknopf, titel.data);
    EXPECT_EQ(titel.str().rfind("Options", 0), 0u) << titel.str();
    EXPECT_FALSE(IsControlActive(b->Konvertierenknopf));
    Browserallemarkieren(b);
    EXPECT_TRUE(IsControlActive(b->Konvertierenknopf));
    G_origingParameterPtr->Browserconvertmode = 0;
    G_origingParameterPtr->Batchconvertedfilesname = Str255("Converted");
    Browserkonvertieren(b);
    // One file, and nothing hidden beside it but its own "._" sidecar (which
    // carries its Finder information): no temporary of the save is left.
    const std::vector<std::string> alle = FileSandbox::List(box_.Path("work/convert/Converted"));
    std::vector<std::string> neu, versteckt;
    for (const std::string& n : alle) (n.rfind(".", 0) == 0 ? versteckt : neu).push_back(n);
    ASSERT_EQ(neu.size(), 1u) << ::testing::PrintToString(alle);
    EXPECT_EQ(neu[0].substr(0, 5), "f000.");
    for (const std::string& n : versteckt) EXPECT_EQ(n, "._" + neu[0]) << ::testing::PrintToString(alle);
    Browseralledeselektieren(b, true);
    EXPECT_FALSE(IsControlActive(b->Konvertierenknopf));
}

// A new browser window opens below the menu bar: its title bar can be
// grabbed.
TEST_F(BrowserWindowTest, OpensBelowTheMenuBar) {
    G_origingParameterPtr->Browserpos = Point{0, 0};
    Browserrec* b = Open(Folder("oben", 1));
    ASSERT_NE(b, nullptr);
    Rect inhalt{};
    GetWindowBounds(b->Browserfenster, kWindowContentRgn, &inhalt);
    const Point titel{SInt16(inhalt.top - 11), SInt16(inhalt.left + 100)};
    WindowRef w = nullptr;
    EXPECT_EQ(FindWindow(titel, &w), inDrag);
    EXPECT_EQ(w, b->Browserfenster);
    // A position kept from before in the menu bar's strip is moved down too.
    MoveWindow(b->Browserfenster, 40, 5, false);
    GetWindowBounds(b->Browserfenster, kWindowContentRgn, &inhalt);
    EXPECT_EQ(inhalt.top, GetMBarHeight() + 22);
    EXPECT_EQ(inhalt.left, 40);
}

// What opening reads of the settings beyond the window itself: the title
// in path mode is the folder's whole path, however long and in whatever
// script; the IPTC panel and the keyword palette open with the window, and
// the panel's setting stays on when the window closes with it open.
TEST_F(BrowserWindowTest, OpeningHonoursThePathTitleAndTheSideWindows) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Browserpathinwindow = 1;
    p.Browsershowiptcwindow = 1;
    p.Browserkeywordwindowopen = 1;
    std::string dir = box_.Path("work");
    for (int i = 0; i < 8; ++i) dir += "/Fotos f\xC3\xBCr Gr\xC3\xB6\xC3\x9F Ausstellungen " + std::to_string(i);
    ASSERT_GT(dir.size(), 255u);
    FileSandbox::Mkdir(dir);
    Flatimage(dir + "/a.bmp", 4, 4, 1, 2, 3);
    ASSERT_EQ(G_keywordwindowrec.Keywordfenster, nullptr);
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    CFStringRef titel = nullptr;
    ASSERT_EQ(CopyWindowTitleAsCFString(b->Browserfenster, &titel), noErr);
    ASSERT_NE(titel, nullptr);
    std::vector<char> puffer(4096);
    ASSERT_TRUE(CFStringGetCString(titel, puffer.data(), CFIndex(puffer.size()), kCFStringEncodingUTF8));
    CFRelease(titel);
    EXPECT_EQ(std::string(puffer.data()), dir);
    EXPECT_NE(b->Iptcfenster, nullptr);
    EXPECT_NE(G_keywordwindowrec.Keywordfenster, nullptr);
    Browserfensterschliessen(b->Browserfenster);
    EXPECT_EQ(p.Browsershowiptcwindow, 1) << "the panel was open when the window closed";
    EXPECT_EQ(p.Browserkeywordwindowopen, 1);
    Keywordwindowshowhide();
    EXPECT_EQ(G_keywordwindowrec.Keywordfenster, nullptr);
}

// Without path mode the title is the folder's whole name, in any script and
// of any length, both when the window opens and when it moves to another
// folder: never the short form a folder's record carries.
TEST_F(BrowserWindowTest, TheTitleIsTheFoldersWholeName) {
    const auto titel = [](Browserrec* b) {
        CFStringRef t = nullptr;
        if (CopyWindowTitleAsCFString(b->Browserfenster, &t) != noErr || !t) return std::string("(none)");
        std::vector<char> puffer(1024);
        const bool ok = CFStringGetCString(t, puffer.data(), CFIndex(puffer.size()), kCFStringEncodingUTF8);
        CFRelease(t);
        return ok ? std::string(puffer.data()) : std::string("(unconvertible)");
    };
    const std::string kyrillisch = "\xD0\xA4\xD0\xBE\xD1\x82\xD0\xBE 2026";
    const std::string lang = "Urlaubsbilder vom Sommer am See mit der ganzen Familie";
    const std::string dir1 = box_.Path("work/" + kyrillisch), dir2 = box_.Path("work/" + lang);
    FileSandbox::Mkdir(dir1);
    FileSandbox::Mkdir(dir2);
    Flatimage(dir1 + "/a.bmp", 4, 4, 1, 2, 3);
    Flatimage(dir2 + "/b.bmp", 4, 4, 1, 2, 3);
    Browserrec* b = Open(dir1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(titel(b), kyrillisch);
    Browserrec* c = Open(dir2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(titel(c), lang);
    // A window that moves to another folder takes that folder's name.
    Browsertitelsetzen(c, FileSandbox::Spec(dir1), nullptr);
    EXPECT_EQ(titel(c), kyrillisch);
}

// With "browser add exif preview for jpeg" the window's preview tasks
// rebuild the EXIF preview of every JPEG, whatever its extension: a file
// turned by its orientation is turned upright and gets its thumbnail
// (exiftool judges).
TEST_F(BrowserWindowTest, PreviewTasksRebuildTheExifPreviewOfEveryJpeg) {
    constexpr const char* kCjpeg = "/usr/bin/cjpeg";
    constexpr const char* kExiftool = "/usr/bin/exiftool";
    if (!pvtool::AlleVorhanden({kCjpeg, kExiftool})) GTEST_SKIP() << "cjpeg or exiftool missing";
    Parameterrec& p = *G_origingParameterPtr;
    p.Browseraddexifpreviewforjpeg = 1;
    p.Browseraddpreviewkind = 0;
    const std::string dir = box_.Path("work/jpegs");
    FileSandbox::Mkdir(dir);
    const std::vector<std::string> namen{"a.jpeg", "b.JPE", "c.jpg"};
    std::vector<std::string> vorher;
    for (const std::string& n : namen) {
        std::string ppm = "P6\n24 16\n255\n";
        for (int i = 0; i < 24 * 16; ++i) ppm += std::string{char(i), char(3 * i), char(200)};
        FileSandbox::Write(dir + "/pattern.ppm", ppm);
        ASSERT_TRUE(pvtool::Ausfuehren({kCjpeg, "-quality", "90", dir + "/pattern.ppm"}, dir + "/" + n));
        ASSERT_TRUE(pvtool::Ausfuehren({kExiftool, "-q", "-overwrite_original", "-Orientation#=6", dir + "/" + n}));
        vorher.push_back(FileSandbox::Read(dir + "/" + n));
    }
    std::filesystem::remove(dir + "/pattern.ppm");
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    auto fertig = [&] {
        for (std::size_t i = 0; i < namen.size(); ++i)
            if (FileSandbox::Read(dir + "/" + namen[i]) == vorher[i]) return false;
        return true;
    };
    for (int i = 0; i < 1000 && !fertig(); ++i) {
        Idlebrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A file turned upright may get its preview a moment later (a loaded
    // machine): wait for what is checked, bounded.
    auto mitvorschau = [&] {
        for (const std::string& n : namen)
            if (pvtool::Zeilen({kExiftool, "-s3", "-ThumbnailLength", dir + "/" + n}).empty()) return false;
        return true;
    };
    for (int i = 0; i < 100 && !mitvorschau(); ++i) {
        Idlebrowser();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    pv::browser::Alletasksbeenden(600);
    for (const std::string& n : namen) {
        SCOPED_TRACE(n);
        const std::string f = dir + "/" + n;
        EXPECT_EQ(pvtool::Zeilen({kExiftool, "-s3", "-n", "-Orientation", f}), "1");
        EXPECT_FALSE(pvtool::Zeilen({kExiftool, "-s3", "-ThumbnailLength", f}).empty());
        EXPECT_EQ(pvtool::Zeilen({kExiftool, "-s3", "-ImageWidth", f}), "16") << "turned upright";
    }
}

// A symbolic link's cell carries the alias badge at the bottom left of its
// preview; the file it points to has none.
TEST_F(BrowserWindowTest, LinksCarryTheAliasBadge) {
    const std::string dir = box_.Path("work/links");
    FileSandbox::Mkdir(dir);
    Flatimage(dir + "/a.bmp", 100, 100, 250, 250, 250);
    std::filesystem::create_symlink(dir + "/a.bmp", dir + "/b link.bmp");
    Browserrec* b = Open(dir);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->Eintraganzahl, 2);
    ASSERT_TRUE(b->Dateieintraege->Naechster->Aliasflag);
    Redrawbrowser(b, b->Browserfenster, false, false);
    SetPortWindowPort(b->Browserfenster);
    Rect items{};
    Itemrectholen(b, items);
    // The badge's frame runs 4 pixels below its top, 22 above the preview
    // square's bottom.
    auto pixel = [&](int cell, int dh, int dv) {
        RGBColor c{};
        const short left = short(items.left + cell * b->Zellenbreite + 2);
        const short bottom = short(items.top + 1 + b->Zellenbreite - 3);
        GetCPixel(short(left + dh), short(bottom - 22 + dv), &c);
        return (c.red >> 8) + (c.green >> 8) + (c.blue >> 8);
    };
    EXPECT_EQ(pixel(1, 8, 4), 0) << "the frame of the badge";
    EXPECT_EQ(pixel(1, 14, 18), 3 * 0xF0) << "its grey box";
    EXPECT_GT(pixel(0, 8, 4), 3 * 200) << "no badge on the file itself";
}

// The size keys: raising the thumbnails above the size of the previews
// written into files asks (alert 541) whether to write larger ones.
TEST_F(BrowserWindowTest, LargerThumbnailsOfferLargerPreviews) {
    Browserrec* b = Open(Folder("sizes", 1));
    ASSERT_NE(b, nullptr);
    const SInt32 vorher = Speicherwort(*G_saveprefsptr, kSpVorschaugroesse);
    Speicherwortsetzen(*G_saveprefsptr, kSpVorschaugroesse, 128);
    struct Fall {
        SInt16 index;
        bool fragen;
        SInt16 antwort;
        SInt32 danach;
    };
    for (const Fall& f : {Fall{4, false, 1, 128}, Fall{4, true, 2, 128}, Fall{4, true, 1, 150}, Fall{3, true, 1, 150},
                          Fall{5, true, 1, 200}}) {
        pv::alerts::AnswerAlertsWith(f.antwort);
        Browsergroesseindexsetzen(b, f.index, f.fragen);
        EXPECT_EQ(b->Zellenbreite, f.index == 3 ? 103 : f.index == 4 ? 153 : 203);
        EXPECT_EQ(Speicherwort(*G_saveprefsptr, kSpVorschaugroesse), f.danach) << f.index << f.fragen << f.antwort;
    }
    pv::alerts::AnswerAlertsWith(0);
    Speicherwortsetzen(*G_saveprefsptr, kSpVorschaugroesse, vorher);
}

// Command-+ and Command-- step the thumbnail size through 50, 80, 100,
// 150 and 200 pixels and stop there: the keys reach neither 300 nor 400
// (the cell is the size and 3), nor go below 50.
TEST_F(BrowserWindowTest, SizeKeysStepBetweenFiftyAndTwoHundredPixels) {
    Browserrec* b = Open(Folder("sizekeys", 1));
    ASSERT_NE(b, nullptr);
    const SInt32 vorher = Speicherwort(*G_saveprefsptr, kSpVorschaugroesse);
    Speicherwortsetzen(*G_saveprefsptr, kSpVorschaugroesse, 1000);
    Browsergroesseindexsetzen(b, 1, false);
    ASSERT_EQ(b->Zellenbreite, 53);
    const EventRecord taste{};
    std::vector<SInt32> breiten;
    for (int i = 0; i < 6; ++i) {
        Tasteinbrowser(b, 0x18, '+', true, false, false, false, taste);
        breiten.push_back(b->Zellenbreite);
    }
    EXPECT_EQ(breiten, (std::vector<SInt32>{83, 103, 153, 203, 203, 203}));
    EXPECT_EQ(G_origingParameterPtr->Browserthumbwidth, 200);
    breiten.clear();
    for (int i = 0; i < 6; ++i) {
        Tasteinbrowser(b, 0x1B, '-', true, false, false, false, taste);
        breiten.push_back(b->Zellenbreite);
    }
    EXPECT_EQ(breiten, (std::vector<SInt32>{153, 103, 83, 53, 53, 53}));
    Speicherwortsetzen(*G_saveprefsptr, kSpVorschaugroesse, vorher);
}

// A loaded GPS track shows its span under the tool bar's search field.
TEST_F(BrowserWindowTest, TheToolBarShowsTheSpanOfALoadedTrack) {
    Browserrec* b = Open(Folder("track", 1));
    ASSERT_NE(b, nullptr);
    Gpxpunkt punkte[3];
    punkte[0].Zeit = 3786912000u;   // 2024-01-01 00:00 (seconds since 1904)
    punkte[2].Zeit = 3786912000u + 90061;
    Str255 datum1, zeit1, datum2, zeit2;
    Prvdatestring(punkte[0].Zeit, 0, datum1);
    Prvtimestring(punkte[0].Zeit, false, zeit1);
    Prvdatestring(punkte[2].Zeit, 0, datum2);
    Prvtimestring(punkte[2].Zeit, false, zeit2);
    EXPECT_EQ(pv::browser::Gpxspanne(punkte[0].Zeit, punkte[2].Zeit).str(),
              "GPX: " + zeit1.str() + " " + datum1.str() + " - " + zeit2.str() + " " + datum2.str());
    auto dunkel = [&] {
        Redrawiconleiste(b);
        SetPortWindowPort(b->Browserfenster);
        SInt32 n = 0;
        for (short v = short(b->Suchfeldrect.bottom + 11); v <= b->Suchfeldrect.bottom + 21; ++v)
            for (short h = short(b->Suchfeldrect.left - 20); h < b->Suchfeldrect.left + 120; ++h) {
                RGBColor c{};
                GetCPixel(h, v, &c);
                n += (c.red >> 8) < 128 ? 1 : 0;
            }
        return n;
    };
    EXPECT_EQ(dunkel(), 0);
    G_gpxptr = punkte;
    G_gpxcount = 3;
    EXPECT_GT(dunkel(), 20);
    G_gpxptr = nullptr;
    G_gpxcount = 0;
}

TEST(BrowserWindowText, PointerBlocksGiveAtMost255Bytes) {
    Str255 text("stale");
    Gettextstr(nullptr, text);
    EXPECT_TRUE(text.empty());
    for (const Size n : {0, 3, 255, 300}) {
        Ptr block = NewPtr(n);
        ASSERT_TRUE(n == 0 || block);
        for (Size i = 0; i < n; ++i) block[i] = char('a' + i % 26);
        Gettextstr(block, text);
        EXPECT_EQ(text.length(), std::min<Size>(n, 255)) << n;
        if (n > 0) EXPECT_EQ(text.str().substr(0, 3), std::string("abc").substr(0, std::size_t(std::min<Size>(n, 3))));
        if (block) DisposePtr(block);
    }
}

}  // namespace
