// The new-image command: its dialog stores the defaults (units, clamps, the
// depth and palette popups that depend on each other), and the image made
// from them is white at every depth, saved and reopened identical, and what
// ImageMagick reads equals its own "xc:white" canvas of that size.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "../fileio/save_test_support.h"
#include "../processing/raw_pixels.h"
#include "effects/NewImageCommand.h"
#include "foundation/DialogItems.h"
#include "foundation/DialogPopups.h"
#include "fileio/FileIO.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HeadlessDriver.h"
#include "platform/ui/Menus.h"
#include "records/LoadOptions.h"
#include "support/open_documents.h"
#include "support/settings_state.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::Rohwert;

class NewImageCommand : public pvtest::SaveFixture {
    pvtest::KeptSettings keptSettings_;  // every settings record comes back after each test
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        Parameterrec& p = *G_origingParameterPtr;
        pvtest::Schlichtoeffnen(p);
        p.Defaultwidth = 13;
        p.Defaultheight = 7;
        p.Defaultresolution = 72;
        p.Defaultcolortable = 1;
        p.Edittransparentbackground = 0;
        p.Editdefaultunit1 = p.Editdefaultunit2 = 1;
    }
    void TearDown() override {
        pv::ui::driver::SetHeadlessAnswerObserver(nullptr);
        pvtest::Bilderschliessen();
        SaveFixture::TearDown();
    }
    static Bildrec* Letztes() {
        Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr;
        while (b && b->Naechstes) b = b->Naechstes;
        return b;
    }
    static Bildrec* Neu(SInt32 tiefe, SInt32 palette, const char* name = nullptr) {
        Parameterrec& p = *G_origingParameterPtr;
        p.Defaultbitsperpixel = tiefe;
        p.Defaultcolortable = palette;
        OSType typ = name ? FourCC("PNGf") : FourCC("    ");
        FSSpec datei;
        if (name) datei.name = Str63(name);
        WindowRef w = DoNeuesBildErzeugen(datei, typ);
        EXPECT_NE(w, nullptr);
        for (Bildrec* b = G_anfbildptr ? G_anfbildptr->Naechstes : nullptr; b; b = b->Naechstes)
            if (b->Bildfenster == w) return b;
        return nullptr;
    }
};

// Every depth: white pixels, the palette of the chosen kind, the resolution;
// saved as PNG and read back with the same pixel values and colours, and
// the file is ImageMagick's white canvas of the size.
TEST_F(NewImageCommand, EveryDepthIsWhiteAndSurvivesSaveAndReopen) {
    struct Fall {
        SInt32 tiefe, palette;
    };
    for (const Fall f : {Fall{1, 1}, Fall{2, 2}, Fall{4, 1}, Fall{8, 1}, Fall{8, 2}, Fall{8, 3}, Fall{32, 1}}) {
        SCOPED_TRACE(testing::Message() << f.tiefe << " bits, palette " << f.palette);
        Bildrec* b = Neu(f.tiefe, f.palette);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->Bildbreite, 13);
        EXPECT_EQ(b->Bildhoehe, 7);
        EXPECT_EQ(b->Bildtiefe, f.tiefe);
        EXPECT_DOUBLE_EQ(b->Aufloesungx, 72);
        EXPECT_FALSE(b->Bildveraendert);
        EXPECT_EQ(b->Undoanzahl, 0);
        EXPECT_EQ(b->Alphagworld, nullptr);
        b->Formatcode = FourCC("PNGf");
        const std::string name = "new" + std::to_string(f.tiefe) + "-" + std::to_string(f.palette) + ".png";
        ASSERT_TRUE(Speichern(b, name));

        pvtest::Rgbbild im, weiss;
        ASSERT_TRUE(pvtest::Lesen(Pfad(name), im));
        std::string erwartet;
        ASSERT_TRUE(pvtest::Programm({pvtest::kConvert, "-size", "13x7", "xc:white", "-depth", "8", "rgb:-"}, erwartet));
        EXPECT_EQ(im.breite, 13);
        EXPECT_EQ(im.hoehe, 7);
        EXPECT_EQ(im.rgb, erwartet);

        Bildrec* zurueck = nullptr;
        ASSERT_TRUE(Bildladen(1, zurueck, true, Spec(name), false, kOeffnenmodusbatch, false, false, 0, 0, false,
                              nullptr, nullptr));
        ASSERT_NE(zurueck, nullptr);
        ASSERT_EQ(zurueck->Bildbreite, 13);
        ASSERT_EQ(zurueck->Bildhoehe, 7);
        for (SInt32 y = 0; y < 7; ++y)
            for (SInt32 x = 0; x < 13; ++x) {
                auto farbe = [](Bildrec* r, SInt32 x, SInt32 y) {
                    const UInt32 v = Rohwert(r->Bildgworld, x, y);
                    if (r->Bildtiefe == 32) return v & 0xFFFFFF;
                    const RGBColor& c = r->Bildpalette[v];
                    return UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8);
                };
                ASSERT_EQ(farbe(zurueck, x, y), farbe(b, x, y)) << x << "," << y;
            }
        Fensterinhaltloeschen(zurueck);
    }
}

