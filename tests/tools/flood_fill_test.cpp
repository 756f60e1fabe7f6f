// The scanline seed fill and the fill tool: a random maze filled pixel for
// pixel as ImageMagick's floodfill fills it (a maze fragmented enough that
// the pending segments outgrow any small fixed stack), the tolerances of the
// direct and indexed depths, the 4-connected stop at a diagonal, edge seeds,
// and the fill tool and the magic wand clicked in the image window.
#include <gtest/gtest.h>

#include <utility>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "processing/DepthChange.h"
#include "../foundation/file_sandbox.h"
#include "../support/external_tools.h"
#include "../support/maze.h"
#include "../windows/window_frame_support.h"
#include "bridges/PrvGWorld.h"
#include "effects/Undo.h"
#include "platform/ui/Events.h"
#include "prefs/Parameterrec.h"
#include "records/Globals.h"
#include "tools/FloodFill.h"
#include "tools/WindowClick.h"
#include "windows/SelectionEnd.h"
#include "windows/ImageScrolling.h"

namespace {

// A w x h maze of 32-bit pixels (0xAARRGGBB in memory order A, R, G, B):
// walls black, paths white. With a seed about 40 % walls at random; with
// seed 0 the perfect maze of support/maze.h (w = h).
struct Irrgarten {
    SInt32 w, h;
    std::vector<UInt8> pixel;
    Irrgarten(SInt32 breite, SInt32 hoehe, unsigned saat) : w(breite), h(hoehe), pixel(size_t(breite) * hoehe * 4) {
        std::mt19937 zufall(saat);
        const std::vector<UInt8> gang = saat ? std::vector<UInt8>() : pvtest::Labyrinth(w, 47);
        for (size_t i = 0; i < size_t(w) * h; ++i) {
            const bool wand = saat ? zufall() % 100 < 40 : gang[3 * i] == 0;
            const UInt8 v = wand ? 0 : 255;
            pixel[4 * i] = 0;
            pixel[4 * i + 1] = pixel[4 * i + 2] = pixel[4 * i + 3] = v;
        }
    }
    UInt32 Farbe(SInt32 x, SInt32 y) const {
        const UInt8* p = &pixel[(size_t(y) * w + x) * 4];
        return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
    }
    std::vector<UInt8> Maske() const { return std::vector<UInt8>(size_t(w + 31) / 32 * 4 * h); }
    SInt32 Maskenzeile() const { return (w + 31) / 32 * 4; }
    void Ppm(const std::filesystem::path& p) const {
        const std::string kopf = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        std::vector<UInt8> daten(kopf.begin(), kopf.end());
        for (size_t i = 0; i < size_t(w) * h; ++i) daten.insert(daten.end(), &pixel[4 * i + 1], &pixel[4 * i + 4]);
        pvtool::Schreiben(p, daten);
    }
};

// ImageMagick's floodfill of the PPM from (x, y) in red, no fuzz; the RGB
// bytes of its result.
std::vector<UInt8> Magickfuellung(const std::filesystem::path& ein, const std::filesystem::path& aus, SInt32 x,
                                  SInt32 y) {
    if (!pvtool::Ausfuehren({pvtool::kConvert, ein.string(), "-fuzz", "0", "-fill", "#FF0000", "-draw",
                             "color " + std::to_string(x) + "," + std::to_string(y) + " floodfill", "-depth", "8",
                             "rgb:" + aus.string()}))
        return {};
    return pvtool::Lesen(aus);
}

class FloodFillTest : public ::testing::Test {};

TEST_F(FloodFillTest, MazeFillsAsImageMagickDoesWithEverySegmentKept) {
    if (!pvtool::Vorhanden(pvtool::kConvert)) GTEST_SKIP() << "ImageMagick missing";
    pvtest::FileSandbox box;
    struct Case {
        SInt32 w, h, x, y;
        unsigned saat;
    };
    // The perfect maze leaves more than 10,000 segments pending at once.
    for (const Case& c : {Case{61, 37, 0, 0, 61}, Case{1001, 1001, 1, 1, 0}}) {
        Irrgarten m(c.w, c.h, c.saat);
        // Seed on a path pixel.
        SInt32 sx = c.x, sy = c.y;
        while (m.Farbe(sx, sy) == 0) ++sx;
        m.Ppm(box.Path("maze.ppm"));
        const std::vector<UInt8> erwartet = Magickfuellung(box.Path("maze.ppm"), box.Path("out.rgb"), sx, sy);
        ASSERT_EQ(erwartet.size(), size_t(c.w) * c.h * 3);
        std::vector<UInt8> maske = m.Maske();
        ASSERT_EQ(FloodFill(reinterpret_cast<Ptr>(m.pixel.data()), c.w * 4, c.w, c.h, 32, 0xFFFFFF, 0xFF0000, 0,
                            nullptr, sx, sy, maske.data(), m.Maskenzeile(), 0, nullptr),
                  noErr);
        size_t abweichend = 0, rot = 0;
        for (size_t i = 0; i < size_t(c.w) * c.h; ++i) {
            abweichend += std::memcmp(&m.pixel[4 * i + 1], &erwartet[3 * i], 3) != 0;
            const bool gefuellt = m.Farbe(SInt32(i % c.w), SInt32(i / c.w)) == 0xFF0000;
            rot += gefuellt;
            const size_t y = i / c.w, x = i % c.w;
            EXPECT_EQ(gefuellt, (maske[y * m.Maskenzeile() + x / 8] >> (7 - x % 8) & 1) != 0);
        }
        EXPECT_EQ(abweichend, 0u) << c.w << " x " << c.h;
        EXPECT_GT(rot, size_t(c.w) * c.h / 8);  // the seed lies in a large connected area

        // The magic wand's search marks the same pixels without writing.
        Irrgarten n(c.w, c.h, c.saat);
        std::vector<UInt8> maske2 = n.Maske();
        ASSERT_EQ(FloodMask(reinterpret_cast<Ptr>(n.pixel.data()), c.w * 4, c.w, c.h, 32, 0xFFFFFF, 0, nullptr, sx,
                            sy, maske2.data(), n.Maskenzeile(), nullptr),
                  noErr);
        EXPECT_EQ(maske2, maske);
        EXPECT_EQ(n.pixel, Irrgarten(c.w, c.h, c.saat).pixel);
    }
}

// Tolerances, depths and connectivity, on small rows of pixels.
TEST_F(FloodFillTest, TolerancesDepthsAndConnectivity) {
    // 32 bits: a 4 x 3 image, left column a near-white (254,255,253), a
    // diagonal of black; the seed at the top-left edge.
    {
        const UInt32 W = 0xFFFFFF, N = 0xFEFFFD, B = 0;
        const UInt32 bild[3][4] = {{N, W, B, W}, {W, B, W, W}, {B, W, W, W}};
        for (SInt32 toleranz : {0, 1}) {
            std::vector<UInt8> px(4 * 12);
            for (int i = 0; i < 12; ++i) {
                const UInt32 v = bild[i / 4][i % 4];
                px[4 * i + 1] = UInt8(v >> 16), px[4 * i + 2] = UInt8(v >> 8), px[4 * i + 3] = UInt8(v);
            }
            UInt8 maske[3 * 4] = {};
            ASSERT_EQ(FloodFill(reinterpret_cast<Ptr>(px.data()), 16, 4, 3, 32, W, 0x00FF00, toleranz, nullptr, 1, 0,
                                maske, 4, 0, nullptr),
                      noErr);
            // The diagonal stops the fill: nothing right of it is reached.
            EXPECT_EQ(maske[0] >> 4, toleranz ? 0b1100 : 0b0100) << toleranz;
            EXPECT_EQ(maske[4] >> 4, toleranz ? 0b1000 : 0b0000) << toleranz;
            EXPECT_EQ(maske[8] >> 4, 0) << toleranz;
        }
        // Filling an area with its own colour changes nothing unless forced.
        std::vector<UInt8> px(16, 0xFF);
        UInt8 maske[2 * 4] = {};
        ASSERT_EQ(FloodFill(reinterpret_cast<Ptr>(px.data()), 8, 2, 2, 32, W, W, 0, nullptr, 0, 0, maske, 4, 0,
                            nullptr),
                  noErr);
        EXPECT_EQ(maske[0] | maske[4], 0);
        ASSERT_EQ(FloodFill(reinterpret_cast<Ptr>(px.data()), 8, 2, 2, 32, W, W, 0, nullptr, 1, 1, maske, 4, 1,
                            nullptr),
                  noErr);
        EXPECT_EQ(maske[0] >> 6, 3);
        EXPECT_EQ(maske[4] >> 6, 3);
    }
    // 16 bits: tolerance 7 is exact (7 div 8 = 0), 8 allows 3 steps.
    for (SInt32 toleranz : {7, 8}) {
        const UInt16 v[3] = {0x7FFF, 0x7FFE, 0x7FFF};
        UInt8 px[6];
        for (int i = 0; i < 3; ++i) px[2 * i] = UInt8(v[i] >> 8), px[2 * i + 1] = UInt8(v[i]);
        UInt8 maske[4] = {};
        ASSERT_EQ(FloodFill(reinterpret_cast<Ptr>(px), 6, 3, 1, 16, 0x7FFF, 0x001F, toleranz, nullptr, 0, 0, maske, 4,
                            0, nullptr),
                  noErr);
        EXPECT_EQ(maske[0] >> 5, toleranz == 7 ? 0b100 : 0b111) << toleranz;
        EXPECT_EQ(px[1], 0x1F);
        EXPECT_EQ(px[3], toleranz == 7 ? 0xFE : 0x1F);
    }
    // 4 bits: the match table decides which indexes count as the target;
    // the seed at the right edge.
    {
        UInt8 px[2] = {0x12, 0x32};  // indexes 1 2 3 2
        Boolean passt[256] = {};
        passt[2] = passt[3] = true;
        UInt8 maske[4] = {};
        ASSERT_EQ(FloodFill(reinterpret_cast<Ptr>(px), 2, 4, 1, 4, 2, 7, 0, passt, 3, 0, maske, 4, 0, nullptr), noErr);
        EXPECT_EQ(px[0], 0x17);
        EXPECT_EQ(px[1], 0x77);
    }
    // 2 bits: indexes 1 2 2 2, the seed at the right edge, filled with 3.
    {
        UInt8 px[1] = {0x6A};
        Boolean passt[256] = {};
        passt[2] = true;
        UInt8 maske[4] = {};
        ASSERT_EQ(FloodFill(reinterpret_cast<Ptr>(px), 1, 4, 1, 2, 2, 3, 0, passt, 3, 0, maske, 4, 0, nullptr), noErr);
        EXPECT_EQ(px[0], 0x7F);
    }
    // Depths the fill does not know and seeds outside fill nothing.
    UInt8 px[4] = {}, maske[4] = {};
    EXPECT_EQ(FloodFill(reinterpret_cast<Ptr>(px), 4, 1, 1, 24, 0, 1, 0, nullptr, 0, 0, maske, 4, 0, nullptr), noErr);
    EXPECT_EQ(FloodFill(reinterpret_cast<Ptr>(px), 4, 1, 1, 32, 0, 1, 0, nullptr, 1, 0, maske, 4, 0, nullptr), noErr);
    EXPECT_EQ(maske[0], 0);
}

class FillTool : public pvtest::WindowFrameTest {
protected:
    void TearDown() override {
        for (Bildrec* b : made_) Undofreecomplete(b);
        WindowFrameTest::TearDown();
    }
    // A white 40 x 30 image with a black frame around x 10..19, y 5..14.
    Bildrec* Rahmenbild(double zoom) {
        Bildrec* b = MakeImage(415, 315, 40, 30, zoom, [](SInt32 x, SInt32 y) {
            const bool rahmen = (x == 10 || x == 19) && y >= 5 && y <= 14 ? true
                                : (y == 5 || y == 14) && x >= 10 && x <= 19;
            return rahmen ? pvtest::Rgb8(0, 0, 0) : pvtest::Rgb8(255, 255, 255);
        });
        Bildoffsetsueberpruefen(b, false);
        return b;
    }
    // A click on image pixel (x, y) with the image's tool, handed to the
    // window's click dispatch.
    void Klicken(Bildrec* b, SInt32 x, SInt32 y) {
        SelectWindow(b->Bildfenster);
        const short h = short(b->Destoffsetx + x * b->Zoomfaktorx), v = short(b->Destoffsety + y * b->Zoomfaktory);
        pv::ui::driver::Drag(Global(b, h, v), Global(b, h, v), 0, 1);
        EventRecord e{};
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
        SetPortWindowPort(b->Bildfenster);
        Point lokal = e.where;
        GlobalToLocal(&lokal);
        Klick_ins_fenster(lokal, b->Bildfenster, e);
        FlushEvents(everyEvent, 0);
    }
};

// The fill tool clicked in the window at 100 % and 200 %: the area around
// the clicked pixel, up to its 4-connected edge, takes the foreground colour.
// With a pattern other than solid the pattern in the foreground and
// background colours is laid through the area's mask: nothing outside
// changes.
TEST_F(FillTool, ClickFillsTheAreaInTheForegroundColourOrPattern) {
    struct Case {
        double zoom;
        SInt16 muster;
        RGBColor vorne;
    };
    for (const Case& c : {Case{1.0, 1, pvtest::Rgb8(0, 0, 255)}, Case{2.0, 1, pvtest::Rgb8(0, 0, 255)},
                          Case{1.0, 4, pvtest::Rgb8(0, 0, 255)}}) {
        const double zoom = c.zoom;
        SCOPED_TRACE(zoom);
        SCOPED_TRACE(c.muster);
        Bildrec* b = Rahmenbild(zoom);
        b->Werkzeugcode = 11;
        b->Musterindex = c.muster;
        b->Vordergrundfarbe = c.vorne;
        b->Hintergrundfarbe = pvtest::Rgb8(0, 255, 0);
        G_origingParameterPtr->Editfilltolerance = 0;
        Klicken(b, 12, 8);
        pv::bridges::GWorldLock lock(b->Bildgworld);
        auto farbe = [&](SInt32 x, SInt32 y) {
            const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld)) +
                            y * PrvGetRowBytes(b->Bildgworld) + 4 * x;
            return UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3];
        };
        SInt32 vorne = 0, hinten = 0;
        for (SInt32 y = 0; y < 30; ++y)
            for (SInt32 x = 0; x < 40; ++x) {
                const bool drin = x > 10 && x < 19 && y > 5 && y < 14;
                const UInt32 f = farbe(x, y);
                if (drin) {
                    vorne += f == 0x0000FFu;
                    hinten += f == 0x00FF00u;
                } else {
                    EXPECT_NE(f, 0x00FF00u) << x << "," << y;
                    EXPECT_NE(f, 0x0000FFu) << x << "," << y;
                }
            }
        EXPECT_EQ(vorne + hinten, 8 * 8);
        if (c.muster == 1) EXPECT_EQ(hinten, 0);
        EXPECT_TRUE(b->Bildveraendert);
    }
}

