// The fringe effect: the rings of the fade in the alpha channel, rounded
// corners, a selected region as the area, the blend into the background
// colour, the width's range and the dialog.
#include "effects/Fringe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "foundation/dialog_test_support.h"
#include "platform/quickdraw/QDOffscreen.h"
#include "../processing/raw_pixels.h"
#include "prefs/Parameterrec.h"
#include "support/image_records.h"
#include "records/Bildrec.h"

namespace {

Bildrec* Bild(SInt32 w, SInt32 h, SInt16 tiefe = 32) {
    Bildrec* b = pvtest::Testbild(w, h, tiefe, [&](SInt32 x, SInt32 y) {
        return tiefe == 32 ? 0xFF000000u | UInt32((x * 7) & 255) << 16 | UInt32((y * 11) & 255) << 8 | 0x40u
                           : UInt32((x + y) & 255);
    });
    b->Filmtyp = FourCC("    ");
    return b;
}

void Weg(Bildrec*& b) {
    PrvDisposeGWorld(&b->Bildgworld);
    PrvDisposeGWorld(&b->Alphagworld);
    PrvDisposeCTab(&b->Alphafarbtabelle);
    PrvDisposeCTab(&b->Bildfarbtabelle);
    if (b->Markierungsregion) DisposeRgn(b->Markierungsregion);
    Disposebildptr(b);
}

// Byte 0 (the opacity) of a 32-bit pixel.
int Deckung(const Bildrec* b, SInt32 x, SInt32 y) { return int(pvtest::Rohwert(b->Bildgworld, x, y) >> 24); }

class Fringe : public pvtest::DialogEngineTest {
protected:
    void SetUp() override {
        DialogEngineTest::SetUp();
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 0;
    }
    void TearDown() override {
        *G_origingParameterPtr = saved_;
        DialogEngineTest::TearDown();
    }
    Parameterrec saved_{};
};

// Width 5: the outermost ring fully transparent, opacity growing by a fifth
// per ring, full from 5 pixels in; the corners rounder than the sides.
TEST_F(Fringe, RingsFadeTheBorderIntoTheChannel) {
    Bildrec* b = Bild(40, 30);
    const RGBColor blau{0, 0, 0xFFFF};
    CGrafPtr portvorher = nullptr;
    GDHandle geraetvorher = nullptr;
    GetGWorld(&portvorher, &geraetvorher);
    ASSERT_EQ(Ausfransenfilter(b, true, 0, 5, blau), noErr);
    ASSERT_NE(b->Alphagworld, nullptr);
    // Drawing afterwards goes where it went before, not into the channel.
    CGrafPtr port = nullptr;
    GDHandle geraet = nullptr;
    GetGWorld(&port, &geraet);
    EXPECT_EQ(port, portvorher);
    EXPECT_EQ(geraet, geraetvorher);
    EXPECT_EQ(G_origingParameterPtr->Editausfransenpixel, 5);
    EXPECT_EQ(G_origingParameterPtr->Editausfransenkind, 0);
    EXPECT_EQ(b->Hintergrundfarbe.blue, 0xFFFF);
    const int erwartet[6] = {0, 51, 102, 153, 204, 255};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Deckung(b, i, 15), erwartet[i]);
        EXPECT_EQ(Deckung(b, 39 - i, 15), erwartet[i]);
        EXPECT_EQ(Deckung(b, 20, i), erwartet[i]);
        EXPECT_EQ(Deckung(b, 20, 29 - i), erwartet[i]);
        EXPECT_LE(Deckung(b, i, i), erwartet[i]) << "rounded corner";
        // The channel buffer holds the transparency itself.
        EXPECT_EQ(int(pvtest::Rohwert(b->Alphagworld, i, 15)), 255 - erwartet[i]);
    }
    EXPECT_LT(Deckung(b, 1, 1), 51);
    for (SInt32 y = 5; y < 25; ++y)
        for (SInt32 x = 5; x < 35; ++x) ASSERT_EQ(Deckung(b, x, y), 255);
    // The colours are untouched with kind 0.
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 15) & 0xFFFFFF, 0x0000A540u);
    Weg(b);
}