// The palette kinds: web-safe at 8 bits (216 colours, the rest black), the
// system's grey ramp, the standard colours.
TEST_F(NewImageCommand, PaletteKinds) {
    Bildrec* web = Neu(8, 3);
    ASSERT_NE(web, nullptr);
    int gefunden = 0;
    for (int i = 0; i < 216; ++i) {
        const RGBColor& c = web->Bildpalette[i];
        for (unsigned short k : {c.red, c.green, c.blue}) EXPECT_EQ(k % 0x3333, 0) << i;
        gefunden += 1;
    }
    EXPECT_EQ(gefunden, 216);
    for (int i = 216; i < 256; ++i) {
        EXPECT_EQ(web->Bildpalette[i].red | web->Bildpalette[i].green | web->Bildpalette[i].blue, 0) << i;
    }
    // All 216 distinct.
    std::set<UInt32> verschieden;
    for (int i = 0; i < 216; ++i)
        verschieden.insert(UInt32(web->Bildpalette[i].red >> 8) << 16 | UInt32(web->Bildpalette[i].green >> 8) << 8 |
                           (web->Bildpalette[i].blue >> 8));
    EXPECT_EQ(verschieden.size(), 216u);

    Bildrec* grau = Neu(4, 2);
    ASSERT_NE(grau, nullptr);
    for (int i = 0; i < 16; ++i) {
        const RGBColor& c = grau->Bildpalette[i];
        EXPECT_TRUE(c.red == c.green && c.green == c.blue) << i;
    }
    // The Windows palette's file is not at hand here: the system colours
    // stand in, so the new image is still white.
    Bildrec* ohnedatei = Neu(8, 4);
    ASSERT_NE(ohnedatei, nullptr);
    const UInt32 index = Rohwert(ohnedatei->Bildgworld, 0, 0);
    EXPECT_EQ(ohnedatei->Bildpalette[index].red & ohnedatei->Bildpalette[index].green &
                  ohnedatei->Bildpalette[index].blue,
              0xFFFF);
    Bildrec* bw = Neu(1, 1);
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->Bildpalette[0].red, 0xFFFF);
    EXPECT_EQ(bw->Bildpalette[1].red, 0);
}

// A transparent background only at 32 bits (the channel all 255, fully
// transparent); the file identity's extension sets the format code.
TEST_F(NewImageCommand, TransparentBackgroundAndFileIdentity) {
    G_origingParameterPtr->Edittransparentbackground = 1;
    Bildrec* b = Neu(32, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->Alphagworld, nullptr);
    for (SInt32 y = 0; y < 7; ++y)
        for (SInt32 x = 0; x < 13; ++x) ASSERT_EQ(Rohwert(b->Alphagworld, x, y), 255u);
    Bildrec* hi = Neu(16, 1);
    ASSERT_NE(hi, nullptr);
    // A document keeps 16-bit pixels as 32-bit ones; no channel either way.
    EXPECT_EQ(hi->Alphagworld, nullptr);
    EXPECT_EQ(Rohwert(hi->Bildgworld, 3, 3) & (hi->Bildtiefe == 16 ? 0x7FFFu : 0xFFFFFFu),
              hi->Bildtiefe == 16 ? 0x7FFFu : 0xFFFFFFu);

    G_origingParameterPtr->Edittransparentbackground = 0;
    Bildrec* png = Neu(32, 1, "picture.png");
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->Formatcode, FourCC("PNGf"));
    EXPECT_EQ(png->Oeffnentyp, FourCC("PNGf"));
    EXPECT_EQ(png->Dateispec.name.str(), "picture.png");
    EXPECT_EQ(pv::effects::Neuesbildformatcode(Str255("a.GiF")), FourCC("GIFf"));
    EXPECT_EQ(pv::effects::Neuesbildformatcode(Str255("a.tif")), FourCC("JPEG"));
    EXPECT_EQ(pv::effects::Neuesbildformatcode(Str255("noextension")), FourCC("JPEG"));
}

