// The info line as drawn: the text in the text colour at the slide
// rectangle's top-left corner (1 right, 2 down), its shadow in the
// background colour one pixel further, the box behind it erased when the
// settings ask, nothing for a file without a name to show, the size of the
// settings, and black on white afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../foundation/file_sandbox.h"
#include "bridges/PrvGWorld.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "records/SlideshowSettings.h"
#include "slideshow/SlideInfoLine.h"

namespace {

using pvtest::FileSandbox;

constexpr int kBreite = 320, kHoehe = 60;
constexpr RGBColor kRot{0xFFFF, 0, 0}, kBlau{0, 0, 0xFFFF};

// What the line left in the buffer.
struct Spuren {
    int rot = 0, blau = 0, weiss = 0, grau = 0;
    int links = kBreite, oben = kHoehe, rechts = -1, unten = -1;  // the red pixels' box
    std::vector<bool> rotmaske = std::vector<bool>(kBreite * kHoehe), blaumaske = std::vector<bool>(kBreite * kHoehe);
};

class SlideInfoLineDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        einstellungen_ = *G_slideshowsettingsptr;
        Slideshowsettingsrec& s = *G_slideshowsettingsptr;
        s.Vollerpfad = 0;
        s.Zoomanzeigen = 1;
        s.Schriftart = kFontIDGeneva;
        s.Schriftgroesse = 12;
        s.Textfarbe = kRot;
        s.Hintergrundfarbe = kBlau;
        s.Schatten = 0;
        s.Textloeschen = 0;
        ASSERT_EQ(PrvNewGWorld(&gw_, kBreite, kHoehe, 32, nullptr), 0);
        datei_ = FileSandbox::Spec(box_.Path("work/Blüte am Meer.jpg"));
        FileSandbox::Write(box_.Path("work/Blüte am Meer.jpg"), "x");
    }
    void TearDown() override {
        PrvDisposeGWorld(&gw_);
        *G_slideshowsettingsptr = einstellungen_;
    }
    // Paints the buffer mid grey and draws the line of `datei` in the
    // rectangle from (20, 10) to the buffer's right and bottom edges.
    Spuren Zeichnen(const FSSpec& datei, bool nummer = true, double zoom = 150) {
        CGrafPtr altport = nullptr;
        GDHandle altgeraet = nullptr;
        GetGWorld(&altport, &altgeraet);
        SetGWorld(gw_, nullptr);
        const RGBColor grau{0x8080, 0x8080, 0x8080};
        RGBForeColor(&grau);
        const Rect alles{0, 0, kHoehe, kBreite};
        PaintRect(&alles);
        ForeColor(blackColor);
        Diashowdateinameausgeben(Rect{10, 20, kHoehe, kBreite}, datei, 3, 12, FourCC("    "), 32, nummer, zoom,
                                 false, 0);
        RGBColor vorne{}, hinten{};
        GetForeColor(&vorne);
        GetBackColor(&hinten);
        vorneschwarz_ = vorne.red == 0 && vorne.green == 0 && vorne.blue == 0;
        hintenweiss_ = hinten.red == 0xFFFF && hinten.green == 0xFFFF && hinten.blue == 0xFFFF;
        SetGWorld(altport, altgeraet);

        Spuren s;
        pv::bridges::GWorldLock sperre(gw_);
        const auto* basis = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(gw_));
        const SInt32 zeile = PrvGetRowBytes(gw_);
        for (int y = 0; y < kHoehe; ++y)
            for (int x = 0; x < kBreite; ++x) {
                const UInt8* p = basis + y * zeile + x * 4;
                const int r = p[1], g = p[2], b = p[3];
                if (r > 0xC0 && g < 0x40 && b < 0x40) {
                    ++s.rot;
                    s.rotmaske[std::size_t(y * kBreite + x)] = true;
                    s.links = std::min(s.links, x);
                    s.oben = std::min(s.oben, y);
                    s.rechts = std::max(s.rechts, x);
                    s.unten = std::max(s.unten, y);
                } else if (b > 0xC0 && r < 0x40 && g < 0x40) {
                    ++s.blau;
                    s.blaumaske[std::size_t(y * kBreite + x)] = true;
                } else if (r == 0xFF && g == 0xFF && b == 0xFF) {
                    ++s.weiss;
                } else if (r == 0x80 && g == 0x80 && b == 0x80) {
                    ++s.grau;
                }
            }
        return s;
    }

    FileSandbox box_;
    GWorldPtr gw_ = nullptr;
    FSSpec datei_;
    bool vorneschwarz_ = false, hintenweiss_ = false;

