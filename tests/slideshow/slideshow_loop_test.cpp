// The slide show's loop with a clock the test moves and a loader that makes
// pictures without decoding files: the advance time, the end of the list,
// the kept range of preloaded pictures and files that fail to load. Also the
// placing of a slide in the show's buffer by the scaling modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FolderLists.h"
#include "foundation/Aliases.h"
#include "foundation/RunState.h"
#include "foundation/Messages.h"
#include "prefs/FolderRecord.h"
#include "support/external_tools.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/MacWindows.h"
#include "records/Bildrec.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowControl.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowSettings.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"
#include "windows/CloseImage.h"

namespace {

// 32-bit pixels are stored alpha, red, green, blue.
void Pixelsetzen(GWorldPtr gw, SInt32 x, SInt32 y, UInt32 rgb) {
    auto* p = reinterpret_cast<UInt8*>(PrvGetBaseAddr(gw) + y * PrvGetRowBytes(gw)) + 4 * x;
    p[0] = 0xFF;
    p[1] = UInt8(rgb >> 16);
    p[2] = UInt8(rgb >> 8);
    p[3] = UInt8(rgb);
}

UInt32 g_jetzt = 1000;
UInt32 Uhr() { return g_jetzt; }

// The loader: a 64 x 48 picture whose blue value is the file's number; the
// files whose names begin with "bad" fail.
Bildrec* Testladen(const FSSpec& datei, bool, SInt32, SInt32) {
    const std::string name(datei.name.view());
    if (name.rfind("bad", 0) == 0) return nullptr;
    Bildrec* b = nullptr;
    Initbildptr(b);
    b->Bildbreite = 64;
    b->Bildhoehe = 48;
    b->Bildtiefe = 32;
    b->Dateispec = datei;
    if (PrvNewGWorld(&b->Bildgworld, 64, 48, 32, nullptr) != 0) return b;
    pv::bridges::GWorldLock sperre(b->Bildgworld);
    const UInt32 blau = UInt32(std::atoi(name.c_str() + name.find_first_of("0123456789")));
    for (SInt32 y = 0; y < 48; ++y)
        for (SInt32 x = 0; x < 64; ++x) Pixelsetzen(b->Bildgworld, x, y, blau);
    return b;
}

Dateinamenrec* Neuereintrag(const FSSpec& datei) {
    Ptr block = NewPtrClear(sizeof(Dateinamenrec));
    auto* e = new (block) Dateinamenrec{};
    e->Datei = datei;
    e->Anzeigename = Str255(std::string(datei.name.view()).c_str());
    return e;
}

UInt32 Pixel(GWorldPtr gw, SInt32 x, SInt32 y) {
    pv::bridges::GWorldLock sperre(gw);
    const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw) + y * PrvGetRowBytes(gw)) + 4 * x;
    return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
}

class SlideshowLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ordner_.Made());
        gespeichert_ = *G_slideshowsettingsptr;
        *G_slideshowsettingsptr = Slideshowsettingsrec{};
        G_slideshowsettingsptr->Automatisch = 1;
        G_slideshowsettingsptr->Anzeigedauer = 20;
        G_slideshowsettingsptr->Uebergangsart = 1;
        pv::slideshow::SetTickSourceForTests(&Uhr);
        pv::slideshow::SetLoaderForTests(&Testladen);
        g_jetzt = 1000;
        G_abbrechen = false;
    }
    void TearDown() override {
        Slideshowladetaskschliessen();
        Slideshowrec& s = G_slideshowrec;
        if (s.Showfenster) DisposeWindow(s.Showfenster);
        PrvDisposeGWorld(&s.Vorderpuffer);
        PrvDisposeGWorld(&s.Hinterpuffer);
        s = Slideshowrec{};
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        pv::slideshow::SetTickSourceForTests(nullptr);
        pv::slideshow::SetLoaderForTests(nullptr);
        *G_slideshowsettingsptr = gespeichert_;
        G_abbrechen = false;
    }

    // A show of the files (made in the folder) as the start leaves it: window,
    // buffers, the loading task, the first slide due now.
    void Starten(const std::vector<std::string>& namen) {
        Dateinamenrec* letzter = nullptr;
        for (const std::string& n : namen) {
            std::ofstream(ordner_ / n) << n;
            FSSpec d;
            ASSERT_EQ(pv::files::PathToSpec((ordner_ / n).string(), d), noErr);
            Dateinamenrec* e = Neuereintrag(d);
            (letzter ? letzter->Naechster : G_anfdateiptr) = e;
            letzter = e;
        }
        G_dateianz = SInt32(namen.size()) - 1;
        G_aktdatei = -1;
        Slideshowrec& s = G_slideshowrec;
        s = Slideshowrec{};
        Rect r{0, 0, 240, 320};
        ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &r, &s.Showfenster), noErr);
        ShowWindow(s.Showfenster);
        GetWindowPortBounds(s.Showfenster, &s.Anzeigeflaeche);
        ASSERT_EQ(PrvNewGWorld(&s.Vorderpuffer, 320, 240, 32, nullptr), 0);
        ASSERT_EQ(PrvNewGWorld(&s.Hinterpuffer, 320, 240, 32, nullptr), 0);
        s.Starttick = g_jetzt;
        s.Weiterzeit = g_jetzt;
        Slideshowladetaskoeffnen();
        ASSERT_NE(s.Ladetask, nullptr);
    }

    // Passes at the current tick until the loading task has nothing left to
    // do for them (the clock does not move).
    void Laufen() {
        for (int i = 0; i < 400 && G_slideshowrec.Showfenster; ++i) {
            Slideshowidle(false);
            if (G_slideshowrec.Vorbereitet || !G_slideshowrec.Showfenster) {
                Slideshowidle(false);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string Gezeigt() const { return std::string(G_slideshowrec.Gezeigtdatei.name.view()); }
    std::vector<std::string> Liste() const {
        std::vector<std::string> n;
        for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) n.emplace_back(e->Datei.name.view());
        return n;
    }

    pvtest::TempDir ordner_{"pv-slideshow"};
    Slideshowsettingsrec gespeichert_;
};

TEST_F(SlideshowLoop, ADelayOfDTenthsShowsTheNextSlideSixDTicksLater) {
    Starten({"p1.png", "p2.png", "p3.png"});
    Laufen();
    ASSERT_EQ(Gezeigt(), "p1.png");
    const UInt32 gezeigtum = g_jetzt;
    // The next slide is prepared in the back buffer meanwhile, but waits.
    g_jetzt = gezeigtum + 6 * 20 - 1;
    Laufen();
    EXPECT_TRUE(G_slideshowrec.Vorbereitet);
    EXPECT_EQ(Gezeigt(), "p1.png");
    EXPECT_EQ(Pixel(G_slideshowrec.Vorderpuffer, 160, 120), 1u);
    g_jetzt = gezeigtum + 6 * 20;
    Slideshowidle(false);
    EXPECT_EQ(Gezeigt(), "p2.png");
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);
    EXPECT_EQ(Pixel(G_slideshowrec.Vorderpuffer, 160, 120), 2u);
    // Without automatic advance the next slide waits an hour.
    G_slideshowsettingsptr->Automatisch = 0;
    g_jetzt += 6 * 20;
    Laufen();
    EXPECT_EQ(Gezeigt(), "p3.png");
    g_jetzt += 6 * 20 * 100;
    Laufen();
    EXPECT_EQ(Gezeigt(), "p3.png");
    EXPECT_EQ(G_slideshowrec.Weiterzeit - g_jetzt, 216000u - 6 * 20 * 100);
}

TEST_F(SlideshowLoop, WithoutRepeatTheShowEndsAndFreesTheListAfterTheLastSlidesTime) {
    Starten({"p1.png", "p2.png"});
    Laufen();
    g_jetzt += 120;
    Laufen();
    ASSERT_EQ(Gezeigt(), "p2.png");
    g_jetzt += 119;
    Laufen();
    EXPECT_NE(G_slideshowrec.Showfenster, nullptr);  // the last slide stays its full time
    EXPECT_NE(G_anfdateiptr, nullptr);
    g_jetzt += 1;
    Laufen();
    EXPECT_EQ(G_slideshowrec.Showfenster, nullptr);
    EXPECT_EQ(G_anfdateiptr, nullptr);
    EXPECT_EQ(G_dateianz, -1);
}