// The dialog: typed sizes in their units, clamps on OK, a unit change that
// rewrites the text in the new unit, the popups that depend on the depth;
// Cancel stores nothing but a unit already changed.
TEST_F(NewImageCommand, DialogStoresTheDefaults) {
    Parameterrec& p = *G_origingParameterPtr;
    p.Defaultindex = 6;
    p.Defaultbitsperpixel = 32;
    p.Editdefaultunit1 = 3;  // centimetres
    p.Defaultresolution = 300;
    // Width 10 cm, height 100000 pixels, resolution stays 300.
    pv::ui::driver::TypeText("10\t100000\r");
    ASSERT_TRUE(Neuesbilddialog());
    EXPECT_EQ(p.Defaultwidth, 1181);  // 10 x 300 / 2.54 = 1181.1
    EXPECT_EQ(p.Defaultheight, 64000);
    EXPECT_EQ(p.Defaultresolution, 300);
    EXPECT_EQ(p.Defaultindex, 6);
    EXPECT_EQ(p.Defaultbitsperpixel, 32);

    // Resolution 50 becomes 72, a width of 0 becomes 1.
    p.Editdefaultunit1 = 1;
    pv::ui::driver::TypeText("0\t5\t50\r");
    ASSERT_TRUE(Neuesbilddialog());
    EXPECT_EQ(p.Defaultresolution, 72);
    EXPECT_EQ(p.Defaultwidth, 1);
    EXPECT_EQ(p.Defaultheight, 5);

    // The checkbox only at 32 bits; OK stores it.
    p.Edittransparentbackground = 0;
    pv::ui::driver::AnswerNextModal(16);
    pv::ui::driver::AnswerNextModal(1);
    ASSERT_TRUE(Neuesbilddialog());
    EXPECT_EQ(p.Edittransparentbackground, 1);

    // Depth 8 with the Palm palette; the depth popup then set to 4 bits: the
    // palette falls back to 1 and entries 3 to 5 are disabled, the checkbox
    // too. A unit change rewrites the width in millimetres and is kept even
    // after Cancel.
    p.Defaultindex = 4;
    p.Defaultcolortable = 5;
    p.Defaultwidth = 300;
    p.Defaultresolution = 300;
    int schritt = 0;
    bool gesehen = false;
    pv::ui::driver::SetHeadlessAnswerObserver([&](DialogRef d) {
        ++schritt;
        if (schritt == 1) {
            EXPECT_EQ(Popupcontrolwertholen(d, 13), 5);
            EXPECT_TRUE(IsMenuItemEnabled(Popupmenuhandleholen(d, 13), 5));
            Popcontrolwertsetzen(d, 9, 3);  // 4 bits, answered as a hit of the popup
            Popcontrolwertsetzen(d, 7, 2);  // millimetres, then the unit popup's hit
        } else if (schritt == 3) {
            gesehen = true;
            EXPECT_EQ(Popupcontrolwertholen(d, 13), 1);
            EXPECT_FALSE(IsMenuItemEnabled(Popupmenuhandleholen(d, 13), 3));
            EXPECT_FALSE(IsMenuItemEnabled(Popupmenuhandleholen(d, 13), 5));
            EXPECT_FALSE(IsControlActive(DialogControlHandleHolen(d, 16)));
            Str255 text;
            Itemtextholen(d, 5, text);
            EXPECT_EQ(text.str(), "25.4");  // 300 pixels at 300 dpi
        }
    });
    pv::ui::driver::AnswerNextModal(9);
    pv::ui::driver::AnswerNextModal(7);
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_FALSE(Neuesbilddialog());
    EXPECT_TRUE(gesehen);
    EXPECT_EQ(p.Editdefaultunit1, 2);
    EXPECT_EQ(p.Defaultindex, 4);
    EXPECT_EQ(p.Defaultcolortable, 5);
    EXPECT_EQ(p.Defaultwidth, 300);
}

}  // namespace