// On a 16-bit image the fill takes the foreground colour in 5 bits a
// channel: pure red is 0x7C00, grey 128 is 16 in each (0x4210).
TEST_F(FillTool, ClickOnSixteenBitPixelsFillsInTheirColour) {
    for (const auto& [farbe, wert] : {std::pair{pvtest::Rgb8(255, 0, 0), 0x7C00}, {pvtest::Rgb8(128, 128, 128), 0x4210},
                                      {pvtest::Rgb8(0, 0, 255), 0x001F}}) {
        Bildrec* b = Rahmenbild(1.0);
        ASSERT_TRUE(Pixmapnach16bit(b, false, false, 0, 0));
        ASSERT_EQ(b->Bildtiefe, 16);
        b->Werkzeugcode = 11;
        b->Musterindex = 1;
        b->Vordergrundfarbe = farbe;
        G_origingParameterPtr->Editfilltolerance = 0;
        Klicken(b, 12, 8);
        pv::bridges::GWorldLock lock(b->Bildgworld);
        auto pixel = [&](SInt32 x, SInt32 y) {
            const auto* p = reinterpret_cast<const UInt8*>(PrvGetBaseAddr(b->Bildgworld)) +
                            y * PrvGetRowBytes(b->Bildgworld) + 2 * x;
            return (SInt32(p[0]) << 8 | p[1]) & 0x7FFF;
        };
        EXPECT_EQ(pixel(12, 8), wert) << std::hex << wert;
        EXPECT_EQ(pixel(18, 13), wert) << std::hex << wert;
        EXPECT_EQ(pixel(5, 5), 0x7FFF) << "outside the frame";
    }
}

