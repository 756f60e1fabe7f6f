// Counting, replacing and swapping colours: the count of every colour of real
// pictures against ImageMagick's histogram (and the number of colours found
// against its %k), the tolerances at 32, 16 and 8 bits, the one-pass swap,
// the index replacement of animation frames, and the two dialogs, which
// change the image, save an undo level and mark it changed.
#include "effects/ColourReplace.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../processing/imagemagick_colours.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "support/dialog_environment.h"
#include "prefs/Parameterrec.h"
#include "records/Bildrec.h"
#include "support/image_records.h"
#include "support/open_file.h"
#include "support/rgb8.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "windows/CloseImage.h"

namespace {

using pvtest::Rgb8;

UInt32 Roh(const Bildrec* b, SInt32 x, SInt32 y) { return pvtest::Rohwert(b->Bildgworld, x, y); }

class ColourReplace : public pvtest::DialogEnvironmentTest {
protected:
    void TearDown() override {
        for (Bildrec*& b : bilder_) {
            Undofreecomplete(b);
            Fensterinhaltloeschen(b);
        }
        DialogEnvironmentTest::TearDown();
    }
    template <typename Wert>
    Bildrec* Bild(SInt32 w, SInt32 h, SInt16 tiefe, Wert wert) {
        Bildrec* b = pvtest::Testbild(w, h, tiefe, wert);
        if (tiefe <= 8) EXPECT_EQ(PrvNewCTab(b->Bildpalette, &b->Bildfarbtabelle, tiefe), 0);
        b->Filmtyp = FourCC("    ");
        bilder_.push_back(b);
        return b;
    }
    std::vector<Bildrec*> bilder_;
};

// Every colour of a true-colour and of an indexed picture: its count is
// ImageMagick's, and the colours counted are as many as ImageMagick's %k.
TEST_F(ColourReplace, CountsEqualImageMagick) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    for (const char* name : {"rgb8.png", "palette.png", "photo.jpg"}) {
        SCOPED_TRACE(name);
        const std::string pfad = std::string(PV_FIXTURES_DIR) + "/images/" + name;
        pvtest::Geoeffnet o = pvtest::Stilloeffnen(pfad);
        ASSERT_TRUE(o.ok && o.bild);
        bilder_.push_back(o.bild);
        // Judged on the pixels as read (a JPEG's decoding is ours).
        pvtest::TempDir ordner;
        std::vector<pvtest::Rgb> pixel;
        pvtest::Bildpunktedurchgehen(o.bild, [&](SInt32, SInt32, const pvtest::Bildpunkt& p) {
            pixel.push_back({p.rot, p.gruen, p.blau});
        });
        const auto ppm = ordner / "bild.ppm";
        pvtest::PpmSchreiben(ppm, o.bild->Bildbreite, o.bild->Bildhoehe, pixel);
        const std::map<pvtest::Rgb, long> histogramm = pvtest::ImageMagickHistogramm(ppm);
        ASSERT_FALSE(histogramm.empty());
        long gefunden = 0;
        for (const auto& [farbe, anzahl] : histogramm) {
            const auto [r, g, b] = farbe;
            const SInt32 n = Docountfarbe(o.bild, Rgb8(r, g, b));
            EXPECT_EQ(n, anzahl) << r << "," << g << "," << b;
            gefunden += n > 0;
        }
        EXPECT_EQ(gefunden, pvtest::ImageMagickFarbanzahl(ppm));
        // Counting leaves the image as it was.
        EXPECT_FALSE(o.bild->Bildveraendert);
    }
}

