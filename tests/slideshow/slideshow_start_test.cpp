// Starting and ending a slide show: on the list it is given or on a folder
// the user chooses (at the chosen file), full screen or in a window at its
// remembered place; a show that cannot open leaves nothing open and frees
// the list; the close waits for the loading task, with the note and its
// Stop after 180 ticks. The random order is uniform for any length and
// remembers the order it came from. The info line's texts.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "bridges/PrvControls.h"
#include "fileio/FolderLists.h"
#include "foundation/Offscreen.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Events.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Navigation.h"
#include "platform/ui/ScreenDevices.h"
#include "prefs/Parameterrec.h"
#include "records/SlideshowRecords.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideInfoLine.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowTasks.h"

namespace {

using pvtest::FileSandbox;

std::string Text(const Rect& r) {
    return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " +
           std::to_string(r.right);
}

std::vector<std::string> Namen(const Dateinamenrec* e) {
    std::vector<std::string> namen;
    for (; e; e = e->Naechster) namen.push_back(Str255(e->Datei.name).str());
    return namen;
}

class SlideshowStart : public ::testing::Test {
protected:
    void SetUp() override {
        gespeichert_ = *G_origingParameterPtr;
        einstellungen_ = *G_slideshowsettingsptr;
        G_origingParameterPtr->Openformatselection = 1;
        G_slideshowsettingsptr->Toolfenster = 0;
        G_slideshowsettingsptr->Reihenfolge = 0;
        G_anfdateiptr = nullptr;
        G_dateianz = -1;
        G_aktdatei = -1;
        G_slideshowspec = FSSpec();
        ordner_ = box_.Path("work/show");
        for (const char* n : {"a.png", "b.png", "c.png"}) FileSandbox::Write(ordner_ + "/" + n, "x");
    }
    void TearDown() override {
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        pv::slideshow::SetLoaderForTests(nullptr);
        pv::memory::ClearFailureInjection();
        *G_origingParameterPtr = gespeichert_;
        *G_slideshowsettingsptr = einstellungen_;
        pv::ui::driver::Reset();
    }
    void Liste() {
        FSSpec ordner;
        ordner.vRefNum = kPVVolumeRefNum;
        ordner.parID = FileSandbox::DirID(ordner_);
        SInt32 zaehler = 0;
        ASSERT_TRUE(Direinlesen(ordner, false, kSortiertnachname, 0, 1, false, -1, true, zaehler));
        ASSERT_EQ(G_dateianz, 2);
        G_aktdatei = -1;
    }
    static Rect Inhalt(WindowRef w) {
        Rect r{};
        GetWindowBounds(w, kWindowContentRgn, &r);
        return r;
    }

