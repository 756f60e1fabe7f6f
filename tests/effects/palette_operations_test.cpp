// Palette operations and the colour census: the census against ImageMagick
// (count and the colours listed in key order), the minimal palette of
// indexed and 32-bit images (with an alpha channel becoming a transparent
// colour), the palette sorted and put in system order with the pixels'
// colours kept, the colour list completed with black and white, the unused
// index, and the 32-bit copy of indexed and 16-bit buffers.
#include "effects/PaletteOperations.h"

#include <gtest/gtest.h>

#include <array>

#include <map>
#include <string>
#include <vector>

#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "foundation/file_sandbox.h"
#include "../processing/imagemagick_colours.h"
#include "../processing/raw_pixels.h"
#include "prefs/Parameterrec.h"
#include "support/image_records.h"
#include "support/temp_dir.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"
#include "windows/SelectionEnd.h"

namespace {

using pvtest::Rgb;
using pvtest::Rgb8;

Rgb Acht(const RGBColor& c) { return Rgb{c.red >> 8, c.green >> 8, c.blue >> 8}; }

// The colours of the pixels, top row first.
std::vector<Rgb> Farben(const Bildrec* b) {
    std::vector<Rgb> v;
    pvtest::Bildpunktedurchgehen(b, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) { v.push_back({p.rot, p.gruen, p.blau}); });
    return v;
}

class PaletteOperations : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = *G_origingParameterPtr;
        G_origingParameterPtr->Undomode = 0;
        pv::undo::SetFreeSpaceCheckForTesting([](SInt16) { return true; });
    }
    void TearDown() override {
        for (Bildrec*& b : bilder_) Fensterinhaltloeschen(b);
        pv::undo::SetFreeSpaceCheckForTesting(nullptr);
        *G_origingParameterPtr = saved_;
    }
    template <typename Wert>
    Bildrec* Bild(SInt32 w, SInt32 h, SInt16 tiefe, Wert wert, bool alpha = false) {
        Bildrec* b = pvtest::Testbild(w, h, tiefe, wert, false, alpha);
        if (tiefe <= 8) {
            EXPECT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, tiefe), 0);
        }
        b->Filmtyp = FourCC("    ");
        bilder_.push_back(b);
        return b;
    }
    std::vector<Rgb> Zensus(const Bildrec* b, SInt32& anzahl) {
        RGBColor liste[256]{};
        EXPECT_EQ(MyGetPixMapInfo(b, b->Bildgworld, liste, anzahl, false, false, 0), noErr);
        std::vector<Rgb> v;
        for (SInt32 i = 0; i < std::min<SInt32>(anzahl, 256); ++i) v.push_back(Acht(liste[i]));
        return v;
    }
    Parameterrec saved_{};
    std::vector<Bildrec*> bilder_;
};

TEST_F(PaletteOperations, CensusOfSmallCases) {
    SInt32 n = 0;
    // White, black and red: listed by key.
    const UInt32 drei[] = {0xFFFFFFFF, 0x00000000, 0x00FF0000, 0x00FF0000};
    EXPECT_EQ(Zensus(Bild(4, 1, 32, [&](SInt32 x, SInt32) { return drei[x]; }), n),
              (std::vector<Rgb>{{0, 0, 0}, {255, 0, 0}, {255, 255, 255}}));
    EXPECT_EQ(n, 3);
    // 300 colours: all counted, the 256 smallest listed.
    const std::vector<Rgb> liste = Zensus(Bild(300, 1, 32, [](SInt32 x, SInt32) { return UInt32(299 - x) * 41; }), n);
    EXPECT_EQ(n, 300);
    ASSERT_EQ(liste.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const UInt32 k = UInt32(i) * 41;
        EXPECT_EQ(liste[std::size_t(i)], (Rgb{int(k >> 16), int((k >> 8) & 255), int(k & 255)})) << i;
    }
    // 5-5-5 values widen their channels.
    EXPECT_EQ(Zensus(Bild(2, 1, 16, [](SInt32 x, SInt32) { return x ? 0x7FFFu : 0x4210u; }), n),
              (std::vector<Rgb>{{132, 132, 132}, {255, 255, 255}}));
    // Accumulating appends the colours of a second call.
    Bildrec* a = Bild(1, 1, 32, [](SInt32, SInt32) { return 0x00102030u; });
    RGBColor l[256]{};
    SInt32 m = 0;
    ASSERT_EQ(MyGetPixMapInfo(a, a->Bildgworld, l, m, false, false, 0), noErr);
    ASSERT_EQ(MyGetPixMapInfo(a, a->Bildgworld, l, m, false, true, 0), noErr);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(Acht(l[1]), (Rgb{0x10, 0x20, 0x30}));
}

