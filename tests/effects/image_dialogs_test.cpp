// The small dialogs of the image menus, answered through the headless
// driver: the picture information (sizes in inches and centimetres, the
// colour count), the grid and trim options (each item stored, clamps,
// Cancel), the palette editor (cells, colour models, copy and paste, OK and
// Cancel), and the full-screen drawing's placement and tiling.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../processing/raw_pixels.h"
#include "bridges/PrvGWorld.h"
#include "effects/FullScreenDrawing.h"
#include "effects/PaletteEditor.h"
#include "effects/PixmapInformation.h"
#include "foundation/DialogItems.h"
#include "foundation/NewImage.h"
#include "foundation/Offscreen.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "platform/quickdraw/QuickDraw.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/MacWindows.h"
#include "platform/ui/Screen.h"
#include "prefs/Parameterrec.h"
#include "processing/AlphaChannel.h"
#include "records/Bildrec.h"
#include "records/LoadOptions.h"
#include "support/open_documents.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"
#include "windows/NewImage.h"

namespace {

using pvtest::Rohwert;
using pvtest::Rohwertsetzen;

std::string Text(DialogRef d, SInt16 item) {
    Str255 s;
    Itemtextholen(d, item, s);
    return s.str();
}

class ImageDialogs : public pvtest::Dokumenttest {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    static Bildrec* Dokument(SInt32 tiefe, SInt32 w, SInt32 h) {
        RGBColor palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = RGBColor{UInt16(i * 257), UInt16((255 - i) * 257), UInt16((i * 7 & 255) * 257)};
        Bildrec* b = pvtest::Dokumentdatensatz(tiefe, w, h, "picture.png", palette);
        EXPECT_TRUE(Neuesbild(b, true, 100, false, false, 0, 0, kOeffnenmodusnormal, false, false));
        return b;
    }
};

// 400 x 300 pixels at 72 dpi across and 144 down: 5.6 x 2.1 inches,
// 14.1 x 5.3 cm; 300 distinct colours are counted as 300.
TEST_F(ImageDialogs, PictureInformationShowsSizesAndCount) {
    Bildrec* b = Dokument(32, 400, 300);
    b->Aufloesungx = 72;
    b->Aufloesungy = 144;
    for (SInt32 i = 0; i < 300; ++i) Rohwertsetzen(b->Bildgworld, i, 0, UInt32(i) * 0x010203u + 1);
    std::vector<std::string> gesehen;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        for (SInt16 item : {9, 10, 24, 26, 28, 30, 11, 12, 13, 14, 15}) gesehen.push_back(Text(d, item));
    });
    Pixmapinformation(b);
    ASSERT_EQ(gesehen.size(), 11u);
    EXPECT_EQ(gesehen[0], "400");
    EXPECT_EQ(gesehen[1], "300");
    const std::vector<double> zahlen{5.6, 14.1, 2.1, 5.3, 72, 144};
    for (std::size_t i = 0; i < zahlen.size(); ++i) {
        std::string t = gesehen[2 + i];
        for (char& c : t)
            if (c == ',') c = '.';
        EXPECT_NEAR(std::stod(t), zahlen[i], 1e-9) << i << ": " << gesehen[2 + i];
    }
    EXPECT_EQ(gesehen[8], "32");
    EXPECT_EQ(gesehen[9], "301");  // the 300 colours and the rest's 0
    EXPECT_EQ(gesehen[10], std::to_string(400 * 300 * 4));
}