// The magic wand selects the same area as its selection, without changing a
// pixel; outside the frame it takes the surrounding white up to the frame.
TEST_F(FillTool, MagicWandSelectsTheConnectedArea) {
    Bildrec* b = Rahmenbild(1.0);
    b->Werkzeugcode = 5;
    G_origingParameterPtr->Editmagicpentolerance = 0;
    G_origingParameterPtr->Editremoveselection = 0;
    Shift_taste = Apfel_taste = Alt_taste = Ctrl_taste = false;
    Klicken(b, 12, 8);
    ASSERT_NE(b->Markierungsregion, nullptr);
    EXPECT_EQ(b->Markierungsrect.left, 11);
    EXPECT_EQ(b->Markierungsrect.top, 6);
    EXPECT_EQ(b->Markierungsrect.right, 19);
    EXPECT_EQ(b->Markierungsrect.bottom, 14);
    EXPECT_FALSE(b->Markierungrechteckig);
    EXPECT_FALSE(b->Bildveraendert);

    Markierungloeschen(b, true, false);
    Klicken(b, 0, 0);
    ASSERT_NE(b->Markierungsregion, nullptr);
    EXPECT_EQ(b->Markierungsrect.right - b->Markierungsrect.left, 40);
    // The frame's inside (made relative to the selection's corner) is out.
    EXPECT_FALSE(PtInRgn(Point{8, 12}, b->Markierungsregion));
    EXPECT_TRUE(PtInRgn(Point{2, 2}, b->Markierungsregion));
}