// Random pictures at 32 and 8 bits: the count is ImageMagick's %k, the list
// its colours in key order.
TEST_F(PaletteOperations, CensusEqualsImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::TempDir ordner;
    pvtest::Zufall zufall(5);
    std::vector<UInt32> werte32, werte8;
    for (int i = 0; i < 37 * 19; ++i) {
        werte32.push_back(UInt32(zufall(256)) << 24 | UInt32(zufall(256)) << 16 | UInt32(zufall(3) * 100) << 8 | UInt32(zufall(256)));
        werte8.push_back(UInt32(zufall(90) + 20));
    }
    for (const auto& fall : {std::pair{SInt16(32), &werte32}, std::pair{SInt16(8), &werte8}}) {
        const SInt16 tiefe = fall.first;
        const std::vector<UInt32>* werte = fall.second;
        SCOPED_TRACE(tiefe);
        Bildrec* b = Bild(37, 19, tiefe, [&](SInt32 x, SInt32 y) { return (*werte)[std::size_t(y * 37 + x)]; });
        const auto datei = ordner / ("bild" + std::to_string(tiefe) + ".ppm");
        pvtest::PpmSchreiben(datei, 37, 19, Farben(b));
        SInt32 n = 0;
        const std::vector<Rgb> liste = Zensus(b, n);
        EXPECT_EQ(n, pvtest::ImageMagickFarbanzahl(datei));
        std::vector<Rgb> erwartet;
        for (const auto& [farbe, anzahl] : pvtest::ImageMagickHistogramm(datei))
            if (erwartet.size() < 256) erwartet.push_back(farbe);
        EXPECT_EQ(liste, erwartet);
    }
}

TEST_F(PaletteOperations, MinimalPaletteOfAnIndexedImage) {
    // Ten colours with white, without black: 4 bits; white first, the other
    // nine in the order of their indexes, black from entry 10 on.
    Bildrec* b = Bild(10, 3, 8, [](SInt32 x, SInt32) { return UInt32(x) * 20; });
    b->Bildpalette[0] = Rgb8(255, 255, 255);
    for (int i = 1; i < 10; ++i) b->Bildpalette[i * 20] = Rgb8(200 - i * 10, i * 3, 7);
    const std::vector<Rgb> vorher = Farben(b);
    ASSERT_EQ(Dominimalepalette(b, true), noErr);
    EXPECT_EQ(b->Bildtiefe, 4);
    EXPECT_EQ(PrvGetPixelDepth(b->Bildgworld), 4);
    EXPECT_EQ(Acht(b->Bildpalette[0]), (Rgb{255, 255, 255}));
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(Acht(b->Bildpalette[i]), (Rgb{200 - i * 10, i * 3, 7})) << i;
    for (int i = 10; i < 16; ++i) EXPECT_EQ(Acht(b->Bildpalette[i]), (Rgb{0, 0, 0})) << i;
    EXPECT_EQ(Farben(b), vorher);

    // Three colours in a 2-bit image already fit.
    Bildrec* zwei = Bild(3, 1, 2, [](SInt32 x, SInt32) { return UInt32(x); });
    ASSERT_EQ(Dominimalepalette(zwei, true), noErr);
    EXPECT_EQ(zwei->Bildtiefe, 2);
    // Black and white only: one bit, white at 0.
    Bildrec* sw = Bild(2, 2, 8, [](SInt32 x, SInt32 y) { return UInt32((x + y) & 1); });
    sw->Bildpalette[0] = Rgb8(0, 0, 0);
    sw->Bildpalette[1] = Rgb8(255, 255, 255);
    const std::vector<Rgb> swvorher = Farben(sw);
    ASSERT_EQ(Dominimalepalette(sw, true), noErr);
    EXPECT_EQ(sw->Bildtiefe, 1);
    EXPECT_EQ(Acht(sw->Bildpalette[0]), (Rgb{255, 255, 255}));
    EXPECT_EQ(Farben(sw), swvorher);
}