TEST_F(SlideshowLoop, WithRepeatTheShowStartsAgainWithoutDecodingTheFirstSlide) {
    G_slideshowsettingsptr->Wiederholen = 1;
    Starten({"p1.png", "p2.png"});
    Laufen();
    g_jetzt += 120;
    Laufen();
    ASSERT_EQ(Gezeigt(), "p2.png");
    const GWorldPtr erstes = G_anfdateiptr->Vorladebild;
    ASSERT_NE(erstes, nullptr);
    g_jetzt += 120;
    Laufen();
    EXPECT_EQ(Gezeigt(), "p1.png");
    EXPECT_EQ(G_anfdateiptr->Vorladebild, erstes);
    EXPECT_NE(G_slideshowrec.Showfenster, nullptr);
}

// Re-reading the folder when the show repeats reads it as the show first
// did: with the subfolder switch on, the files of a subfolder stay in it.
TEST_F(SlideshowLoop, ReReadingOnRepeatKeepsTheSubfoldersOfTheShow) {
    G_slideshowsettingsptr->Wiederholen = 1;
    G_slideshowsettingsptr->Wiederholungneulesen = 1;
    G_slideshowsettingsptr->Unterordner = 1;
    G_slideshowsettingsptr->Maxtiefe = 5;
    std::filesystem::create_directories(ordner_ / "sub");
    std::ofstream(ordner_ / "sub" / "p3.png") << "p3.png";
    Starten({"p1.png", "p2.png"});
    FSSpec ordner;
    ASSERT_EQ(pv::files::PathToSpec((ordner_ / "p1.png").string(), ordner), noErr);
    G_slideshowrec.Quellordner = ordner;
    G_slideshowrec.Quellordner.name = Str63();
    G_slideshowrec.Ordnerbekannt = true;
    G_slideshowrec.Listeausordner = true;
    Laufen();
    g_jetzt += 120;
    Laufen();
    ASSERT_EQ(Gezeigt(), "p2.png");
    g_jetzt += 120;
    Laufen();
    const std::vector<std::string> liste = Liste();
    EXPECT_NE(std::find(liste.begin(), liste.end(), "p3.png"), liste.end()) << "the subfolder's file is read again";
    EXPECT_EQ(liste.size(), 3u);
}

// Re-reading the folder after each slide: a file added to the folder while
// the show runs is shown at once, at its place in the list (the first
// place where the new list differs), and the show goes on from there; an
// unchanged folder leaves the show as it was.
TEST_F(SlideshowLoop, AFileAddedToTheWatchedFolderIsShownAtOnce) {
    G_slideshowsettingsptr->Nachjedemdianeulesen = 1;
    Starten({"p1.png", "p3.png", "p5.png"});
    FSSpec ordner;
    ASSERT_EQ(pv::files::PathToSpec((ordner_ / "p1.png").string(), ordner), noErr);
    G_slideshowrec.Quellordner = ordner;
    G_slideshowrec.Quellordner.name = Str63();
    G_slideshowrec.Ordnerbekannt = true;
    G_slideshowrec.Listeausordner = true;
    Laufen();
    ASSERT_EQ(Gezeigt(), "p1.png");
    ASSERT_EQ(Liste(), (std::vector<std::string>{"p1.png", "p3.png", "p5.png"}));
    // A new file while p1 is on screen: the folder is read again when the
    // slide after p3 is prepared, and the new file, sorting after p3, is
    // shown at once with its own picture.
    std::ofstream(ordner_ / "p4.png") << "p4.png";
    g_jetzt += 120;
    for (int i = 0; i < 5; ++i) Laufen();
    EXPECT_EQ(Liste(), (std::vector<std::string>{"p1.png", "p3.png", "p4.png", "p5.png"}));
    EXPECT_EQ(Gezeigt(), "p4.png");
    EXPECT_EQ(G_slideshowrec.Aktindex, 2);
    EXPECT_EQ(Pixel(G_slideshowrec.Vorderpuffer, 160, 120), 4u);
    // Unchanged, the show goes on by its time: p5.
    g_jetzt += 119;
    Laufen();
    EXPECT_EQ(Gezeigt(), "p4.png");
    g_jetzt += 1;
    Laufen();
    EXPECT_EQ(Gezeigt(), "p5.png");
    EXPECT_EQ(Pixel(G_slideshowrec.Vorderpuffer, 160, 120), 5u);
}