// Grid options: spacings clamped to 1 and 256, the checkbox and the mode
// stored on OK; Cancel keeps everything.
TEST_F(ImageDialogs, GridOptionsStoreEachItem) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editgridx = p.Editgridy = 20;
    p.Displayshowgrid2 = 0;
    p.Displaygridmode = 0;
    pv::ui::driver::TypeText("0\t1000");
    pv::ui::driver::AnswerNextModal(9);
    pv::ui::driver::AnswerNextModal(14);
    pv::ui::driver::AnswerNextModal(1);
    Gridoptionen();
    EXPECT_EQ(p.Editgridx, 1);
    EXPECT_EQ(p.Editgridy, 256);
    EXPECT_EQ(p.Displayshowgrid2, 1);
    EXPECT_EQ(p.Displaygridmode, 2);

    pv::ui::driver::TypeText("7");
    pv::ui::driver::AnswerNextModal(9);
    pv::ui::driver::AnswerNextModal(12);
    pv::ui::driver::AnswerNextModal(2);
    Gridoptionen();
    EXPECT_EQ(p.Editgridx, 1);
    EXPECT_EQ(p.Displayshowgrid2, 1);
    EXPECT_EQ(p.Displaygridmode, 2);

    // Stored spacings out of range are shown within it.
    p.Editgridx = 0;
    p.Editgridy = 999;
    std::vector<std::string> felder;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) { felder = {Text(d, 5), Text(d, 6)}; });
    pv::ui::driver::AnswerNextModal(2);
    Gridoptionen();
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(felder, (std::vector<std::string>{"1", "256"}));
}

// Trim options: the tolerance clamped to 255, every checkbox toggles and is
// stored on OK; Cancel keeps everything.
TEST_F(ImageDialogs, TrimOptionsStoreEachItem) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editcroptolerance = 3;
    p.Editcropleft = p.Editcropright = p.Editcroptop = p.Editcropbottom = 0;
    p.Edittrimcolor1 = p.Edittrimcolor2 = 0;
    p.Editcroptransparentparts = 1;
    pv::ui::driver::TypeText("999");
    for (SInt16 item : {7, 8, 9, 10, 11, 12, 16}) pv::ui::driver::AnswerNextModal(item);
    pv::ui::driver::AnswerNextModal(1);
    Abschneidenoptionen();
    EXPECT_EQ(p.Editcroptolerance, 255);
    for (SInt32 v : {p.Editcropleft, p.Editcropright, p.Editcroptop, p.Editcropbottom, p.Edittrimcolor1,
                     p.Edittrimcolor2})
        EXPECT_EQ(v, 1);
    EXPECT_EQ(p.Editcroptransparentparts, 0);

    pv::ui::driver::TypeText("9");
    pv::ui::driver::AnswerNextModal(7);
    pv::ui::driver::AnswerNextModal(2);
    Abschneidenoptionen();
    EXPECT_EQ(p.Editcroptolerance, 255);
    EXPECT_EQ(p.Editcropleft, 1);
}

// The grid geometry of the palette editor and its colour models.
TEST_F(ImageDialogs, PaletteEditorCellsAndModels) {
    using namespace pv::effects;
    EXPECT_EQ(Palettenzelleanpunkt(25, 13, 8), 18);
    EXPECT_EQ(Palettenzelleanpunkt(191, 191, 8), 255);
    EXPECT_EQ(Palettenzelleanpunkt(100, 10, 1), 1);
    EXPECT_EQ(Palettenzelleanpunkt(10, 100, 1), -1);  // row 1 of a 1-bit grid
    EXPECT_EQ(Palettenzelleanpunkt(150, 60, 4), 7);
    EXPECT_EQ(Palettenzelleanpunkt(10, 100, 2), 2);

    EXPECT_EQ(Palettentextwert(Str255("1G"), 2), 1);
    EXPECT_EQ(Palettentextwert(Str255("fF"), 2), 255);
    EXPECT_EQ(Palettentextwert(Str255("300"), 1), 255);
    EXPECT_EQ(Palettentextwert(Str255("abc"), 1), 0);

    const RGBColor farben[] = {{0xFFFF, 0, 0}, {0x3333, 0x9999, 0xCCCC}, {0x8080, 0x8080, 0x8080}, {0, 0, 0}};
    for (const RGBColor& c : farben) {
        for (SInt32 modell = 1; modell <= 4; ++modell) {
            SInt32 w[3];
            Palettenmodellwerte(c, modell, w);
            const RGBColor r = Palettenmodellfarbe(w, modell);
            EXPECT_LE(std::abs((r.red >> 8) - (c.red >> 8)), 1) << modell;
            EXPECT_LE(std::abs((r.green >> 8) - (c.green >> 8)), 1) << modell;
            EXPECT_LE(std::abs((r.blue >> 8) - (c.blue >> 8)), 1) << modell;
        }
    }
    SInt32 w[3];
    Palettenmodellwerte(RGBColor{0xFFFF, 0, 0}, 3, w);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 255);
    Palettenmodellwerte(RGBColor{0xFFFF, 0x3333, 0}, 4, w);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 0xCC);
    EXPECT_EQ(w[2], 255);
}