TEST_F(PaletteOperations, MinimalPaletteMakesTheAlphaChannelATransparentColour) {
    pvtest::FileSandbox box;
    G_origingParameterPtr->Undomode = 1;
    // Ten colours with white, without black (needed 11).
    const UInt32 farben[10] = {0x00FFFFFF, 0x00202020, 0x00FF0000, 0x0000FF00, 0x000000FF,
                               0x00808080, 0x00102030, 0x00400000, 0x00004000, 0x00000040};
    Bildrec* b = Bild(10, 2, 32, [&](SInt32 x, SInt32) { return farben[x]; }, true);
    // Row 1 transparent from column 5 on (255 - opacity: 128 and more).
    for (SInt32 x = 0; x < 10; ++x) pvtest::Rohwertsetzen(b->Alphagworld, x, 1, x >= 5 ? 128 + x : 127);
    ASSERT_EQ(Dominimalepalette(b, false), noErr);
    EXPECT_EQ(b->Undoanzahl, 1) << "one undo level";
    EXPECT_EQ(b->Bildtiefe, 4);
    EXPECT_EQ(b->Alphagworld, nullptr);
    EXPECT_TRUE(b->Transparenzaktiv);
    EXPECT_EQ(b->Transparenzindex, 11);
    const Rgb transparent = Acht(b->Bildpalette[11]);
    for (int i = 0; i < 11; ++i) EXPECT_NE(Acht(b->Bildpalette[i]), transparent) << i;
    const auto [r, g, bl] = transparent;
    for (int c : {r, g, bl}) {
        EXPECT_GE(c, 1);
        EXPECT_LE(c, 254);
    }
    EXPECT_EQ(Acht(b->Bildpalette[10]), (Rgb{0, 0, 0}));
    for (SInt32 x = 0; x < 10; ++x) {
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, x, 1) == 11u, x >= 5) << x;
        EXPECT_EQ(Acht(b->Bildpalette[pvtest::Rohwert(b->Bildgworld, x, 0)]),
                  (Rgb{int(farben[x] >> 16), int((farben[x] >> 8) & 255), int(farben[x] & 255)}));
    }
}

TEST_F(PaletteOperations, SortAndSystemOrderKeepThePixelsColours) {
    pvtest::FileSandbox box;
    G_origingParameterPtr->Undomode = 1;
    Bildrec* b = Bild(16, 16, 8, [](SInt32 x, SInt32 y) { return UInt32(y * 16 + x); });
    const std::vector<Rgb> vorher = Farben(b);
    Bildretten(b, 14, 2, true);
    ASSERT_EQ(b->Undoanzahl, 1);
    ASSERT_EQ(Palettesortieren(b, true, false), noErr);
    EXPECT_EQ(b->Undoanzahl, 0) << "the sort cannot be undone";
    EXPECT_EQ(Farben(b), vorher);
    // Descending: the highest key first (red is the key's high byte).
    EXPECT_EQ(Acht(b->Bildpalette[0]), (Rgb{255, (255 * 37) & 255, 0}));
    for (int i = 1; i < 256; ++i) EXPECT_GT(b->Bildpalette[i - 1].red, b->Bildpalette[i].red) << i;
    ASSERT_EQ(Palettesortieren(b, false, false), noErr);
    EXPECT_EQ(Acht(b->Bildpalette[0]), (Rgb{0, 0, 255}));
    EXPECT_EQ(Farben(b), vorher);

    // A colour twice in the palette collapses; the pixels keep their colours.
    Bildrec* doppelt = Bild(4, 1, 2, [](SInt32 x, SInt32) { return UInt32(x); });
    doppelt->Bildpalette[0] = Rgb8(9, 9, 9);
    doppelt->Bildpalette[1] = Rgb8(200, 0, 0);
    doppelt->Bildpalette[2] = Rgb8(9, 9, 9);
    doppelt->Bildpalette[3] = Rgb8(50, 0, 0);
    const std::vector<Rgb> dvorher = Farben(doppelt);
    ASSERT_EQ(Palettesortieren(doppelt, false, true), noErr);
    EXPECT_EQ(Acht(doppelt->Bildpalette[0]), (Rgb{9, 9, 9}));
    EXPECT_EQ(Acht(doppelt->Bildpalette[1]), (Rgb{50, 0, 0}));
    EXPECT_EQ(Acht(doppelt->Bildpalette[3]), (Rgb{200, 0, 0})) << "the last entry stays";
    EXPECT_EQ(Farben(doppelt), dvorher);

    // System order: exact white to 0, exact black to the end.
    Bildrec* s = Bild(4, 1, 2, [](SInt32 x, SInt32) { return UInt32(x); });
    s->Bildpalette[0] = RGBColor{0, 0, 0};
    s->Bildpalette[1] = Rgb8(10, 20, 30);
    s->Bildpalette[2] = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    s->Bildpalette[3] = Rgb8(40, 50, 60);
    const std::vector<Rgb> svorher = Farben(s);
    Palettesystemkonform(s, 1, 1);
    EXPECT_EQ(Acht(s->Bildpalette[0]), (Rgb{255, 255, 255}));
    EXPECT_EQ(Acht(s->Bildpalette[1]), (Rgb{10, 20, 30}));
    EXPECT_EQ(Acht(s->Bildpalette[2]), (Rgb{40, 50, 60}));
    EXPECT_EQ(Acht(s->Bildpalette[3]), (Rgb{0, 0, 0}));
    EXPECT_EQ(Farben(s), svorher);
    // White in 8 bits but not in 16: nothing happens.
    s->Bildpalette[0] = RGBColor{0xFF00, 0xFF00, 0xFF00};
    s->Bildpalette[3] = Rgb8(1, 2, 3);
    const RGBColor eins = s->Bildpalette[1];
    Palettesystemkonform(s, 1, 1);
    EXPECT_EQ(s->Bildpalette[0].red, 0xFF00);
    EXPECT_EQ(s->Bildpalette[1].red, eins.red);
}