// "Keep a display log": every slide shown is an entry of the error file of
// the desktop, with the file's path; without the setting nothing is written.
TEST_F(SlideshowLoop, TheDisplayLogNamesEverySlideShown) {
    pvtest::TempDir heim{"pv-slidelog"};
    ASSERT_TRUE(heim.Made());
    std::filesystem::create_directories(heim.Path() / "Desktop");
    struct Umgebung {
        std::vector<std::pair<std::string, std::optional<std::string>>> alt;
        Umgebung(const std::string& h) {
            for (const char* v : {"HOME", "XDG_DESKTOP_DIR"}) {
                const char* w = std::getenv(v);
                alt.push_back({v, w ? std::optional<std::string>(w) : std::nullopt});
            }
            setenv("HOME", h.c_str(), 1);
            setenv("XDG_DESKTOP_DIR", (h + "/Desktop").c_str(), 1);
        }
        ~Umgebung() {
            for (const auto& [n, w] : alt)
                if (w) setenv(n.c_str(), w->c_str(), 1);
                else unsetenv(n.c_str());
        }
    } umgebung(heim.String());
    Str255 dateiname;
    PVGetIndString(dateiname, 181, 2);
    const std::filesystem::path protokoll = heim.Path() / "Desktop" / dateiname.str();
    auto lesen = [&] {
        std::ifstream in(protokoll, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    Starten({"p1.png", "p2.png", "p3.png"});
    Laufen();
    ASSERT_EQ(Gezeigt(), "p1.png");
    EXPECT_FALSE(std::filesystem::exists(protokoll));
    G_slideshowsettingsptr->Anzeigeprotokoll = 1;
    g_jetzt += 120;
    Laufen();
    ASSERT_EQ(Gezeigt(), "p2.png");
    g_jetzt += 120;
    Laufen();
    ASSERT_EQ(Gezeigt(), "p3.png");
    const std::string text = lesen();
    EXPECT_EQ(text.find("p1.png"), std::string::npos) << text;
    const std::size_t zwei = text.find("Display file: p2.png"), drei = text.find("Display file: p3.png");
    ASSERT_NE(zwei, std::string::npos) << text;
    ASSERT_NE(drei, std::string::npos) << text;
    EXPECT_LT(zwei, drei);
    EXPECT_NE(text.find((ordner_ / "p3.png").string()), std::string::npos) << text;
}

// In random order the list read again when the show repeats is shuffled
// again (each entry then knows its neighbours in the folder's order), and
// the show goes on from its start.
TEST_F(SlideshowLoop, ReReadingOnRepeatInRandomOrderShufflesTheNewList) {
    G_slideshowsettingsptr->Wiederholen = 1;
    G_slideshowsettingsptr->Wiederholungneulesen = 1;
    G_slideshowsettingsptr->Reihenfolge = 2;
    std::vector<std::string> namen;
    for (int i = 1; i <= 6; ++i) namen.push_back("p" + std::to_string(i) + ".png");
    Starten(namen);
    FSSpec ordner;
    ASSERT_EQ(pv::files::PathToSpec((ordner_ / "p1.png").string(), ordner), noErr);
    G_slideshowrec.Quellordner = ordner;
    G_slideshowrec.Quellordner.name = Str63();
    G_slideshowrec.Ordnerbekannt = true;
    G_slideshowrec.Listeausordner = true;
    Laufen();
    for (int i = 1; i < 6; ++i) {
        g_jetzt += 120;
        Laufen();
    }
    ASSERT_EQ(Gezeigt(), "p6.png");
    g_jetzt += 120;
    Laufen();
    ASSERT_EQ(G_dateianz, 5);
    int verknuepft = 0;
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) verknuepft += e->Zufallnaechster != nullptr;
    EXPECT_EQ(verknuepft, 5) << "the list read again was not shuffled";
    EXPECT_EQ(G_slideshowrec.Aktindex, 0);
    EXPECT_EQ(Gezeigt(), std::string(G_anfdateiptr->Datei.name.view()));
}

// Resuming after the folder changed: the new list is taken and the show
// goes on at the file that was on screen; in random order the new list is
// shuffled and the show still goes on at that file.
TEST_F(SlideshowLoop, ResumingAfterTheFolderChangedGoesOnAtTheFileOnScreen) {
    for (const SInt32 reihenfolge : {1, 2}) {
        SCOPED_TRACE(reihenfolge);
        G_slideshowsettingsptr->Reihenfolge = reihenfolge;
        std::filesystem::remove_all(ordner_.Path());
        std::filesystem::create_directories(ordner_.Path());
        Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
        Slideshowladetaskschliessen();
        Slideshowrec& s = G_slideshowrec;
        if (s.Showfenster) DisposeWindow(s.Showfenster);
        PrvDisposeGWorld(&s.Vorderpuffer);
        PrvDisposeGWorld(&s.Hinterpuffer);
        Starten({"p1.png", "p3.png", "p5.png", "p7.png"});
        FSSpec ordner;
        ASSERT_EQ(pv::files::PathToSpec((ordner_ / "p1.png").string(), ordner), noErr);
        s.Quellordner = ordner;
        s.Quellordner.name = Str63();
        s.Ordnerbekannt = true;
        s.Aktindex = 2;  // p5 on screen
        std::ofstream(ordner_ / "p2.png") << "p2.png";
        bool geaendert = false;
        Slideshowcheckforchanges(geaendert);
        ASSERT_TRUE(geaendert);
        ASSERT_EQ(G_dateianz, 4);
        int verknuepft = 0;
        for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) verknuepft += e->Zufallnaechster != nullptr;
        EXPECT_EQ(verknuepft, reihenfolge == 2 ? 4 : 0);
        if (reihenfolge == 1) EXPECT_EQ(Liste(), (std::vector<std::string>{"p1.png", "p2.png", "p3.png", "p5.png", "p7.png"}));
        Dateinamenrec* e = G_anfdateiptr;
        for (SInt32 i = 0; e && i < s.Aktindex; ++i) e = e->Naechster;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::string(e->Datei.name.view()), "p5.png");
        EXPECT_EQ(s.Vorbereitindex, s.Aktindex + 1);
        EXPECT_TRUE(s.Sofortzeigen);
    }
}