private:
    Slideshowsettingsrec einstellungen_;
};

TEST_F(SlideInfoLineDrawing, TextShadowEraseAndSize) {
    // Plain: red text from 1 right and 2 down of the corner, inside the
    // rectangle; black on white afterwards.
    const Spuren schlicht = Zeichnen(datei_);
    EXPECT_GT(schlicht.rot, 40);
    EXPECT_GE(schlicht.links, 21);
    EXPECT_LE(schlicht.links, 24);
    EXPECT_GE(schlicht.oben, 12);
    EXPECT_LE(schlicht.unten, 12 + 16);
    EXPECT_TRUE(vorneschwarz_);
    EXPECT_TRUE(hintenweiss_);

    // The number and zoom lengthen the line; without them it is shorter.
    const Spuren kurz = Zeichnen(datei_, false, 0);
    EXPECT_LT(kurz.rechts, schlicht.rechts);

    // The shadow: blue one pixel right of and below the text. Of the places
    // the plain text would cover moved by (1, 1) that the text itself does
    // not cover, most are blue (the rest blends into the text's edge), and
    // little blue lies elsewhere.
    G_slideshowsettingsptr->Schatten = 1;
    const Spuren schatten = Zeichnen(datei_);
    int verschoben = 0, davonblau = 0;
    for (int y = 1; y < kHoehe; ++y)
        for (int x = 1; x < kBreite; ++x) {
            const std::size_t i = std::size_t(y * kBreite + x), vorher = std::size_t((y - 1) * kBreite + x - 1);
            if (!schlicht.rotmaske[vorher] || schlicht.rotmaske[i]) continue;
            ++verschoben;
            davonblau += schatten.blaumaske[i];
        }
    EXPECT_GT(verschoben, 20);
    EXPECT_GE(davonblau * 3, verschoben * 2) << davonblau << " of " << verschoben;
    EXPECT_GE(davonblau * 10, schatten.blau * 8) << davonblau << " of " << schatten.blau;
    EXPECT_GT(schatten.rot, 20);

    // Erasing: the box behind the text turns white.
    G_slideshowsettingsptr->Schatten = 0;
    G_slideshowsettingsptr->Textloeschen = 1;
    const Spuren geloescht = Zeichnen(datei_);
    EXPECT_GT(geloescht.weiss, schlicht.weiss + 200);
    EXPECT_LT(geloescht.grau, schlicht.grau - 200);
    EXPECT_GT(geloescht.rot, 40);

    // A larger size draws taller text.
    G_slideshowsettingsptr->Textloeschen = 0;
    G_slideshowsettingsptr->Schriftgroesse = 24;
    const Spuren gross = Zeichnen(datei_);
    EXPECT_GT(gross.unten - gross.oben, schlicht.unten - schlicht.oben + 4);
}

// A file without a name to show (gone, full path off) draws no line at all.
TEST_F(SlideInfoLineDrawing, NothingWithoutAName) {
    G_slideshowsettingsptr->Schatten = 1;
    G_slideshowsettingsptr->Textloeschen = 1;
    const Spuren s = Zeichnen(FileSandbox::Spec(box_.Path("work/gone.jpg")));
    EXPECT_EQ(s.rot, 0);
    EXPECT_EQ(s.blau, 0);
    EXPECT_EQ(s.grau, kBreite * kHoehe);
    EXPECT_TRUE(vorneschwarz_);
    EXPECT_TRUE(hintenweiss_);
}

}  // namespace
