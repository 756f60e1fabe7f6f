// The temporary copies that writers of a fixed size and depth write from:
// where the picture lands on the page, when it is stretched, kept or scaled,
// and that colour becomes black and white by diffusion.
#include "formats/raster1/RasterFrame.h"

#include <gtest/gtest.h>

#include "bridges/PrvGWorld.h"
#include "formats/core/Pixmaputil.h"
#include "support/image_records.h"
#include "records/Bildrec.h"
#include "windows/CloseImage.h"

namespace {

// The bounding box of the black pixels of a 1-bit buffer: left, top, right, bottom (exclusive).
struct Kasten {
    SInt32 l = 1 << 30, o = 1 << 30, r = -1, u = -1;
    bool operator==(const Kasten&) const = default;
};

Kasten Schwarzkasten(GWorldPtr gw) {
    SInt32 w = 0, h = 0;
    PrvGetGWorldSize(gw, &w, &h);
    Kasten k;
    for (SInt32 y = 0; y < h; ++y) {
        const UInt8* z = Zeilenanfang(gw, y);
        for (SInt32 x = 0; x < w; ++x)
            if (z[x >> 3] & (0x80 >> (x & 7))) {
                k.l = std::min(k.l, x), k.o = std::min(k.o, y);
                k.r = std::max(k.r, x + 1), k.u = std::max(k.u, y + 1);
            }
    }
    return k;
}

TEST(TemporaryCopies, PictureLandsWhereThePageRulesPutIt) {
    struct Fall {
        SInt32 w, h;
        Kasten erwartet;
    };
    const Fall faelle[] = {
        {1000, 1000, {0, 72, 576, 648}},    // scaled to fit, centred vertically
        {300, 200, {138, 260, 438, 460}},   // smaller: never enlarged, centred
        {1152, 1440, {0, 0, 576, 720}},     // same aspect: fills the page
        {577, 720, {0, 0, 576, 720}},       // aspect agrees to the hundredth: stretched
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::to_string(f.w) + "x" + std::to_string(f.h));
        Bildrec* b = pvtest::Testbild(f.w, f.h, 32, [](SInt32, SInt32) { return 0u; });  // all black
        GWorldPtr temp = nullptr;
        bool unveraendert = true;
        Tempbilderzeugen(b->Bildgworld, 576, 720, 1, temp, unveraendert);
        ASSERT_NE(temp, nullptr);
        EXPECT_FALSE(unveraendert);
        EXPECT_EQ(PrvGetPixelDepth(temp), 1);
        EXPECT_TRUE(PrvIsGWorldLocked(temp) != 0);
        EXPECT_EQ(Schwarzkasten(temp), f.erwartet);
        Tempbildfreigeben(temp);
        Fensterinhaltloeschen(b);
    }
}

TEST(TemporaryCopies, SourceOfTheRightSizeAndDepthIsUsedUnchanged) {
    Bildrec* b = pvtest::Testbild(576, 720, 1, [](SInt32 x, SInt32) { return UInt32(x & 1); });
    GWorldPtr temp = reinterpret_cast<GWorldPtr>(1);
    bool unveraendert = false;
    Tempbilderzeugen(b->Bildgworld, 576, 720, 1, temp, unveraendert);
    EXPECT_EQ(temp, nullptr);
    EXPECT_TRUE(unveraendert);
    Tempbildfreigeben(nullptr);
    Fensterinhaltloeschen(b);
}

TEST(TemporaryCopies, MidGreyBecomesAnEvenMixOfBlackAndWhite) {
    Bildrec* b = pvtest::Testbild(64, 64, 32, [](SInt32, SInt32) { return 0x00808080u; });
    GWorldPtr temp = nullptr;
    bool unveraendert = false;
    Tempbilderzeugen(b->Bildgworld, 64, 64, 1, temp, unveraendert);
    ASSERT_NE(temp, nullptr);
    int schwarz = 0;
    for (SInt32 y = 0; y < 64; ++y)
        for (SInt32 x = 0; x < 64; ++x) schwarz += (Zeilenanfang(temp, y)[x >> 3] >> (7 - (x & 7))) & 1;
    EXPECT_NEAR(schwarz, 64 * 64 / 2, 64 * 64 / 20);
    Tempbildfreigeben(temp);
    Fensterinhaltloeschen(b);
}

}  // namespace