TEST_F(Fringe, KindOneBlendsIntoTheBackgroundAndDropsTheChannel) {
    Bildrec* b = Bild(40, 30);
    Bildrec* o = Bild(40, 30);
    const RGBColor farbe{0x1010, 0x8080, 0xF0F0};
    ASSERT_EQ(Ausfransenfilter(b, true, 1, 5, farbe), noErr);
    EXPECT_EQ(b->Alphagworld, nullptr);
    const int deckung[6] = {0, 51, 102, 153, 204, 255};
    for (int i = 0; i < 6; ++i) {
        const UInt32 v = pvtest::Rohwert(o->Bildgworld, i, 15), n = pvtest::Rohwert(b->Bildgworld, i, 15);
        const int a = deckung[i];
        const int bg[3] = {0x10, 0x80, 0xF0};
        for (int c = 0; c < 3; ++c) {
            const int k = int((v >> (16 - 8 * c)) & 255);
            EXPECT_EQ(int((n >> (16 - 8 * c)) & 255), a == 255 ? k : ((255 - a) * bg[c] + k * a) / 255) << i << " " << c;
        }
    }
    Weg(b);
    Weg(o);
}

// The width is kept within 5..300; an indexed image becomes 32 bits with a
// channel; a single pixel is all border.
TEST_F(Fringe, WidthRangeDepthsAndTinyImages) {
    Bildrec* b = Bild(20, 20);
    EXPECT_EQ(Ausfransenfilter(b, true, 0, 2, RGBColor{}), noErr);
    EXPECT_EQ(G_origingParameterPtr->Editausfransenpixel, 5);
    EXPECT_EQ(Ausfransenfilter(b, true, 0, 1000, RGBColor{}), noErr);
    EXPECT_EQ(G_origingParameterPtr->Editausfransenpixel, 300);
    EXPECT_LT(Deckung(b, 10, 10), 20) << "a band wider than the image leaves no opaque pixel";
    Weg(b);

    Bildrec* acht = Bild(16, 12, 8);
    EXPECT_EQ(Ausfransenfilter(acht, true, 0, 5, RGBColor{}), noErr);
    EXPECT_EQ(acht->Bildtiefe, 32);
    ASSERT_NE(acht->Alphagworld, nullptr);
    EXPECT_EQ(Deckung(acht, 8, 6), 255);
    EXPECT_EQ(Deckung(acht, 0, 6), 0);
    Weg(acht);

    Bildrec* eins = Bild(1, 1);
    EXPECT_EQ(Ausfransenfilter(eins, true, 1, 5, RGBColor{0xFFFF, 0xFFFF, 0xFFFF}), noErr);
    EXPECT_EQ(pvtest::Rohwert(eins->Bildgworld, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    Weg(eins);
}

// A selected region is the area: it keeps its shape, the rest of a new
// channel is transparent.
TEST_F(Fringe, SelectedRegionIsTheArea) {
    Bildrec* b = Bild(40, 30);
    b->Markierungsregion = NewRgn();
    const Rect r{0, 0, 16, 20};
    RectRgn(b->Markierungsregion, &r);
    b->Markierungsrect.left = 10;
    b->Markierungsrect.top = 5;
    b->Markierungsrect.right = 30;
    b->Markierungsrect.bottom = 21;
    ASSERT_EQ(Ausfransenfilter(b, true, 0, 5, RGBColor{}), noErr);
    EXPECT_EQ(Deckung(b, 2, 15), 0) << "outside the area";
    EXPECT_EQ(Deckung(b, 10, 13), 0) << "the area's edge";
    EXPECT_EQ(Deckung(b, 12, 13), 102);
    EXPECT_EQ(Deckung(b, 20, 13), 255);
    EXPECT_EQ(Deckung(b, 20, 5), 0);
    EXPECT_EQ(Deckung(b, 20, 9), 204);
    Weg(b);
}

TEST_F(Fringe, DialogStoresOnOkAndCancelChangesNothing) {
    G_origingParameterPtr->Editausfransenpixel = 20;
    G_origingParameterPtr->Editausfransenkind = 0;
    Bildrec* b = Bild(30, 30);
    const UInt32 vorher = pvtest::Rohwert(b->Bildgworld, 0, 0);
    pv::ui::driver::TypeText("8");
    pv::ui::driver::AnswerNextModal(2);
    EXPECT_EQ(Ausfransenfilter(b, false, 1, 99, RGBColor{}), noErr);
    EXPECT_EQ(b->Alphagworld, nullptr);
    EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, 0, 0), vorher);
    EXPECT_EQ(G_origingParameterPtr->Editausfransenpixel, 20);

    pv::ui::driver::TypeText("8");
    EXPECT_EQ(Ausfransenfilter(b, false, 1, 99, RGBColor{}), noErr);
    EXPECT_EQ(G_origingParameterPtr->Editausfransenpixel, 8);
    EXPECT_EQ(G_origingParameterPtr->Editausfransenkind, 0) << "the arguments count only in batch mode";
    ASSERT_NE(b->Alphagworld, nullptr);
    EXPECT_EQ(Deckung(b, 0, 15), 0);
    EXPECT_EQ(Deckung(b, 8, 15), 255);
    Weg(b);
}

}  // namespace
