// A full-screen show of a real picture file: the slide reaches the screen
// fitted and centred, and matches ImageMagick's resize of the file within a
// small error. The show is driven here with its window and buffers made as
// the start makes them, the loading task decoding the file.
//
// Run by tests/scripts/display_slideshow.sh with PV_SLIDESHOW_HOLD=<dir>:
// the display window opens on the (virtual) desktop and stays for a few
// seconds, and the slide's rectangle on the screen goes to <dir>/rect.txt so
// the script can judge the screenshot too.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "fileio/FolderLists.h"
#include "foundation/RunState.h"
#include "platform/files/Files.h"
#include "platform/memory/MacMemory.h"
#include "platform/ui/Display.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "records/SlideshowRecords.h"
#include "slideshow/SlideshowDisplay.h"
#include "slideshow/SlideshowLoop.h"
#include "slideshow/SlideshowSettings.h"
#include "support/external_tools.h"
#include "support/settings_state.h"
#include "support/temp_dir.h"

namespace {

// A binary PPM (P6, maxval 255).
struct Ppm {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};
bool Ppmlesen(const std::string& pfad, Ppm& bild) {
    std::ifstream f(pfad, std::ios::binary);
    std::string kennung;
    int maxwert = 0;
    if (!(f >> kennung >> bild.w >> bild.h >> maxwert) || kennung != "P6" || maxwert != 255) return false;
    f.get();
    bild.rgb.resize(std::size_t(bild.w) * std::size_t(bild.h) * 3);
    return bool(f.read(reinterpret_cast<char*>(bild.rgb.data()), std::streamsize(bild.rgb.size())));
}

// Every settings record comes back after each test: what the readers and
// dialogs store (the recent files, the dialogs' places) stays out of the
// suites that run later.
class SlideshowOnScreen : public ::testing::Test {
    pvtest::KeptSettings keptSettings_;
};

TEST_F(SlideshowOnScreen, AFullScreenSlideMatchesImageMagicksResizeOfTheFile) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick is missing";
    const char* halten = std::getenv("PV_SLIDESHOW_HOLD");
    if (halten && !pv::ui::display::Open()) GTEST_SKIP() << "no display";
    pvtest::TempDir ordner("pv-slideshow-screen");
    const std::string datei = (ordner / "slide.png").string();
    // Smooth colours with a few hard edges: a fair test of the scaling.
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, "-size", "900x600", "gradient:#2050e0-#f0c020", "-fill",
                                    "#e02030", "-draw", "circle 450,300 450,450", "-fill", "#10a040", "-draw",
                                    "rectangle 60,60 260,200", "-type", "TrueColor", datei}));

    const Slideshowsettingsrec gespeichert = *G_slideshowsettingsptr;
    *G_slideshowsettingsptr = Slideshowsettingsrec{};
    G_slideshowsettingsptr->Skalierungsart = 1;  // fit, enlarging too
    G_slideshowsettingsptr->Uebergangsart = 1;
    G_slideshowsettingsptr->Automatisch = 1;
    G_slideshowsettingsptr->Anzeigedauer = 50;
    G_slideshowsettingsptr->Hintergrundfarbe = RGBColor{0x0303, 0x0505, 0x0707};  // rgb(3,5,7)

    FSSpec spec;
    ASSERT_EQ(pv::files::PathToSpec(datei, spec), noErr);
    Ptr block = NewPtrClear(sizeof(Dateinamenrec));
    auto* e = new (block) Dateinamenrec{};
    e->Datei = spec;
    G_anfdateiptr = e;
    G_dateianz = 0;
    G_aktdatei = -1;

    Slideshowrec& s = G_slideshowrec;
    s = Slideshowrec{};
    const Rect schirm = pv::ui::ScreenBounds();
    Rect r = schirm;
    ASSERT_EQ(CreateNewWindow(kPlainWindowClass, 0, &r, &s.Showfenster), noErr);
    ShowWindow(s.Showfenster);
    GetWindowPortBounds(s.Showfenster, &s.Anzeigeflaeche);
    const SInt32 b = s.Anzeigeflaeche.right - s.Anzeigeflaeche.left;
    const SInt32 h = s.Anzeigeflaeche.bottom - s.Anzeigeflaeche.top;
    ASSERT_EQ(PrvNewGWorld(&s.Vorderpuffer, b, h, 32, nullptr), 0);
    ASSERT_EQ(PrvNewGWorld(&s.Hinterpuffer, b, h, 32, nullptr), 0);
    Slideshowschwaerzen(s.Vorderpuffer);
    Doredrawslideshow();
    s.Weiterzeit = TickCount();
    G_abbrechen = false;
    Slideshowladetaskoeffnen();
    Slideshowidle(true);
    ASSERT_EQ(std::string(s.Gezeigtdatei.name.view()), "slide.png");

    // Fitted: 900 x 600 scaled by the smaller of the two ratios, centred.
    const double faktor = std::min(double(b) / 900, double(h) / 600);
    const SInt32 zb = SInt32(900 * faktor), zh = SInt32(600 * faktor);
    const Rect& bild = s.Gezeigtbildrect;
    EXPECT_NEAR(bild.right - bild.left, zb, 1);
    EXPECT_NEAR(bild.bottom - bild.top, zh, 1);
    EXPECT_NEAR(bild.left - s.Anzeigeflaeche.left, (b - (bild.right - bild.left)) / 2, 1);
    EXPECT_NEAR(bild.top - s.Anzeigeflaeche.top, (h - (bild.bottom - bild.top)) / 2, 1);

    // The screen there against ImageMagick's resize of the file.
    Rect aufschirm = bild;
    OffsetRect(&aufschirm, s.Anzeigeflaeche.left, s.Anzeigeflaeche.top);
    const std::string gezeigt = (ordner / "screen.ppm").string(), erwartet = (ordner / "expected.ppm").string();
    ASSERT_EQ(pv::ui::WriteScreenPPM(gezeigt.c_str(), &aufschirm), noErr);
    const std::string groesse =
        std::to_string(aufschirm.right - aufschirm.left) + "x" + std::to_string(aufschirm.bottom - aufschirm.top) + "!";
    ASSERT_TRUE(pvtool::Ausfuehren({pvtool::kConvert, datei, "-resize", groesse, "-depth", "8", erwartet}));
    Ppm a, x;
    ASSERT_TRUE(Ppmlesen(gezeigt, a));
    ASSERT_TRUE(Ppmlesen(erwartet, x));
    ASSERT_EQ(a.rgb.size(), x.rgb.size());
    double summe = 0;
    int groesster = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        const int d = std::abs(int(a.rgb[i]) - int(x.rgb[i]));
        summe += d;
        groesster = std::max(groesster, d);
    }
    const double mittel = summe / double(a.rgb.size());
    EXPECT_LT(mittel, 2.0) << "mean difference per sample";
    // Outside the slide: the background colour.
    RGBColor farbe{};
    ASSERT_TRUE(pv::ui::GetScreenPixel(SInt16(schirm.left + 1), SInt16(schirm.top + 1), &farbe));
    if (bild.left - s.Anzeigeflaeche.left > 2 || bild.top - s.Anzeigeflaeche.top > 2) {
        EXPECT_EQ(farbe.red >> 8, 3);
        EXPECT_EQ(farbe.green >> 8, 5);
        EXPECT_EQ(farbe.blue >> 8, 7);
    }

    if (halten) {
        std::ofstream(std::string(halten) + "/rect.txt")
            << aufschirm.left << " " << aufschirm.top << " " << aufschirm.right - aufschirm.left << " "
            << aufschirm.bottom - aufschirm.top << " " << datei << "\n";
        std::ifstream quelle(datei, std::ios::binary);
        std::ofstream(std::string(halten) + "/slide.png", std::ios::binary) << quelle.rdbuf();
        const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < ende && !std::ifstream(std::string(halten) + "/done")) {
            Doredrawslideshow();
            pv::ui::display::Show();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pv::ui::display::Close();
    }

    Slideshowladetaskschliessen();
    DisposeWindow(s.Showfenster);
    PrvDisposeGWorld(&s.Vorderpuffer);
    PrvDisposeGWorld(&s.Hinterpuffer);
    s = Slideshowrec{};
    Dateinamenlistefreigeben(G_anfdateiptr, G_dateianz, G_aktdatei, true);
    *G_slideshowsettingsptr = gespeichert;
}

}  // namespace