    FileSandbox box_;
    std::string ordner_;
    Parameterrec gespeichert_;
    Slideshowsettingsrec einstellungen_;
};

// Full screen on the list it is given, at the 1-based start position; the
// buffers have the size of the display area, the loading task waits for
// work, the loop had its first pass. Closing keeps the list with the slide
// that was on screen as the current file.
TEST_F(SlideshowStart, RunsFullScreenOnTheGivenList) {
    G_slideshowsettingsptr->Vollbild = 1;
    Liste();
    Slideshowstarten(true, 2, false, true);
    Slideshowrec& r = G_slideshowrec;
    ASSERT_NE(r.Showfenster, nullptr);
    EXPECT_EQ(r.Aktindex, 1);
    EXPECT_EQ(r.Vorbereitindex, 1);
    EXPECT_FALSE(r.Pausiert);
    EXPECT_TRUE(r.Ordnerbekannt);
    EXPECT_EQ(r.Quellordner.parID, FileSandbox::DirID(ordner_));
    GDHandle schirm = GetMainDevice();
    ASSERT_NE(schirm, nullptr);
    const Rect s = (**schirm).gdRect;
    const Rect fenster = Inhalt(r.Showfenster);
    EXPECT_EQ(fenster.right - fenster.left, s.right - s.left);
    EXPECT_EQ(fenster.bottom - fenster.top, s.bottom - s.top);
    SInt32 breite = 0, hoehe = 0;
    ASSERT_NE(r.Hinterpuffer, nullptr);
    ASSERT_NE(r.Vorderpuffer, nullptr);
    PrvGetGWorldSize(r.Hinterpuffer, &breite, &hoehe);
    EXPECT_EQ(breite, r.Anzeigeflaeche.right - r.Anzeigeflaeche.left);
    EXPECT_EQ(hoehe, r.Anzeigeflaeche.bottom - r.Anzeigeflaeche.top);
    ASSERT_NE(r.Ladetask, nullptr);

    Slideshowschliessen();
    EXPECT_EQ(r.Showfenster, nullptr);
    EXPECT_EQ(r.Ladetask, nullptr);
    EXPECT_EQ(r.Hinterpuffer, nullptr);
    EXPECT_EQ(r.Vorderpuffer, nullptr);
    EXPECT_EQ(Namen(G_anfdateiptr), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_EQ(G_aktdatei, 0);
}

// With an empty list the user chooses: a file starts the show of its folder
// at that file (order 1), a folder at its first file; Cancel opens nothing.
TEST_F(SlideshowStart, ChosenFileOrFolder) {
    G_slideshowsettingsptr->Vollbild = 1;
    G_slideshowsettingsptr->Reihenfolge = 1;
    struct Fall {
        std::string wahl;
        SInt32 aktindex;
    };
    for (const Fall& f : {Fall{ordner_ + "/b.png", 1}, Fall{ordner_, 0}}) {
        SCOPED_TRACE(f.wahl);
        pv::ui::driver::AnswerNextFileDialog(f.wahl.c_str());
        Slideshowstarten(true, 1, false, true);
        ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
        EXPECT_EQ(Namen(G_anfdateiptr), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
        EXPECT_EQ(G_slideshowrec.Aktindex, f.aktindex);
        EXPECT_EQ(G_slideshowrec.Quellordner.parID, FileSandbox::DirID(ordner_));
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    }
    pv::ui::driver::AnswerNextFileDialog(nullptr);
    Slideshowstarten(true, 1, false, true);
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(G_anfdateiptr, nullptr);
}

// The chooser's "Include subfolders" box and its order buttons are the slide
// show's own settings: they show them, a click changes them, and the show
// reads the folder as they then say.
TEST_F(SlideshowStart, TheChoosersSubfolderBoxAndOrderAreTheShowsSettings) {
    G_slideshowsettingsptr->Vollbild = 1;
    FileSandbox::Write(ordner_ + "/sub/d.png", "x");
    struct Fall {
        std::vector<SInt16> klicks;  // custom items: 3 "from the chosen file", 7 the box
        SInt32 unterordner, reihenfolge;
        std::vector<std::string> namen;
    };
    const Fall faelle[] = {
        {{}, 1, 0, {"a.png", "b.png", "c.png", "d.png"}},
        {{7, 3}, 0, 1, {"a.png", "b.png", "c.png"}},
        {{7}, 1, 1, {"a.png", "b.png", "c.png", "d.png"}},
    };
    G_slideshowsettingsptr->Unterordner = 1;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.namen.size());
        for (SInt16 k : f.klicks) pv::ui::driver::ClickCustomItemInNextFileDialog(k);
        pv::ui::driver::AnswerNextFileDialog(ordner_.c_str());
        Slideshowstarten(true, 1, false, true);
        EXPECT_EQ(G_slideshowsettingsptr->Unterordner, f.unterordner);
        EXPECT_EQ(G_slideshowsettingsptr->Reihenfolge, f.reihenfolge);
        ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
        EXPECT_EQ(Namen(G_anfdateiptr), f.namen);
        Slideshowschliessen();
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    }
}

// A window at its remembered place when that lies on the desktop, else
// where the best screen puts it; the close remembers where it was.
TEST_F(SlideshowStart, WindowedShowKeepsItsPlace) {
    G_slideshowsettingsptr->Vollbild = 0;
    Parameterrec& p = *G_origingParameterPtr;
    p.Slideshowwindowposition = Point{120, 100};  // v (top), h (left)
    p.Slideshowwindowsize = Point{300, 400};      // v (height), h (width)
    Liste();
    Slideshowstarten(true, 1, false, true);
    ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(Text(Inhalt(G_slideshowrec.Showfenster)), "120 100 420 500");
    EXPECT_EQ(Text(G_slideshowrec.Anzeigeflaeche), "0 0 300 400");
    MoveWindow(G_slideshowrec.Showfenster, 140, 130, false);
    Slideshowschliessen();
    EXPECT_EQ(p.Slideshowwindowposition.v, 130);
    EXPECT_EQ(p.Slideshowwindowposition.h, 140);

    p.Slideshowwindowposition = Point{-5000, -5000};  // on no screen
    Slideshowstarten(true, 1, false, true);
    ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
    const Rect r = Inhalt(G_slideshowrec.Showfenster);
    const Point ecke{r.top, r.left};
    EXPECT_TRUE(PtInRgn(ecke, GetGrayRgn())) << r.top << "," << r.left;
}

// Without memory for the window nothing of the show stays open and the list
// is freed.
TEST_F(SlideshowStart, AShowThatCannotOpenFreesTheList) {
    G_slideshowsettingsptr->Vollbild = 1;
    Liste();
    const WindowRef vorher = FrontWindow();
    pv::memory::InjectAllocationFailureAfter(0);
    Slideshowstarten(true, 1, false, true);
    pv::memory::ClearFailureInjection();
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(FrontWindow(), vorher);
    EXPECT_EQ(G_anfdateiptr, nullptr);
    EXPECT_EQ(G_dateianz, -1);
}

// A loading task busy with a large file: the close waits, shows the note
// after 180 ticks, and its Stop closes the show at once; the task frees its
// record when it ends.
std::atomic<bool> g_weiter{false};
std::atomic<bool> g_begonnen{false};
std::atomic<bool> g_geendet{false};
Bildrec* LangsamerLader(const FSSpec&, bool, SInt32, SInt32) {
    g_begonnen.store(true);
    while (!g_weiter.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    g_geendet.store(true);
    return nullptr;
}

TEST_F(SlideshowStart, CloseWaitsForTheLoadingTaskWithANote) {
    g_weiter = false;
    g_begonnen = false;
    g_geendet = false;
    pv::slideshow::SetLoaderForTests(&LangsamerLader);
    G_slideshowsettingsptr->Vollbild = 1;
    Liste();
    Slideshowstarten(true, 1, false, true);
    ASSERT_NE(G_slideshowrec.Showfenster, nullptr);
    // The close is to meet a task inside a load: on a busy machine the task
    // may not have begun one yet.
    const auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!g_begonnen.load() && std::chrono::steady_clock::now() < bis)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(g_begonnen.load()) << "the loading task never began a load";
    std::vector<SInt16> gezeigt;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) { gezeigt.push_back(GetDialogID(d)); });
    pv::ui::driver::AnswerNextModal(1);  // Stop
    const UInt32 start = TickCount();
    Slideshowschliessen();
    EXPECT_GE(TickCount() - start, 180u);
    EXPECT_EQ(gezeigt, (std::vector<SInt16>{4019}));
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(G_slideshowrec.Ladetask, nullptr);
    EXPECT_FALSE(g_geendet.load());
    g_weiter = true;
    while (!g_geendet.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Give the task's thread the moment it needs to free its record.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// ---- Random order

struct Testliste {
    explicit Testliste(std::size_t n) : eintraege(n) {
        for (std::size_t i = 0; i < n; ++i) {
            eintraege[i].Datei.vRefNum = SInt16(i & 0x7FFF);
            eintraege[i].Datei.parID = SInt32(i);
            if (i + 1 < n) eintraege[i].Naechster = &eintraege[i + 1];
        }
        anfang = n ? &eintraege[0] : nullptr;
    }
    static SInt32 Nummer(const Dateinamenrec* e) { return e->Datei.parID; }
    std::vector<Dateinamenrec> eintraege;
    Dateinamenrec* anfang = nullptr;
};

// Three entries shuffled 60,000 times: each of the six orders comes up as
// often as chance says (chi-square with 5 degrees of freedom below 20.5,
// p = 0.001); the entries keep their neighbours of the list order.
TEST(SlideshowShuffle, EveryOrderEquallyLikely) {
    std::map<std::string, int> zaehler;
    constexpr int kRunden = 60000;
    for (int runde = 0; runde < kRunden; ++runde) {
        Testliste l(3);
        Slideshowmischen(l.anfang, 2, std::uint64_t(runde) * 7919 + 1);
        std::string ordnung;
        for (const Dateinamenrec* e = l.anfang; e; e = e->Naechster) ordnung += char('0' + Testliste::Nummer(e));
        ASSERT_EQ(ordnung.size(), 3u);
        ++zaehler[ordnung];
        ASSERT_EQ(l.eintraege[0].Zufallvoriger, nullptr);
        ASSERT_EQ(l.eintraege[0].Zufallnaechster, &l.eintraege[1]);
        ASSERT_EQ(l.eintraege[2].Zufallvoriger, &l.eintraege[1]);
        ASSERT_EQ(l.eintraege[2].Zufallnaechster, nullptr);
    }
    ASSERT_EQ(zaehler.size(), 6u);
    const double erwartet = kRunden / 6.0;
    double chi2 = 0;
    for (const auto& [ordnung, n] : zaehler) chi2 += (n - erwartet) * (n - erwartet) / erwartet;
    EXPECT_LT(chi2, 20.5);
}

// A list longer than 65,535 entries: its last 4,465 of 70,000 entries are
// spread over the whole result like the others (about 638 of them among the
// first 10,000 places, never none), and every entry stays once.
TEST(SlideshowShuffle, LongListsReachEveryPlace) {
    constexpr std::size_t kLaenge = 70000;
    Testliste l(kLaenge);
    for (std::uint64_t startwert : {11u, 12u, 13u}) {
        SCOPED_TRACE(startwert);
        Slideshowmischen(l.anfang, SInt32(kLaenge - 1), startwert);
        int vomende = 0;
        std::size_t platz = 0;
        for (const Dateinamenrec* e = l.anfang; e && platz < 10000; e = e->Naechster, ++platz)
            vomende += Testliste::Nummer(e) >= 65535;
        EXPECT_GT(vomende, 500);
        EXPECT_LT(vomende, 800);
    }
    std::vector<bool> gesehen(kLaenge, false);
    std::size_t anzahl = 0;
    for (const Dateinamenrec* e = l.anfang; e; e = e->Naechster, ++anzahl) {
        ASSERT_FALSE(gesehen[std::size_t(Testliste::Nummer(e))]);
        gesehen[std::size_t(Testliste::Nummer(e))] = true;
    }
    EXPECT_EQ(anzahl, kLaenge);
}

TEST(SlideshowShuffle, ShortListsStayAsTheyAre) {
    Testliste leer(0);
    Slideshowmischen(leer.anfang, -1, 1);
    EXPECT_EQ(leer.anfang, nullptr);
    Testliste eins(1);
    Slideshowmischen(eins.anfang, 0, 1);
    EXPECT_EQ(eins.anfang, &eins.eintraege[0]);
    EXPECT_EQ(eins.anfang->Naechster, nullptr);
}

// ---- Info line

class SlideInfoLine : public ::testing::Test {
protected:
    void SetUp() override { einstellungen_ = *G_slideshowsettingsptr; }
    void TearDown() override { *G_slideshowsettingsptr = einstellungen_; }
    FileSandbox box_;
    Slideshowsettingsrec einstellungen_;
};

TEST_F(SlideInfoLine, TextsAsTheSettingsAsk) {
    const std::string pfad = box_.Path("work/Blüte am Meer.jpg");
    FileSandbox::Write(pfad, "x");
    const FSSpec datei = FileSandbox::Spec(pfad);
    const OSType still = FourCC("    ");
    const OSType gif = FourCC("GIFf");
    struct Fall {
        SInt32 vollerpfad, zoomanzeigen;
        OSType art;
        bool nummer;
        double zoom;
        std::string text;
    };
    const std::string name = "Blüte am Meer.jpg";
    const Fall faelle[] = {
        {0, 1, still, false, 0, name},
        {0, 1, gif, false, 0, name + " (animated)"},
        {0, 1, still, true, 0, name + " (3/12)"},
        {0, 1, still, false, 49.6, name + " 50%"},
        {0, 0, still, false, 49.6, name},
        {0, 1, gif, true, 200, name + " (animated) (3/12) 200%"},
        {1, 0, still, false, 0, pfad},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.text);
        G_slideshowsettingsptr->Vollerpfad = f.vollerpfad;
        G_slideshowsettingsptr->Zoomanzeigen = f.zoomanzeigen;
        EXPECT_EQ(Diashowinfotext(datei, 3, 12, f.art, f.nummer, f.zoom), f.text);
    }
    // A Finder label adds its name.
    G_slideshowsettingsptr->Vollerpfad = 0;
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&datei, &info), noErr);
    // Labels 1 to 7 are the three bits above the lowest of the Finder flags.
    for (SInt16 nummer : {2, 6, 7}) {
        SCOPED_TRACE(nummer);
        info.fdFlags = UInt16((info.fdFlags & ~0x0E) | (nummer << 1));
        ASSERT_EQ(FSpSetFInfo(&datei, &info), noErr);
        RGBColor farbe;
        Str255 label;
        ASSERT_EQ(PrvGetLabelColor(nummer, &farbe, label), noErr);
        ASSERT_FALSE(label.empty());
        EXPECT_EQ(Diashowinfotext(datei, 1, 1, still, false, 0), name + " + " + label.str());
    }
}