// Tolerances: 3t on bytes at 32 bits, 3t/8 on 5-bit channels at 16 bits,
// the palette entries below 3t at 8 bits (t = 0: the index only).
TEST_F(ColourReplace, ToleranceByDepth) {
    const UInt32 farben32[] = {0x00FF0000u, 0x00FA0A05u, 0x00F00A0Au, 0x000000FFu};
    Bildrec* b32 = Bild(4, 1, 32, [&](SInt32 x, SInt32) { return farben32[x]; });
    Dofarbeersetzen(b32, -1, Rgb8(255, 0, 0), -1, Rgb8(0, 255, 0), 10);
    EXPECT_EQ(Roh(b32, 0, 0), 0x0000FF00u);
    EXPECT_EQ(Roh(b32, 1, 0), 0x0000FF00u) << "distance 20 <= 30";
    EXPECT_EQ(Roh(b32, 2, 0), 0x00F00A0Au) << "distance 35 > 30";
    EXPECT_EQ(Roh(b32, 3, 0), 0x000000FFu);
    EXPECT_EQ(b32->Undoanzahl, 1);

    // 16 bits: tolerance 2 allows 6 / 8 = 0, so only the exact 15-bit value.
    const UInt32 farben16[] = {0x7C00u, 0x7C01u, 0x7800u};
    Bildrec* b16 = Bild(3, 1, 16, [&](SInt32 x, SInt32) { return farben16[x]; });
    Dofarbeersetzen(b16, -1, Rgb8(255, 0, 0), -1, Rgb8(0, 0, 255), 2);
    EXPECT_EQ(Roh(b16, 0, 0), 0x001Fu);
    EXPECT_EQ(Roh(b16, 1, 0), 0x7C01u);
    EXPECT_EQ(Roh(b16, 2, 0), 0x7800u);
    // Tolerance 3 allows 9 / 8 = 1 step.
    Dofarbeersetzen(b16, -1, Rgb8(255, 0, 0), -1, Rgb8(0, 0, 255), 3);
    EXPECT_EQ(Roh(b16, 1, 0), 0x001Fu);
    EXPECT_EQ(Roh(b16, 2, 0), 0x001Fu);

    // 8 bits: entries 1 and 2 have the same colour; tolerance 0 takes index 1
    // only, tolerance 10 its neighbour too.
    Bildrec* b8 = Bild(4, 1, 8, [](SInt32 x, SInt32) { return UInt32(x); });
    b8->Bildpalette[1] = b8->Bildpalette[2] = Rgb8(100, 100, 100);
    b8->Bildpalette[3] = Rgb8(105, 100, 100);
    Dofarbeersetzen(b8, 1, Rgb8(100, 100, 100), 0, RGBColor{}, 0);
    EXPECT_EQ(Roh(b8, 1, 0), 0u);
    EXPECT_EQ(Roh(b8, 2, 0), 2u);
    Dofarbeersetzen(b8, 2, Rgb8(100, 100, 100), 0, RGBColor{}, 10);
    EXPECT_EQ(Roh(b8, 2, 0), 0u);
    EXPECT_EQ(Roh(b8, 3, 0), 0u) << "distance 5 < 30";
    // Without a search index an indexed image is left alone.
    Bildrec* b4 = Bild(2, 1, 4, [](SInt32 x, SInt32) { return UInt32(x + 5); });
    Dofarbeersetzen(b4, -1, b4->Bildpalette[5], 1, RGBColor{}, 255);
    EXPECT_EQ(Roh(b4, 0, 0), 5u);
}

// Both colours occur: they trade places pixel by pixel, in one pass.
TEST_F(ColourReplace, SwapInOnePass) {
    const UInt32 farben[] = {0x00112233u, 0x00445566u, 0x00112233u, 0x00778899u};
    Bildrec* b = Bild(4, 1, 32, [&](SInt32 x, SInt32) { return farben[x] | 0x7F000000u; });
    Doswapfarbe(b, -1, Rgb8(0x11, 0x22, 0x33), -1, Rgb8(0x44, 0x55, 0x66));
    EXPECT_EQ(Roh(b, 0, 0), 0x7F445566u) << "the alpha byte is kept";
    EXPECT_EQ(Roh(b, 1, 0), 0x7F112233u);
    EXPECT_EQ(Roh(b, 2, 0), 0x7F445566u);
    EXPECT_EQ(Roh(b, 3, 0), 0x7F778899u);
    Bildrec* b2 = Bild(4, 2, 2, [](SInt32 x, SInt32 y) { return UInt32((x + y) % 4); });
    Doswapfarbe(b2, 1, RGBColor{}, 3, RGBColor{});
    for (SInt32 y = 0; y < 2; ++y)
        for (SInt32 x = 0; x < 4; ++x) {
            const UInt32 vorher = UInt32((x + y) % 4);
            EXPECT_EQ(Roh(b2, x, y), vorher == 1 ? 3u : vorher == 3 ? 1u : vorher);
        }
    Bildrec* b16 = Bild(2, 1, 16, [](SInt32 x, SInt32) { return x ? 0x801Fu : 0x7C00u; });
    Doswapfarbe(b16, -1, Rgb8(255, 0, 0), -1, Rgb8(0, 0, 255));
    EXPECT_EQ(Roh(b16, 0, 0), 0x001Fu);
    EXPECT_EQ(Roh(b16, 1, 0), 0xFC00u) << "bit 15 is the pixel's own";
}