// A palette applied to an indexed image: each old colour goes to its own
// entry in the new palette, else to the nearest one (sum of squared 8-bit
// differences), worked out by hand for the four colours here.
TEST_F(PaletteOperations, AppliedPaletteTakesTheSameOrTheNearestEntry) {
    Bildrec* b = Bild(4, 1, 2, [](SInt32 x, SInt32) { return UInt32(x); });
    b->Bildpalette[0] = Rgb8(0, 0, 0);
    b->Bildpalette[1] = Rgb8(100, 0, 0);
    b->Bildpalette[2] = Rgb8(0, 200, 0);
    b->Bildpalette[3] = Rgb8(255, 255, 255);
    RGBColor neu[256]{};
    neu[0] = Rgb8(0, 0, 0);
    neu[1] = Rgb8(90, 0, 0);
    neu[2] = Rgb8(0, 0, 255);   // white: 2 x 255^2 away, the nearest
    neu[3] = Rgb8(0, 210, 0);   // white: 2 x 255^2 + 45^2 away
    ASSERT_EQ(Paletteanwenden(b, neu, 0), noErr);
    EXPECT_EQ(Farben(b), (std::vector<Rgb>{{0, 0, 0}, {90, 0, 0}, {0, 210, 0}, {0, 0, 255}}));
    for (SInt32 x = 0; x < 4; ++x)
        EXPECT_EQ(pvtest::Rohwert(b->Bildgworld, x, 0), (std::array<UInt32, 4>{0, 1, 3, 2}[std::size_t(x)])) << x;
}

TEST_F(PaletteOperations, ListCompletionUnusedIndexAndThirtyTwoBitCopies) {
    RGBColor liste[256]{};
    liste[0] = Rgb8(255, 0, 0);
    SInt32 n = 1;
    Ggfschwarzweissergaenzen(liste, n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Acht(liste[0]), (Rgb{255, 255, 255}));
    EXPECT_EQ(Acht(liste[1]), (Rgb{255, 0, 0}));
    EXPECT_EQ(Acht(liste[2]), (Rgb{0, 0, 0}));
    for (int i = 0; i < 256; ++i) liste[i] = Rgb8(i, 1, 1);
    n = 256;
    Ggfschwarzweissergaenzen(liste, n);
    EXPECT_EQ(n, 256) << "a full list takes nothing";
    EXPECT_EQ(Acht(liste[0]), (Rgb{0, 1, 1}));

    Bildrec* beide = Bild(2, 1, 1, [](SInt32 x, SInt32) { return UInt32(x); });
    EXPECT_EQ(Getunusedcolorindex(beide), -1);
    Bildrec* null = Bild(2, 1, 1, [](SInt32, SInt32) { return 0u; });
    EXPECT_EQ(Getunusedcolorindex(null), 1);
    Bildrec* acht = Bild(2, 1, 8, [](SInt32 x, SInt32) { return UInt32(x * 255); });
    EXPECT_EQ(Getunusedcolorindex(acht), 254) << "the highest free index";

    // Indexed and 5-5-5 buffers through the palette into 32 bits.
    Bildrec* vier = Bild(5, 2, 4, [](SInt32 x, SInt32 y) { return UInt32(x + y * 5); });
    const std::vector<Rgb> farben = Farben(vier);
    Convertgworldto32bit(vier->Bildgworld, vier->Bildpalette);
    ASSERT_EQ(PrvGetPixelDepth(vier->Bildgworld), 32);
    vier->Bildtiefe = 32;
    EXPECT_EQ(Farben(vier), farben);
    Bildrec* hi = Bild(2, 1, 16, [](SInt32 x, SInt32) { return x ? 0x4210u : 0x7C1Fu; });
    Convertgworldto32bit(hi->Bildgworld, nullptr);
    hi->Bildtiefe = 32;
    EXPECT_EQ(Farben(hi), (std::vector<Rgb>{{255, 0, 255}, {132, 132, 132}}));
}

}  // namespace