// The rating's stars right to left from 20 pixels inside the right edge;
// none without a rating, and a file without a name to show still gets them.
TEST_F(SlideInfoLine, RatingStars) {
    GWorldPtr gw = nullptr;
    ASSERT_EQ(PrvNewGWorld(&gw, 200, 40, 32, nullptr), 0);
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    const FSSpec nirgends = FileSandbox::Spec(box_.Path("work/gone.jpg"));
    G_slideshowsettingsptr->Vollerpfad = 0;
    auto zeichnen = [&](SInt32 bewertung) {
        SetGWorld(gw, nullptr);
        PrvEraseWhiteGWorld(gw);
        Diashowdateinameausgeben(Rect{0, 0, 40, 200}, nirgends, 1, 1, FourCC("    "), 32, false, 0, false,
                                 bewertung);
        SetGWorld(altport, altgeraet);
    };
    // Coloured columns: the x of every column with a pixel that is not white.
    auto spalten = [&] {
        std::vector<int> xs;
        pv::bridges::GWorldLock sperre(gw);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw));
        const SInt32 zeile = PrvGetRowBytes(gw);
        for (int x = 0; x < 200; ++x)
            for (int y = 0; y < 40; ++y) {
                const UInt8* p = basis + y * zeile + x * 4;
                if ((p[1] & p[2] & p[3]) != 0xFF) {
                    xs.push_back(x);
                    break;
                }
            }
        return xs;
    };
    zeichnen(0);
    EXPECT_TRUE(spalten().empty());
    // One star per point: the first at 20 pixels inside the right edge, the
    // last (n - 1) star widths further left.
    for (SInt32 n : {1, 3, 5}) {
        SCOPED_TRACE(n);
        zeichnen(n);
        const std::vector<int> xs = spalten();
        ASSERT_FALSE(xs.empty());
        EXPECT_GE(xs.front(), 200 - 20 - (n - 1) * 12);
        EXPECT_LT(xs.front(), 200 - 20 - (n - 1) * 12 + 12);
        EXPECT_GE(xs.back(), 200 - 20);
        EXPECT_LT(xs.back(), 200 - 20 + 12);
    }
    PrvDisposeGWorld(&gw);
}

}  // namespace