// The editor on an 8-bit image: a typed value changes the selected cell
// (clamped, hexadecimal in model 2); Command-C on cell 0, a click on cell
// 18, Command-V copies the colour; OK installs the palette in the image and
// its colour table and marks it changed; Cancel changes nothing.
TEST_F(ImageDialogs, PaletteEditorEditsAndInstalls) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Editcolortablemode = 1;
    Bildrec* b = Dokument(8, 8, 8);
    const RGBColor vorher0 = b->Bildpalette[0];
    const RGBColor vorher18 = b->Bildpalette[18];

    // Cancel after a change: nothing; the grid's place is learnt on the way.
    Point ecke{};
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        Rect r = Itemrechteck(d, 3);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        Point q{r.top, r.left};
        LocalToGlobal(&q);
        SetPort(alt);
        ecke = q;
    });
    pv::ui::driver::TypeText("77");
    pv::ui::driver::AnswerNextModal(2);
    Bildpalettebearbeiten(b);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(b->Bildpalette[0].red, vorher0.red);
    EXPECT_FALSE(b->Bildveraendert);
    ASSERT_NE(ecke.h, 0);

    // Red of cell 0 typed as 300 (clamped to 255); copy cell 0, select cell
    // 18 (x 25, y 13 from the grid's corner), paste.
    pv::ui::driver::TypeText("300");
    pv::ui::driver::TypeKey('c', cmdKey);
    pv::ui::driver::Click(Point{SInt16(ecke.v + 13), SInt16(ecke.h + 25)});
    pv::ui::driver::TypeKey('v', cmdKey);
    pv::ui::driver::AnswerNextModal(1);
    Bildpalettebearbeiten(b);
    EXPECT_EQ(b->Bildpalette[0].red, 0xFFFF);
    EXPECT_EQ(b->Bildpalette[0].green, vorher0.green);
    EXPECT_EQ(b->Bildpalette[18].red, 0xFFFF);
    EXPECT_EQ(b->Bildpalette[18].green, vorher0.green);
    EXPECT_NE(b->Bildpalette[18].green, vorher18.green);
    EXPECT_EQ((**b->Bildfarbtabelle).ctTable[18].rgb.red, 0xFFFF);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_EQ(b->Undoanzahl, 0);

    // Model 2: "1G" reads as hexadecimal 1.
    p.Editcolortablemode = 2;
    pv::ui::driver::TypeText("1G");
    pv::ui::driver::AnswerNextModal(1);
    Bildpalettebearbeiten(b);
    EXPECT_EQ(b->Bildpalette[0].red, 257);
}

// The grid of a 4-bit image: sixteen cells of 48 points, four a row (as
// the clicks find them), each filled with its colour inside a 2-point border.
TEST_F(ImageDialogs, PaletteEditorDrawsEachCellWhereItIsClicked) {
    Bildrec* b = Dokument(4, 8, 8);
    for (int k = 0; k < 16; ++k)
        b->Bildpalette[k] = RGBColor{UInt16(k * 0x1111), UInt16(0xFFFF - k * 0x1111), UInt16(k % 2 ? 0xFFFF : 0)};
    std::vector<int> falsch;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        const Rect r = Itemrechteck(d, 3);
        GrafPtr alt = nullptr;
        GetPort(&alt);
        SetPortDialogPort(d);
        for (int k = 0; k < 16; ++k) {
            RGBColor c{};
            GetCPixel(SInt16(r.left + (k % 4) * 48 + 2), SInt16(r.top + (k / 4) * 48 + 2), &c);
            const RGBColor& e = b->Bildpalette[k];
            if (c.red >> 8 != e.red >> 8 || c.green >> 8 != e.green >> 8 || c.blue >> 8 != e.blue >> 8)
                falsch.push_back(k);
        }
        SetPort(alt);
    });
    pv::ui::driver::AnswerNextModal(2);
    Bildpalettebearbeiten(b);
    pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
    EXPECT_EQ(falsch, std::vector<int>{}) << "cells drawn elsewhere or not filled";
    EXPECT_EQ(pv::effects::Palettenzelleanpunkt(3 * 48 + 2, 3 * 48 + 2, 4), 15);
}