TEST_F(ColourReplace, IndexReplacementOfFrames) {
    for (SInt16 tiefe : {2, 4, 8}) {
        SCOPED_TRACE(tiefe);
        Bildrec* b = Bild(9, 2, tiefe, [&](SInt32 x, SInt32 y) { return UInt32(x + y) % (1u << tiefe); });
        Doersetzenindexed(b->Bildgworld, 1, 2);
        for (SInt32 y = 0; y < 2; ++y)
            for (SInt32 x = 0; x < 9; ++x) {
                const UInt32 v = UInt32(x + y) % (1u << tiefe);
                EXPECT_EQ(Roh(b, x, y), v == 1 ? 2u : v);
            }
        Doersetzenindexed(b->Bildgworld, -1, 0);  // no index: nothing
        EXPECT_EQ(Roh(b, 0, 1), 2u);
    }
    Bildrec* b32 = Bild(2, 1, 32, [](SInt32, SInt32) { return 1u; });
    Doersetzenindexed(b32->Bildgworld, 1, 2);
    EXPECT_EQ(Roh(b32, 0, 0), 1u);
}

// The dialogs answered with OK: the colours remembered by the image are used,
// the image is changed, undoable and marked changed; swapping with the
// palette entries keeps the picture's look and exchanges the entries.
TEST_F(ColourReplace, DialogsChangeAndMarkTheImage) {
    Parameterrec& p = *G_origingParameterPtr;
    Bildrec* b = Bild(3, 1, 32, [](SInt32 x, SInt32) { return x == 1 ? 0x00FF0000u : 0x00FB0000u; });
    b->Suchfarbe = Rgb8(255, 0, 0);
    b->Ersatzfarbe = Rgb8(0, 0, 255);
    p.Editfindandreplacetolerance = 0;
    Suchernundersetzen(b);
    EXPECT_EQ(Roh(b, 1, 0), 0x000000FFu);
    EXPECT_EQ(Roh(b, 0, 0), 0x00FB0000u);
    EXPECT_TRUE(b->Bildveraendert);
    EXPECT_EQ(b->Undoanzahl, 1);
    EXPECT_EQ(p.Editsearchcolor.red, Rgb8(255, 0, 0).red);

    Bildrec* i = Bild(4, 1, 8, [](SInt32 x, SInt32) { return UInt32(x); });
    const RGBColor eins = i->Bildpalette[1], drei = i->Bildpalette[3];
    i->Suchindex = 1;
    i->Ersatzindex = 3;
    p.Editswapcolortableentries = 1;
    Farbentauschen(i);
    EXPECT_TRUE(i->Bildveraendert);
    EXPECT_EQ(Roh(i, 1, 0), 3u);
    EXPECT_EQ(Roh(i, 3, 0), 1u);
    EXPECT_EQ(i->Bildpalette[1].red, drei.red);
    EXPECT_EQ(i->Bildpalette[3].red, eins.red);
    // The look: pixel 1 still shows the colour it showed.
    pvtest::Bildpunktedurchgehen(i, [&](SInt32 x, SInt32, const pvtest::Bildpunkt& pt) {
        if (x == 1) EXPECT_EQ(pt.rot, eins.red >> 8);
        if (x == 3) EXPECT_EQ(pt.rot, drei.red >> 8);
    });
}

}  // namespace