TEST_F(SlideshowLoop, PicturesOutsideTheSlideOnScreenPlusMinusFiveAreFreed) {
    std::vector<std::string> namen;
    for (int i = 1; i <= 16; ++i) namen.push_back("p" + std::to_string(i) + ".png");
    Starten(namen);
    Laufen();
    for (int i = 1; i < 13; ++i) {
        g_jetzt += 120;
        Laufen();
    }
    ASSERT_EQ(G_slideshowrec.Aktindex, 12);
    std::vector<bool> geladen;
    for (Dateinamenrec* e = G_anfdateiptr; e; e = e->Naechster) geladen.push_back(e->Vorladebild != nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(geladen[std::size_t(i)], i >= 7 && i <= 13) << "entry " << i;
    GWorldPtr bild = nullptr;
    CTabHandle tabelle = nullptr;
    Getaktbufferedimage(bild, tabelle);
    EXPECT_EQ(bild, [] {
        Dateinamenrec* e = G_anfdateiptr;
        for (int i = 0; i < 12; ++i) e = e->Naechster;
        return e->Vorladebild;
    }());
}

TEST_F(SlideshowLoop, AFileThatFailsToLoadIsRemovedAndTheShowGoesOn) {
    Starten({"p1.png", "bad2.png", "p3.png"});
    Laufen();
    ASSERT_EQ(Gezeigt(), "p1.png");
    g_jetzt += 120;
    Laufen();
    EXPECT_EQ(Gezeigt(), "p3.png");
    EXPECT_EQ(Liste(), (std::vector<std::string>{"p1.png", "p3.png"}));
    EXPECT_EQ(G_dateianz, 1);
    EXPECT_EQ(G_slideshowrec.Aktindex, 1);
}

TEST_F(SlideshowLoop, AFileGoneBeforeItIsPreparedIsSkipped) {
    Starten({"p1.png", "p2.png", "p3.png"});
    std::filesystem::remove(ordner_ / "p2.png");
    Laufen();
    g_jetzt += 120;
    Laufen();
    EXPECT_EQ(Gezeigt(), "p3.png");
}

TEST_F(SlideshowLoop, AWaitingPassShowsTheWantedSlideAtOnce) {
    Starten({"p1.png", "p2.png", "p3.png", "p4.png"});
    Laufen();
    G_slideshowrec.Aktindex = 3;
    G_slideshowrec.Sofortzeigen = true;
    Slideshowidle(true);
    EXPECT_EQ(Gezeigt(), "p4.png");
    EXPECT_FALSE(G_slideshowrec.Sofortzeigen);
}

TEST(SlideshowTime, ElapsedTimeTexts) {
    const struct {
        UInt32 ticks;
        const char* text;
    } faelle[] = {{0, "00"}, {7 * 60, "07"}, {59 * 60 + 59, "59"}, {(3 * 60 + 7) * 60, "03:07"},
                  {(3600 + 3 * 60 + 7) * 60, "01:03:07"}, {UInt32(100) * 3600 * 60, "100:00:00"}};
    for (const auto& f : faelle) EXPECT_EQ(pv::slideshow::Zeittextvon(f.ticks).view(), f.text) << f.ticks;
}

TEST(SlideshowScaling, ModesPlaceTheImageInTheArea) {
    const Rect bereich{0, 0, 600, 800};
    const struct {
        SInt32 w, h, art, prozent;
        Rect ziel, quelle;
    } faelle[] = {
        // Mode 3 at 50 %: 500 x 250, centred.
        {1001, 501, 3, 50, {175, 150, 425, 650}, {0, 0, 501, 1001}},
        // Mode 0 only shrinks; a small image stays its size, centred.
        {200, 100, 0, 100, {250, 300, 350, 500}, {0, 0, 100, 200}},
        {1600, 600, 0, 100, {150, 0, 450, 800}, {0, 0, 600, 1600}},
        // Mode 1 enlarges too.
        {200, 100, 1, 100, {100, 0, 500, 800}, {0, 0, 100, 200}},
        // Mode 4 fills the area.
        {200, 100, 4, 100, {0, 0, 600, 800}, {0, 0, 100, 200}},
        // Mode 5 fills and cuts the source to the area's proportions.
        {1000, 500, 5, 100, {0, 0, 600, 800}, {0, 166, 500, 833}},
        {400, 600, 5, 100, {0, 0, 600, 800}, {150, 0, 450, 400}},
        // Mode 6: landscape as 5, portrait as 0.
        {1000, 500, 6, 100, {0, 0, 600, 800}, {0, 166, 500, 833}},
        {400, 1200, 6, 100, {0, 300, 600, 500}, {0, 0, 1200, 400}},
        // Other modes: own size at the top-left corner.
        {200, 100, 9, 100, {0, 0, 100, 200}, {0, 0, 100, 200}},
    };
    for (const auto& f : faelle) {
        Rect quelle{};
        const Rect ziel = Slidezielberechnen(f.w, f.h, bereich, f.art, f.prozent, quelle);
        EXPECT_TRUE(EqualRect(&ziel, &f.ziel)) << "mode " << f.art << " " << f.w << "x" << f.h << ": " << ziel.top
                                               << "," << ziel.left << "," << ziel.bottom << "," << ziel.right;
        EXPECT_TRUE(EqualRect(&quelle, &f.quelle)) << "mode " << f.art << " " << f.w << "x" << f.h << ": "
                                                   << quelle.top << "," << quelle.left << "," << quelle.bottom << ","
                                                   << quelle.right;
    }
}

TEST(SlideshowScaling, ModeThreeAtHalfDrawsTheImageCentredOnTheBackground) {
    Slideshowsettingsrec gespeichert = *G_slideshowsettingsptr;
    *G_slideshowsettingsptr = Slideshowsettingsrec{};
    G_slideshowsettingsptr->Skalierungsart = 3;
    G_slideshowsettingsptr->Prozent = 50;
    // Background dark grey (0x4040 per channel).
    G_slideshowsettingsptr->Hintergrundfarbe = RGBColor{0x4040, 0x4040, 0x4040};
    GWorldPtr bild = nullptr, puffer = nullptr;
    ASSERT_EQ(PrvNewGWorld(&bild, 1001, 501, 32, nullptr), 0);
    ASSERT_EQ(PrvNewGWorld(&puffer, 800, 600, 32, nullptr), 0);
    {
        pv::bridges::GWorldLock sperre(bild);
        for (SInt32 y = 0; y < 501; ++y)
            for (SInt32 x = 0; x < 1001; ++x) Pixelsetzen(bild, x, y, 0xFF0000u);
    }
    Rect r{};
    Slideinbufferzeichnen(bild, puffer, nullptr, false, r, FSSpec{}, 0x20202020, 32, nullptr, true);
    EXPECT_EQ(r.left, 150);
    EXPECT_EQ(r.top, 175);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 250);
    EXPECT_NEAR(G_slideshowrec.Vorbereitskalierung, 500.0 / 1001 * 100, 1e-9);
    EXPECT_EQ(Pixel(puffer, 400, 300), 0xFF0000u);
    EXPECT_EQ(Pixel(puffer, 150, 175), 0xFF0000u);
    EXPECT_EQ(Pixel(puffer, 649, 424), 0xFF0000u);
    EXPECT_EQ(Pixel(puffer, 149, 300), 0x404040u);
    EXPECT_EQ(Pixel(puffer, 650, 300), 0x404040u);
    EXPECT_EQ(Pixel(puffer, 400, 174), 0x404040u);
    EXPECT_EQ(Pixel(puffer, 400, 425), 0x404040u);
    PrvDisposeGWorld(&bild);
    PrvDisposeGWorld(&puffer);
    G_slideshowrec = Slideshowrec{};
    *G_slideshowsettingsptr = gespeichert;
}