// Placement by the scale modes and the first tile of the tiling.
TEST_F(ImageDialogs, FullScreenPlacement) {
    using pv::effects::Erstekachel;
    using pv::effects::Vollbildziel;
    const Rect schirm{0, 0, 1200, 1920};
    const Rect halb = Vollbildziel(1000, 1000, schirm, kVollbildprozent, 50);
    EXPECT_EQ(halb.left, 710);
    EXPECT_EQ(halb.top, 350);
    EXPECT_EQ(halb.right, 1210);
    EXPECT_EQ(halb.bottom, 850);
    const Rect klein = Vollbildziel(3000, 1500, schirm, kVollbildverkleinern, 0);
    EXPECT_EQ(klein.right - klein.left, 1920);
    EXPECT_EQ(klein.bottom - klein.top, 960);
    const Rect kachel = Erstekachel(Rect{400, 710, 800, 1210}, schirm);
    EXPECT_EQ(kachel.left, -290);
    EXPECT_EQ(kachel.top, 0);
    const Rect fremd = Vollbildziel(10, 10, schirm, 9, 0);
    EXPECT_EQ(fremd.left, 0);
    EXPECT_EQ(fremd.right, 10);
}

// Drawing: centred without tiling, covering the whole rectangle with it; an
// alpha channel blends over white.
TEST_F(ImageDialogs, FullScreenDrawingTilesAndBlends) {
    Bildrec* b = nullptr;
    Initbildptr(b);
    Initfuerneuesbild(b);
    b->Bildbreite = b->Bildhoehe = 10;
    b->Bildtiefe = 32;
    ASSERT_EQ(PrvNewGWorld(&b->Bildgworld, 10, 10, 32, nullptr), 0);
    for (SInt32 y = 0; y < 10; ++y)
        for (SInt32 x = 0; x < 10; ++x) Rohwertsetzen(b->Bildgworld, x, y, 0xFFFF0000u);
    GWorldPtr schirm = nullptr;
    ASSERT_EQ(PrvNewGWorld(&schirm, 60, 40, 32, nullptr), 0);
    CGrafPtr altport = nullptr;
    GDHandle altgeraet = nullptr;
    GetGWorld(&altport, &altgeraet);
    const Rect r{0, 0, 40, 60};
    auto zeichnen = [&](bool kacheln) {
        PrvEraseWhiteGWorld(schirm);
        SetGWorld(schirm, nullptr);
        Dovollbildausgeben(b, r, kacheln, kVollbildprozent, 100);
        SetGWorld(altport, altgeraet);
    };
    zeichnen(false);
    EXPECT_EQ(Rohwert(schirm, 30, 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Rohwert(schirm, 25, 15) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Rohwert(schirm, 24, 15) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Rohwert(schirm, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    zeichnen(true);
    for (SInt32 y = 0; y < 40; ++y)
        for (SInt32 x = 0; x < 60; ++x) ASSERT_EQ(Rohwert(schirm, x, y) & 0xFFFFFF, 0xFF0000u) << x << "," << y;
    ASSERT_TRUE(Alphagworld32biterzeugen(b->Alphagworld, b->Alphafarbtabelle, b->Alphapalette, 10, 10));
    PrvEraseWhiteGWorld(b->Alphagworld);  // fully transparent
    zeichnen(false);
    EXPECT_EQ(Rohwert(schirm, 30, 20) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Rohwert(b->Bildgworld, 3, 3) & 0xFFFFFF, 0xFF0000u) << "the image itself is untouched";
    PrvDisposeGWorld(&schirm);
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeGWorld(&b->Alphagworld);
    PrvDisposeCTab(&b->Alphafarbtabelle);
    Disposebildptr(b);
}

}  // namespace