// On an indexed image the wand takes a palette entry when its distance to
// the clicked entry (the sum of the red, green and blue differences) is
// below three times the tolerance: exactly three times is out.
TEST_F(FillTool, MagicWandOnIndexedColoursTakesDistancesBelowThreeTimesTheTolerance) {
    Bildrec* b = Rahmenbild(1.0);
    GWorldPtr indiziert = nullptr;
    ASSERT_EQ(PrvNewGWorld(&indiziert, 4, 1, 8, nullptr), noErr);
    PrvDisposeGWorld(&b->Bildgworld);
    b->Bildgworld = indiziert;
    b->Bildbreite = 4;
    b->Bildhoehe = 1;
    b->Bildtiefe = 8;
    b->Bildpalette[0] = pvtest::Rgb8(100, 100, 100);
    b->Bildpalette[1] = pvtest::Rgb8(101, 101, 101);  // distance 3
    b->Bildpalette[2] = pvtest::Rgb8(100, 100, 102);  // distance 2
    b->Bildpalette[3] = pvtest::Rgb8(100, 100, 100);  // distance 0
    {
        pv::bridges::GWorldLock lock(indiziert);
        UInt8* z = reinterpret_cast<UInt8*>(PrvGetBaseAddr(indiziert));
        const UInt8 zeile[4] = {0, 2, 3, 1};
        std::memcpy(z, zeile, 4);
    }
    G_origingParameterPtr->Editremoveselection = 0;
    struct Fall {
        SInt32 toleranz;
        SInt32 breite;  // of the selection from the left edge
    };
    for (const Fall& f : {Fall{1, 3}, Fall{0, 1}, Fall{2, 4}}) {
        SCOPED_TRACE(f.toleranz);
        Markierungloeschen(b, true, false);
        ASSERT_EQ(FloodMask(b, 0, 0, f.toleranz), noErr);
        ASSERT_NE(b->Markierungsregion, nullptr);
        EXPECT_EQ(b->Markierungsrect.left, 0);
        EXPECT_EQ(b->Markierungsrect.right, f.breite);
    }
}

}  // namespace