TEST(SlideshowText, TheSlideTextTakesItsLinesFromTheBottomAndTheImageShrinks) {
    Slideshowsettingsrec gespeichert = *G_slideshowsettingsptr;
    *G_slideshowsettingsptr = Slideshowsettingsrec{};
    G_slideshowsettingsptr->Skalierungsart = 1;
    // White text on black.
    G_slideshowsettingsptr->Textfarbe = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    GWorldPtr bild = nullptr, puffer = nullptr;
    ASSERT_EQ(PrvNewGWorld(&bild, 100, 100, 32, nullptr), 0);
    ASSERT_EQ(PrvNewGWorld(&puffer, 400, 300, 32, nullptr), 0);
    const std::string zeilen = "Gr\xC3\xBC\xC3\x9F" "e aus M\xC3\xBC" "nchen\rZweite Zeile\r";
    Handle text = NewHandle(Size(zeilen.size()));
    std::memcpy(*text, zeilen.data(), zeilen.size());
    Rect ohne{}, mit{};
    Slideinbufferzeichnen(bild, puffer, text, false, ohne, FSSpec{}, 0x20202020, 32, nullptr, false);
    Slideinbufferzeichnen(bild, puffer, text, true, mit, FSSpec{}, 0x20202020, 32, nullptr, false);
    EXPECT_EQ(ohne.bottom - ohne.top, 300);
    const SInt32 texthoehe = 300 - (mit.bottom - mit.top);
    EXPECT_GE(texthoehe, 20);  // two lines
    EXPECT_LE(texthoehe, 60);
    // Something white was drawn in the text's box right under the image.
    int weiss = 0;
    for (SInt32 y = mit.bottom; y < 300; ++y)
        for (SInt32 x = 0; x < 400; ++x) weiss += Pixel(puffer, x, y) == 0xFFFFFFu;
    EXPECT_GT(weiss, 20);
    DisposeHandle(text);
    PrvDisposeGWorld(&bild);
    PrvDisposeGWorld(&puffer);
    *G_slideshowsettingsptr = gespeichert;
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class SlideshowLogo : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

TEST_F(SlideshowLogo, TheLogoSitsInTheChosenCornerOfTheImage) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    pvtest::TempDir ordner("pv-slideshow-logo");
    const std::string logo = (ordner / "logo.png").string();
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x10", "xc:#00ff00", "-type", "TrueColor", logo}));
    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(logo, spec), noErr);
    AliasHandle alt = G_folderptr->Slideshowlogoalias;
    G_folderptr->Slideshowlogoalias = nullptr;
    ASSERT_EQ(Newaliasfuerfile(spec, G_folderptr->Slideshowlogoalias), noErr);
    Slideshowsettingsrec gespeichert = *G_slideshowsettingsptr;
    *G_slideshowsettingsptr = Slideshowsettingsrec{};
    G_slideshowsettingsptr->Logozeigen = 1;
    G_slideshowsettingsptr->Logoecke = 1;  // top right on the settings page
    G_slideshowsettingsptr->Logodeckkraft = 100;
    GWorldPtr bild = nullptr, puffer = nullptr;
    ASSERT_EQ(PrvNewGWorld(&bild, 100, 100, 32, nullptr), 0);
    ASSERT_EQ(PrvNewGWorld(&puffer, 400, 300, 32, nullptr), 0);
    {
        pv::bridges::GWorldLock sperre(bild);
        for (SInt32 y = 0; y < 100; ++y)
            for (SInt32 x = 0; x < 100; ++x) Pixelsetzen(bild, x, y, 0x0000FFu);
    }
    Rect r{};
    Slideinbufferzeichnen(bild, puffer, nullptr, false, r, FSSpec{}, 0x20202020, 32, nullptr, false);
    ASSERT_EQ(r.left, 150);
    ASSERT_EQ(r.top, 100);
    // The image's top right corner is (250, 100): the logo's 20 x 10 end there.
    EXPECT_EQ(Pixel(puffer, 230, 100), 0x00FF00u);
    EXPECT_EQ(Pixel(puffer, 249, 109), 0x00FF00u);
    EXPECT_EQ(Pixel(puffer, 229, 100), 0x0000FFu);
    EXPECT_EQ(Pixel(puffer, 249, 110), 0x0000FFu);
    EXPECT_EQ(Pixel(puffer, 150, 100), 0x0000FFu);
    // "Logo option": a red logo on white at 50 % is blended with the image
    // where it is red and left out where it is white; with the option off the
    // white is still left out and the red copied whole.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "20x10", "xc:white", "-fill", "#ff0000", "-draw",
                                    "rectangle 0,0 9,9", "-type", "TrueColor", logo}));
    G_slideshowsettingsptr->Logodeckkraft = 50;
    for (const bool option : {true, false}) {
        SCOPED_TRACE(option);
        G_slideshowsettingsptr->Logooption = option ? 1 : 0;
        Slideinbufferzeichnen(bild, puffer, nullptr, false, r, FSSpec{}, 0x20202020, 32, nullptr, false);
        const UInt32 rot = Pixel(puffer, 235, 105);
        if (option) {
            EXPECT_NEAR(double(rot >> 16), 128, 3);
            EXPECT_NEAR(double(rot & 0xFF), 127, 3);
        } else {
            EXPECT_EQ(rot, 0xFF0000u);
        }
        EXPECT_EQ(Pixel(puffer, 245, 105), 0x0000FFu);  // the logo's white
    }
    PrvDisposeGWorld(&bild);
    PrvDisposeGWorld(&puffer);
    DisposeHandle(reinterpret_cast<Handle>(G_folderptr->Slideshowlogoalias));
    G_folderptr->Slideshowlogoalias = alt;
    *G_slideshowsettingsptr = gespeichert;
}

}  // namespace
